/*
 * Implements the shared behaviour beneath the concrete readers: a growable epoch of satellite
 * records, antenna checks and height reduction, a signal noise curve, and source bases whose
 * defaults report that there is nothing to read. The epoch search drives the virtual ReadEpoch of
 * a derived reader through its modes and needs header.firstEpoch and header.lastEpoch filled
 * beforehand. The model getters hand out copies of what a loader has stored and flagged.
 */
#include "classlib/gnss/nmodel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace kestrova {

NReceiverEpoch::NReceiverEpoch()
{
    try {
        records_.reset(new NSatMeas[kGrowth]);
    } catch (const std::bad_alloc&) {
        throw NXReceiver(NXReceiver::kNoMemory);
    }
    capacity_ = kGrowth;
}

// Delegation gives the copy an array of 12 records first, so the assignment works on a complete
// object.
NReceiverEpoch::NReceiverEpoch(const NReceiverEpoch& other) : NReceiverEpoch()
{
    *this = other;
}

NReceiverEpoch& NReceiverEpoch::operator=(const NReceiverEpoch& other)
{
    if (this == &other)
        return *this;
    // The array is replaced only when too small and never shrinks; a failed allocation throws
    // before the old array is released, leaving this epoch as it was.
    if (!records_ || capacity_ < other.capacity_) {
        try {
            records_.reset(new NSatMeas[static_cast<size_t>(other.capacity_)]);
        } catch (const std::bad_alloc&) {
            throw NXReceiver(NXReceiver::kNoMemory);
        }
        capacity_ = other.capacity_;
    }
    std::copy(other.records_.get(), other.records_.get() + other.count_, records_.get());
    count_ = other.count_;
    time = other.time;
    return *this;
}

// Keeps the array, so an epoch refilled in a loop need not allocate again.
void NReceiverEpoch::Clear()
{
    time = NGPSTime();
    count_ = 0;
}

void NReceiverEpoch::AddSatMeas(const NSatMeas& meas)
{
    if (count_ == capacity_) {
        std::unique_ptr<NSatMeas[]> bigger;
        try {
            bigger.reset(new NSatMeas[static_cast<size_t>(capacity_ + kGrowth)]);
        } catch (const std::bad_alloc&) {
            throw NXReceiver(NXReceiver::kNoMemory);
        }
        // Records are copied before the old array is dropped: the 13th record turns a capacity of
        // 12 into 24.
        std::copy(records_.get(), records_.get() + count_, bigger.get());
        records_ = std::move(bigger);
        capacity_ += kGrowth;
    }
    records_[static_cast<size_t>(count_++)] = meas;
}

void NReceiverEpoch::GetSatNumbers(int* numbers) const
{
    if (!numbers)
        return;
    for (int i = 0; i < count_; ++i)
        numbers[i] = records_[static_cast<size_t>(i)].satellite;
}

bool NReceiverEpoch::GetSatMeasAt(int index, NSatMeas& meas) const
{
    if (index < 0 || index >= count_)
        return false;
    meas = records_[static_cast<size_t>(index)];
    return true;
}

bool NReceiverEpoch::FindSatMeas(int satellite, NSatMeas& meas) const
{
    // If a satellite was added twice, the record added first is found.
    for (int i = 0; i < count_; ++i) {
        if (records_[static_cast<size_t>(i)].satellite == satellite) {
            meas = records_[static_cast<size_t>(i)];
            return true;
        }
    }
    return false;
}

namespace {
bool checkName(const NCString& text, const char* forbidden)
{
    const int n = text.Length();
    if (n < 1 || n > 16)
        return false;
    if (std::strpbrk(text.Chars(), forbidden))
        return false;
    if (std::strpbrk(text.Chars(), "<>") && !(text == "<None>"))
        return false;
    return true;
}

bool within(float value, float bound)
{
    // The slack absorbs rounding at the bounds; a NaN fails both comparisons and is rejected.
    return value >= -bound - 1e-7 && value <= bound + 1e-7;
}
}  // namespace

bool NAntennaModel::IsValidName(const NCString& text)
{
    return checkName(text, "-/()");
}

bool NAntennaModel::IsValidNGSId(const NCString& text)
{
    return checkName(text, "/(),");
}

bool NAntennaModel::IsValid() const
{
    return IsValidName(name) && IsValidNGSId(ngsId) && radius >= 0 - 1e-7 &&
           radius <= 9.9999f + 1e-7 && within(verticalOffset, 99.9999f) &&
           within(offset2, 99.9999f) && within(offset3, 99.9999f);
}

float NAntennaModel::SlantToVertical(float height) const
{
    // The slant is the hypotenuse over the radius: height 0.5 with radius 0.3 gives 0.4, and an
    // offset of 0.1 then makes 0.5.
    float h = height;
    if (height >= radius) {
        float h2 = height * height;
        float r2 = radius * radius;
        h = std::sqrt(h2 - r2);
    }
    return h + verticalOffset;
}

