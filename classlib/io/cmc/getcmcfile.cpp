/*
 * Reads CMC message files as receiver epochs (message 23), broadcast orbits (22) and ionosphere
 * and UTC terms (75). The factories look for a whole message of the right id first and return null
 * for other files. An observation carries a time of week but no week, so the receiver finds an
 * ephemeris and a first observation when it is built, fixes referenceTime from them, and then sums
 * the clock terms of the whole file for DecodeEpoch. The orbit loader walks the same messages and
 * remembers the last receive time and the model terms it passes.
 */
#include "classlib/io/cmc/getcmcfile.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "classlib/base/bytefield.h"
#include "classlib/base/geoconst.h"
#include "classlib/base/gpsweek.h"

namespace kestrova {
namespace {

using geoconst::kSpeedOfLight;
// One satellite byte and three subframes of 24 bytes: 1 + 3 * 24 = 73.
constexpr int kEphemerisLength = 73;
constexpr int kIonoUtcLength = 20;

// Gives an unset time for values outside the valid range, so damaged numbers do not reach the
// two-argument constructor.
NGPSTime gpsTime(int week, double seconds)
{
    return ::NGPSTime::IsValid(week, seconds) ? NGPSTime(week, seconds) : NGPSTime();
}

// Runs make and reduces failure to one exception family. A null from the nothrow new and any
// foreign exception, such as one thrown for lack of memory within a constructor, become an
// NCException, while an NCException passes unchanged.
template <class T>
T* factory(auto make)
{
    try {
        T* p = make();
        if (!p)
            throw NCException(0, "getcmcfile", __LINE__, nullptr, nullptr, nullptr);
        return p;
    } catch (const NCException&) {
        throw;
    } catch (...) {
        throw NCException(0, "getcmcfile", __LINE__, nullptr, nullptr, nullptr);
    }
}

// Whether one of the first `frames` frames is a whole frame (checksum
// right) with the id: a header-like run of bytes in a file of another kind
// is no frame.
bool hasMessage(const NCMCSource& source, int id, int frames)
{
    try {
        NCMCFile f;
        f.Open(source);
        unsigned char body[NCMCFile::kMaxPayload];
        // Frames count against the limit whatever their id and whether or not their checksum is
        // right. An NCException, for instance from opening the file, ends as a plain "no".
        for (bool more = f.ReadMessage(1); more && frames-- > 0; more = f.ReadMessage(2))
            if (f.Id() == id && f.ReadBody(body, sizeof body))
                return true;
    } catch (const NCException&) {
    }
    return false;
}

}  // namespace

// Returns false only for a payload that is too short. The contents are not judged here, so callers
// check toe or let BroadcastToOrbit decide.
bool DecodeEphemeris(const unsigned char* payload, int length, CMCEphemeris_t& eph,
                     const NGPSTime& reference)
{
    // Cleared before the length check, so a caller that gets false holds no values from an earlier
    // message.
    eph = CMCEphemeris_t();
    if (length < kEphemerisLength)
        return false;
    NSubframes sf;
    // The message leaves out the first two words of a subframe, TLM and HOW, which take 6 bytes;
    // the 24 data bytes go behind their place. The copies start at payload bytes 1, 25 and 49.
    for (int k = 0; k < 3; ++k)
        std::memcpy(sf.bytes[k] + 6, payload + 1 + 24 * k, 24);
    // The message counts satellites from 0.
    eph.PRN = payload[0] + 1;
    DecodeSubframes(sf, eph, reference);
    return true;
}

// Compares the last three characters, lower case only, and asks for no dot. The length check keeps
// n - 3 from going negative.
bool HasDlkExtension(const NString& name)
{
    const int n = name.Length();
    return n >= 3 && std::strcmp(name.Chars(n - 3), "dlk") == 0;
}

namespace {

bool isObsFile(const NCMCSource& s) { return hasMessage(s, 23, 400); }
bool isOrbitFile(const NCMCSource& s) { return hasMessage(s, 22, 10000); }

// 0 means that the file is not of this kind. The name merely chooses between two codes for the
// same content, 59 or 36 here and 60 or 37 for orbits.
int receiverType(const NCMCSource& s) { return isObsFile(s) ? (HasDlkExtension(s.name) ? 59 : 36) : 0; }
int orbitType(const NCMCSource& s) { return isOrbitFile(s) ? (HasDlkExtension(s.name) ? 60 : 37) : 0; }

}  // namespace

bool IsCMCObsFile(const NString& name) { return isObsFile(NCMCSource(name)); }
bool IsCMCOrbitFile(const NString& name) { return isOrbitFile(NCMCSource(name)); }
int GetCMCReceiverType(const NString& name) { return receiverType(NCMCSource(name)); }
int GetCMCOrbitType(const NString& name) { return orbitType(NCMCSource(name)); }

NCMCReceiver::NCMCReceiver(const NCMCSource& source, int)
{
    try {
        file_.Open(source);
        FindReferenceTime();
        // FindReferenceTime has read to the end of the file for the clock terms, so reading must
        // start over.
        file_.Rewind();
    } catch (const NXCMCFile&) {
        throw NXReceiver(NXReceiver::kCannotRead);
    }
    typeCode = HasDlkExtension(source.name) ? 59 : 36;
    ResetPhaseTracking();
}

// Needs one whole ephemeris and one whole observation, in either order, and throws when one is
// missing. It moves the file position, so callers rewind afterwards.
void NCMCReceiver::FindReferenceTime()
{
    if (!file_.ReadMessage(1))
        throw NXReceiver(NXReceiver::kCannotRead);
    unsigned char eph[NCMCFile::kMaxPayload], obs[NCMCFile::kMaxPayload];
    int ephLength = 0;
    double receiveTime = -1;
    // The first message has been read already, so the body runs before the next read, and the loop
    // stops once both are found.
    for (bool more = true; more && (ephLength == 0 || receiveTime < 0); more = file_.ReadMessage(2)) {
        if (file_.Id() == 22 && ephLength == 0) {
            ephLength = file_.Length();
            // Back to 0, so that a later ephemeris is tried when this one fails its check.
            if (!file_.ReadBody(eph, sizeof eph))
                ephLength = 0;
        } else if (file_.Id() == 23 && receiveTime < 0) {
            // The time is a double in bytes 3 to 10, hence the minimum of 11 bytes.
            if (file_.ReadBody(obs, sizeof obs) && file_.Length() >= 11)
                receiveTime = nLeF64(obs + 3);
        }
    }
    CMCEphemeris_t e;
    if (ephLength == 0 || receiveTime < 0 || !DecodeEphemeris(eph, ephLength, e) || e.toe.IsZero() ||
        !::NGPSTime::IsValid(e.toe.Week(), receiveTime))
        throw NXReceiver(NXReceiver::kCannotRead);
    // The first observation may lie in the week before or after the
    // ephemeris.
    referenceTime = NGPSTime(gpsweek::WeekNear(e.toe.Week(), e.toe.Seconds(), receiveTime), receiveTime);
    // Must come after referenceTime is set, because the terms are filed under seconds since that
    // time.
    IndexClockTerms();
}

// Walks the whole file once and stores, for each observation time, the sum of the clock terms up
// to it. A sum kept while reading would depend on the direction and start of reading; the table
// gives an epoch the same value however it is reached.
void NCMCReceiver::IndexClockTerms()
{
    clockPhase_.clear();
    unsigned char p[NCMCFile::kMaxPayload];
    double sum = 0;
    for (bool more = file_.ReadMessage(kReadFirst); more; more = file_.ReadMessage(kReadNext)) {
        if (file_.Id() != 23 || !file_.ReadBody(p, sizeof p) || file_.Length() < 11)
            continue;
        const double receive = nLeF64(p + 3);
        // Written as a negated test so that NaN, which fails every comparison, is dropped too.
        if (!(receive >= 0 && receive < 604800))
            continue;
        NGPSTime t(referenceTime.Week(), receive);
        // A time of week before the reference belongs to the following week. With the reference at
        // 604000, a receive time of 10 becomes 604810, which is 810 s later. This covers less than
        // a week of data after the reference.
        if (t < referenceTime)
            t = t + 604800.0;
        // The byte is signed: 0xFF is -1 unit, not 255.
        const double slew = static_cast<int8_t>(p[0]) * kSlewUnit;
        // The sum grows with each observation message, including those whose satellites
        // DecodeEpoch later refuses, as the table must not depend on that check.
        sum += kL1Frequency * kClockStepPerEpoch - (kIntermediateFrequency + kL1Frequency) * slew;
        clockPhase_[t - referenceTime] = sum;
    }
}

// Rebuilds the reference and the clock table, then reads the last epoch for the end time. It
// finishes rewound and with the phase history cleared, so the next read starts as on a new
// receiver.
void NCMCReceiver::ScanFileTimes()
{
    try {
        FindReferenceTime();
        header.firstEpoch = referenceTime;
        NReceiverEpoch last;
        if (!ReadEpoch(kReadLast, last))
            throw NXReceiver(NXReceiver::kCannotRead);
        header.lastEpoch = last.time;
        file_.Rewind();
    } catch (const NXCMCFile&) {
        throw NXReceiver(NXReceiver::kCannotRead);
    }
    ResetPhaseTracking();
}

// Indexed by satellite number, 1 to 32. An unset lastTime_ means that there is no earlier phase to
// compare with.
void NCMCReceiver::ResetPhaseTracking()
{
    for (int s = 0; s <= 32; ++s) {
        lastTime_[s] = NGPSTime();
        lastPhaseMinusRange_[s] = 0;
        rolloverCount_[s] = 0;
    }
}

// Returns false for a damaged or implausible message, and ReadEpoch then goes on to the next one.
// The phases depend on the satellites' history, so the result also rests on the epochs decoded
// before.
bool NCMCReceiver::DecodeEpoch(NReceiverEpoch& epoch)
{
    unsigned char p[NCMCFile::kMaxPayload] = {};
    if (!file_.ReadBody(p, sizeof p))
        return false;
    const int length = file_.Length();
    const int n = p[2];
    // The count must fit the payload and the receiver's 12 channels.
    if (length < 11 || n > kMaxSatellites || 11 + 11 * n > length)
        return false;
    const double receive = nLeF64(p + 3);
    // Rejects NaN as well, like the same test in IndexClockTerms.
    if (!(receive >= 0 && receive < 604800))
        return false;
    lastReceiveTime_ = receive;
    NGPSTime t(referenceTime.Week(), receive);
    if (t < referenceTime)
        t = t + 604800.0;
    // The map is searched for an exactly equal double. That works because t is formed by the same
    // steps as in IndexClockTerms; a change to one of them must be made in the other, or the clock
    // term silently becomes 0.
    const auto clock = clockPhase_.find(t - referenceTime);
    const double drift = 4.57 * (t - referenceTime) + (clock != clockPhase_.end() ? clock->second : 0.0);

    epoch.Clear();
    NGPSTime tagged = t;
    const double whole = std::floor(t.Seconds());
    // Snaps to a whole second within a microsecond on either side: 99.9999995 becomes 100, and
    // 604799.9999995 becomes second 0 of the next week. The phase terms keep using the unrounded
    // t.
    if (t.Seconds() - whole < 1e-6)
        tagged = NGPSTime(t.Week(), whole);
    else if (whole + 1 - t.Seconds() < 1e-6)
        tagged = whole + 1 >= 604800 ? NGPSTime(t.Week() + 1, 0) : NGPSTime(t.Week(), whole + 1);
    epoch.time = ::NGPSTime::IsValid(tagged.Week(), tagged.Seconds()) ? tagged : NGPSTime();
    // The ranges count from the epoch's time tag, as the phases do: the
    // receiver steers its clock within a fraction of a microsecond of the
    // second in steps, and ranges from the unsteered time would jump with
    // every step while the phases do not.
    const double fracSec = tagged.Seconds() - std::floor(tagged.Seconds());

    for (int i = 0; i < n; ++i) {
        const unsigned char* r = p + 11 + 11 * i;
        // Bit 5 marks an SBAS satellite; its number is no GPS PRN.
        if (r[0] & 0x20)
            continue;
        // The low five bits count from 0, so s is 1 to 32 and fits the tracking arrays.
        const int s = (r[0] & 0x1F) + 1;
        NSatMeas m;
        m.satellite = s;
        // The field is the transmit time within its second, and the difference is the travel time.
        // For a tag on the full second and a field worth 0.93 s, f is -0.93 and becomes 0.07 s,
        // about 20985 km. Adding one second is enough as long as the travel time is below a
        // second.
        double f = fracSec - nLeU32(r + 2) * kTransitUnit;
        if (f < 0)
            f += 1.0;
        m.C1 = kSpeedOfLight * f;
        m.flags |= NSatMeas::kC1;
        const uint32_t word = nLeU32(r + 6);
        const unsigned status = word & 3;
        // Phase is used for status 0 and 2, but only 0 marks it as continuous. For 1 and 3 the
        // satellite is still added, with its range alone.
        if (status == 0 || status == 2) {
            // The word holds 20 bits of whole cycles, 10 bits of 1/1024 cycle and the 2 status
            // bits, so raw starts again from 0 after 1048576 cycles.
            const double raw = (word >> 12) + ((word >> 2) & 0x3FF) / 1024.0;
            m.flags |= NSatMeas::kL1;
            // Taking the range away removes the satellite's motion, so a large step in what is
            // left comes from the counter rolling over.
            const double pmr = raw - m.C1 * kCyclesPerMetre;
            if (status == 0) {
                m.flags |= NSatMeas::kL1Continuous;
                const double dt = t - lastTime_[s];
                // Works in both directions of time, as epochs can be read backwards. After a gap
                // of more than 100 s the old value is not compared and the rollover count stays.
                if (!lastTime_[s].IsZero() && dt >= -100 && dt <= 100) {
                    const double d = pmr - lastPhaseMinusRange_[s];
                    // Half the counter's range is the limit. If raw goes from 1048570 to 5 at the
                    // same range, d is -1048565, the count drops by one, and L1 below gains one
                    // kPhaseWrap and runs on.
                    if (d < -524288 || d > 524288)
                        rolloverCount_[s] += static_cast<int32_t>(std::round(d / kPhaseWrap));
                }
            }
            m.L1 = raw - rolloverCount_[s] * kPhaseWrap + drift;
            // Also stored for status 2, so the next continuous phase is compared with the latest
            // one used.
            lastTime_[s] = t;
            lastPhaseMinusRange_[s] = pmr;
        }
        epoch.AddSatMeas(m);
    }
    return true;
}

// Returns the first epoch that decodes, going forward for kReadFirst and kReadNext and backward
// otherwise. Thus kReadLast gives the last usable epoch even if the file ends in a damaged one.
bool NCMCReceiver::ReadEpoch(int mode, NReceiverEpoch& epoch)
{
    try {
        if (!file_.ReadMessage(mode))
            return false;
        const bool forward = mode == kReadFirst || mode == kReadNext;
        // Without this, a second pass from the start would carry over the rollover counts of the
        // first and give other phases.
        if (mode == kReadFirst)
            ResetPhaseTracking();
        for (bool more = true; more; more = file_.ReadMessage(forward ? kReadNext : kReadPrevious))
            if (file_.Id() == 23 && DecodeEpoch(epoch))
                return true;
        return false;
    } catch (const NXCMCFile&) {
        throw NXReceiver(NXReceiver::kCannotRead);
    }
}

int32_t NCMCReceiver::GetFilePosition() { return static_cast<int32_t>(file_.Tell()); }

// Reads the first and the last epoch, so it moves the file and the phase history. A caller in the
// middle of a walk has to begin again with kReadFirst.
NReceiverHeader& NCMCReceiver::GetHeader()
{
    header.size = static_cast<uint32_t>(file_.GetSize());
    NReceiverEpoch e;
    if (!ReadEpoch(kReadFirst, e))
        throw NXReceiver(NXReceiver::kCannotRead);
    header.firstEpoch = e.time;
    if (!ReadEpoch(kReadLast, e))
        throw NXReceiver(NXReceiver::kCannotRead);
    header.lastEpoch = e.time;
    return header;
}

bool NCMCReceiver::FindEpoch(const NGPSTime& wanted, const NGPSTime& limit, NReceiverEpoch& epoch)
{
    try {
        // The search itself is shared; this class supplies the file size and a way to move to a
        // byte offset.
        return SearchEpochByInterpolation(wanted, limit, file_.GetSize(),
                                          [this](int64_t offset) { file_.Seek(offset); }, epoch);
    } catch (const NXCMCFile&) {
        throw NXReceiver(NXReceiver::kCannotRead);
    }
}

// Accepts only a file with a readable ephemeris. Its week is kept because the UTC data carry just
// eight bits of their week. NCException failures come out as code 4.
NCMCOrbitLoader::NCMCOrbitLoader(const NCMCSource& source)
{
    try {
        file_.Open(source);
        bool found = false;
        // Stops on the first ephemeris, whose body is read below.
        for (bool more = file_.ReadMessage(1); more; more = file_.ReadMessage(2))
            if (file_.Id() == 22) {
                found = true;
                break;
            }
        unsigned char p[NCMCFile::kMaxPayload];
        if (!found || !file_.ReadBody(p, sizeof p))
            throw NXOrbitLoader(4);
        CMCEphemeris_t first;
        if (DecodeEphemeris(p, file_.Length(), first))
            referenceWeek_ = first.toe.Week();
        // The search has passed the first ephemeris, which GetGPSOrbit must still be able to
        // return.
        file_.Rewind();
    } catch (const NCException&) {
        throw NXOrbitLoader(4);
    }
}

// Both steps have to succeed: the first checks the length, the second turns the broadcast values
// into an orbit or refuses them.
bool NCMCOrbitLoader::ConvertEphemeris(const unsigned char* payload, int length, NGPSOrbit& orbit) const
{
    CMCEphemeris_t e;
    return DecodeEphemeris(payload, length, e) && BroadcastToOrbit(e, orbit);
}

// Reads up to byte 19, so the caller must have checked for kIonoUtcLength bytes. Later messages
// overwrite earlier ones.
void NCMCOrbitLoader::DecodeIonoUtc(const unsigned char* p)
{
    // The coefficients are signed bytes, so 0xFF has to become -1 before scaling.
    auto s8 = [](unsigned char b) { return static_cast<double>(static_cast<int8_t>(b)); };
    // The powers of two are those of the GPS broadcast message. A first byte of 10 means 10 *
    // 2^-30, about 9.31e-9.
    const double a[4] = {s8(p[0]) * std::ldexp(1.0, -30), s8(p[1]) * std::ldexp(1.0, -27),
                         s8(p[2]) * std::ldexp(1.0, -24), s8(p[3]) * std::ldexp(1.0, -24)};
    const double b[4] = {s8(p[4]) * std::ldexp(1.0, 11), s8(p[5]) * std::ldexp(1.0, 14),
                         s8(p[6]) * std::ldexp(1.0, 16), s8(p[7]) * std::ldexp(1.0, 16)};
    iono.Set(a, b);
    hasIono = 1;
    gpsUtc.A0 = nLeI32(p + 9) * std::ldexp(1.0, -30);
    gpsUtc.A1 = nLeI32(p + 13) * std::ldexp(1.0, -50);
    gpsUtc.leapSeconds = static_cast<int8_t>(p[17]);
    // t_ot is broadcast in units of 4096 s; the 8-bit week is taken
    // nearest the file's first ephemeris week.
    const double tot = p[18] * 4096.0;
    // For a reference week of 1100, which is 76 in eight bits, a byte of 75 means week 1099. p[18]
    // can reach 255 * 4096 = 1044480 s, more than a week, so the time goes through the check in
    // gpsTime.
    gpsUtc.referenceTime = gpsTime(NearestWeek8(p[19], referenceWeek_), tot);
    hasGpsUtc = 1;
}

// The caller owns the returned orbit; null means that no further ephemeris follows. On the way it
// picks up message 75 and the time of the last observation, so these are known only as far as the
// file has been read.
NGPSOrbit* NCMCOrbitLoader::GetGPSOrbit(int mode)
{
    try {
        unsigned char p[NCMCFile::kMaxPayload];
        // Read in any other direction, the last observation is not known.
        if (mode != kReadNext)
            receivedAt_ = -1;
        // The mode applies to the first read alone; from there the search goes forward, since
        // messages behind the start may set the receive time.
        for (bool more = file_.ReadMessage(mode); more; more = file_.ReadMessage(kReadNext)) {
            if (file_.Id() == 75) {
                if (file_.ReadBody(p, sizeof p) && file_.Length() >= kIonoUtcLength)
                    DecodeIonoUtc(p);
            } else if (file_.Id() == 23) {
                if (file_.ReadBody(p, sizeof p) && file_.Length() >= 11)
                    receivedAt_ = nLeF64(p + 3);
            } else if (file_.Id() == 22) {
                if (!file_.ReadBody(p, sizeof p))
                    continue;
                auto orbit = std::make_unique<NGPSOrbit>();
                if (ConvertEphemeris(p, file_.Length(), *orbit)) {
                    // Passes -1 when no observation has been seen since the last jump.
                    SetReceiveTime(*orbit, receivedAt_);
                    return orbit.release();
                }
            }
        }
        return nullptr;
    } catch (const NCException&) {
        throw NXOrbitLoader(4);
    } catch (const std::bad_alloc&) {
        throw NXOrbitLoader(4);
    }
}

// The flag must be a reference: it is a member that DecodeIonoUtc sets during the GetGPSOrbit
// calls below, and a copy would not change. Reads ahead from the current position only as far as
// needed.
bool NCMCOrbitLoader::FindModel(const int32_t& flag)
{
    if (flag)
        return true;
    const int64_t here = file_.Tell();
    const double receivedAt = receivedAt_;
    while (!flag) {
        std::unique_ptr<NGPSOrbit> o(GetGPSOrbit(kReadNext));
        if (!o)
            break;
    }
    // Position and receive time go back together, or the next orbit would be given the time of an
    // observation further on.
    file_.Seek(here);
    receivedAt_ = receivedAt;
    // Tests the flag again, because a message 75 behind the last ephemeris sets it although
    // GetGPSOrbit returned null and ended the loop.
    return flag != 0;
}

bool NCMCOrbitLoader::GetIonoModel(NGPSIonoModel* model)
{
    // The order matters: a null model is refused before the file is searched, and the base class
    // is asked only once the terms are there.
    return model && FindModel(hasIono) && NOrbitLoader::GetIonoModel(model);
}

bool NCMCOrbitLoader::GetGPSUTCModel(NGPSUTCModel* model)
{
    return model && FindModel(hasGpsUtc) && NOrbitLoader::GetGPSUTCModel(model);
}

NReceiver* GetCMCReceiver(const NString& name, int unused) { return GetCMCReceiver(NCMCSource(name), unused); }

NOrbitLoader* GetCMCOrbitLoader(const NString& name) { return GetCMCOrbitLoader(NCMCSource(name)); }

// Null means that the file is not a CMC observation file, while a file that is recognised but
// cannot be used gives an exception. The caller owns the receiver.
NReceiver* GetCMCReceiver(const NCMCSource& source, int unused)
{
    const int type = receiverType(source);
    if (type != 36 && type != 59)
        return nullptr;
    return factory<NReceiver>([&] { return new (std::nothrow) NCMCReceiver(source, unused); });
}

NOrbitLoader* GetCMCOrbitLoader(const NCMCSource& source)
{
    // Same rule as for the receiver: null for another kind of file, an exception for a failure
    // after that.
    const int type = orbitType(source);
    if (type != 37 && type != 60)
        return nullptr;
    return factory<NOrbitLoader>([&] { return new (std::nothrow) NCMCOrbitLoader(source); });
}

}  // namespace kestrova
