/*
 * Stores one epoch's satellites and DOP values as scaled integers and answers queries on them.
 * Values are cut to fixed point on construction and scaled back on reading, so equality compares
 * the stored integers. The iterator walks the satellites above a threshold by looking one entry
 * ahead.
 */
#include "win/apps/trelvun/epoch/epoch.h"

#include <climits>
#include <cmath>

#include "indep/except/vxbase.h"

// The casts cut rather than round: azimuth 12.3456789 is kept as 1234567 and reads back as
// 12.34567. Coordinates in metres must stay within about 214,748 km to fit 32 bits.
VEpochData::VEpochData(double azimuth, double elevation, double x, double y, double z, uint8_t prn)
    : azimuth_(static_cast<int32_t>(azimuth * 100000.0)),
      elevation_(static_cast<int32_t>(elevation * 100000.0)),
      x_(static_cast<int32_t>(x * 10.0)),
      y_(static_cast<int32_t>(y * 10.0)),
      z_(static_cast<int32_t>(z * 10.0)),
      prn_(prn) {}

namespace {
uint16_t thousandths(float value) {
    if (!(value <= 65.0f)) return VDOPValues::kUnavailable;  // also NaN
    // The limit keeps the product in 16 bits and clear of the marker: 65 gives 65000, and 1.2346
    // gives 1234.
    return static_cast<uint16_t>(value * 1000.0);
}
}  // namespace

VDOPValues::VDOPValues(float north, float east, float vertical, float time)
    : north_(thousandths(north)), east_(thousandths(east)), vertical_(thousandths(vertical)), time_(thousandths(time)) {}

VDOPValues VDOPValues::NoSolution(float shown) {
    VDOPValues values(shown, shown, shown, shown);
    // The flag takes part in equality, so this never equals a solved result with the same numbers.
    values.solved_ = false;
    return values;
}

double VDOPValues::GetHDOP() const {
    const double n = north_, e = east_;
    // Works on the raw thousandths in double and scales once: 3000 and 4000 give 5.0.
    return std::sqrt(n * n + e * e) / 1000.0;
}

double VDOPValues::GetPDOP() const {
    const double n = north_, e = east_, v = vertical_;
    return std::sqrt(n * n + e * e + v * v) / 1000.0;
}

double VDOPValues::GetGDOP() const {
    const double n = north_, e = east_, v = vertical_, t = time_;
    return std::sqrt(n * n + e * e + v * v + t * t) / 1000.0;
}

double VDOPValues::GetByType(int type) const {
    switch (type) {
    case 0: return GetGDOP();
    case 1: return GetPDOP();
    case 2: return GetHDOP();
    case 3: return GetVertical();
    case 4: return GetTime();
    default: vThrowAssert(__FILE__, __LINE__);
    }
}

bool VEpoch::Add(const VEpochData& data) {
    satellites_.push_back(data);
    return true;
}

const VEpochData& VEpoch::GetSatellite(int index) const {
    if (index < 0 || index >= GetCount()) vThrowAssert(__FILE__, __LINE__);
    return satellites_[static_cast<size_t>(index)];
}

const VEpochData* VEpoch::FindSatellite(uint8_t prn) const {
    static int remembered = INT_MAX;
    // The index may come from another epoch, so both its range and its PRN are checked before use;
    // INT_MAX fails the range check and forces the scan.
    if (remembered < GetCount() && satellites_[static_cast<size_t>(remembered)].GetPRN() == prn)
        return &satellites_[static_cast<size_t>(remembered)];
    for (int i = 0; i < GetCount(); ++i) {
        if (satellites_[static_cast<size_t>(i)].GetPRN() == prn) {
            remembered = i;
            return &satellites_[static_cast<size_t>(i)];
        }
    }
    remembered = INT_MAX;
    return nullptr;
}

void VEpoch::MarkObstructed(uint8_t prn) {
    // A repeated mark must not count twice, since GetUnobstructedCount subtracts this count from
    // the number of satellites.
    if (obstructed_.Contains(prn)) return;
    obstructed_.Add(prn);
    ++obstructedCount_;
}

bool VEpoch::operator==(const VEpoch& other) const {
    // Obstruction marks and the unobstructed DOP are left out, so epochs differing only there are
    // equal.
    return dop_ == other.dop_ && time_ == other.time_ && satellites_ == other.satellites_;
}

VEpochDataIterator::VEpochDataIterator(const VEpoch& epoch, double threshold) : threshold_(threshold), epoch_(epoch) {
    // The first call finds the first match, the second makes it current. With elevations 10, 20,
    // 30 and threshold 15, next_ becomes 1, then current_ is 1 and next_ 2.
    Advance();
    Advance();
}

void VEpochDataIterator::Advance() {
    current_ = next_;
    do {
        ++next_;
    } while (next_ < epoch_.GetCount() && !bAboveMask(epoch_.GetSatellite(next_).GetElevation(), threshold_));
}

const VEpochData& VEpochDataIterator::operator++(int) {
    // Fetched before advancing; past the end, GetSatellite raises the assertion.
    const VEpochData& entry = epoch_.GetSatellite(current_);
    Advance();
    return entry;
}