bool NSiteObs::UsesAntennaModel() const
{
    if (!antenna.IsValid())
        return false;
    // A default antenna counts as a model through its name "<None>"; a named one needs a radius, a
    // vertical offset or an NGS id.
    return antenna.radius != 0 || antenna.verticalOffset != 0 || antenna.name == "<None>" ||
           !(antenna.ngsId == "<None>");
}

double NNoiseModel::Sigma(double s) const
{
    // With the phase defaults sigma falls from 0.16 at s = 0 to about 0.0175 at s = 20 and levels
    // out at 0.01.
    return base + scale * std::exp(-(s + offset) * rate);
}

NReceiver::NReceiver()
    : l1Phase{0.01, 0.15, 0, 0.15}, l2Phase{0.01, 0.15, 0, 0.15}, l1Code{0.25, 10.0, 0, 0.125},
      l2Code{0.25, 10.0, 0, 0.125}
{
}

bool NReceiver::ReadEpoch(int, NReceiverEpoch&)
{
    return false;
}

bool NReceiver::FindEpoch(const NGPSTime&, const NGPSTime&, NReceiverEpoch&)
{
    return false;
}

bool NReceiver::SearchEpochByInterpolation(const NGPSTime& wanted, const NGPSTime& limit, int64_t size,
                                           const std::function<void(int64_t)>& seek, NReceiverEpoch& epoch)
{
    const NGPSTime first = header.firstEpoch;
    const double span = header.lastEpoch - first;
    // A zero span must not reach the division below.
    if (wanted == first || span == 0.0)
        return true;
    NReceiverEpoch scratch;
    NGPSTime cur = first;
    int64_t offset = 0;
    bool landed = false;
    for (int step = 0; step < 5 && !(cur == wanted); ++step) {
        const double d = wanted - cur;
        // After an overshoot the backward walk below takes over.
        if (!(d >= 0.0))
            break;
        // Each step corrects the previous offset by the time still missing: with 10000 bytes over
        // 1000 s, a target 400 s in seeks to 4000, and landing at 350 s adds 500.
        offset += static_cast<int64_t>(static_cast<double>(size) * d / span);
        seek(std::min(offset, size));
        // Past the last epoch: the last one is the nearest.
        if (!ReadEpoch(kReadNext, scratch) && !ReadEpoch(kReadLast, scratch))
            return false;
        cur = scratch.time;
        landed = true;
    }
    // Wanted before the first epoch: the search starts there.
    if (!landed && !ReadEpoch(kReadFirst, scratch))
        return false;
    if (scratch.time < wanted) {
        while (scratch.time < wanted)
            if (!ReadEpoch(kReadNext, scratch))
                return false;
    } else {
        // Steps back until the epoch before is earlier than wanted; scratch then holds the first
        // epoch not before it. With no previous epoch, scratch stands.
        while (wanted < scratch.time) {
            NReceiverEpoch earlier;
            if (!ReadEpoch(kReadPrevious, earlier))
                break;
            if (earlier.time < wanted) {
                // Read forward once, so reading goes on behind the epoch found.
                if (!ReadEpoch(kReadNext, scratch))
                    return false;
                break;
            }
            scratch = earlier;
        }
    }
    if (limit < scratch.time)
        return false;
    // The caller's epoch stays untouched on every failure above.
    epoch = scratch;
    return true;
}

bool NPosReader::Read(int, NEpochPosition&)
{
    return false;
}

void NGPSIonoModel::Set(const double a[4], const double b[4])
{
    std::copy(a, a + 4, alpha);
    std::copy(b, b + 4, beta);
}

namespace {
NGPSTime validOrZero(const NGPSTime& t)
{
    // The UTC getters replace an invalid reference time by a default one and still succeed,
    // leaving the stored model as it is.
    return ::NGPSTime::IsValid(t.Week(), t.Seconds()) ? t : NGPSTime();
}
}  // namespace

bool NOrbitLoader::GetIonoModel(NGPSIonoModel* model)
{
    if (!model || !hasIono)
        return false;
    *model = iono;
    return true;
}

bool NOrbitLoader::GetGPSUTCModel(NGPSUTCModel* model)
{
    if (!model || !hasGpsUtc)
        return false;
    *model = gpsUtc;
    model->referenceTime = validOrZero(gpsUtc.referenceTime);
    return true;
}

bool NOrbitLoader::GetGLOUTCModel(NGLOUTCModel* model)
{
    if (!model || !hasGloUtc)
        return false;
    *model = gloUtc;
    model->referenceTime = validOrZero(gloUtc.referenceTime);
    return true;
}

}  // namespace kestrova
