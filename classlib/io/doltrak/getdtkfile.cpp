/*
 * Turns the frames NDoltrakFile finds into epochs and GPS orbits. The Get functions first scan
 * frame ids, then build a receiver or loader that opens the file again and throws if its first
 * message of interest cannot be read. After that each call walks on from the object's current
 * frame, reads a body once, checks its length before taking fields from it, and passes over
 * messages that fail. What a call returns therefore depends on the calls before it.
 */
#include "classlib/io/doltrak/getdtkfile.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "classlib/base/bytefield.h"

namespace kestrova {
namespace {

constexpr int kEphemerisLength = 128;
constexpr int kIonoUtcLength = 96;

// Looks at no more than `messages` frames and reads headers only, so true says nothing about
// checksums. A file that cannot be opened counts as lacking the message.
bool hasMessage(const NString& name, int id, int messages)
{
    try {
        NDoltrakFile f;
        f.Open(name);
        for (bool more = f.FindMessage(1); more && messages-- > 0; more = f.FindMessage(2))
            if (f.Id() == id)
                return true;
    } catch (const NCException&) {
    }
    return false;
}

// Stops at the first message of that id, so its body is the one read next.
bool findFirstDoltrakMessage(NDoltrakFile& file, int id)
{
    for (bool more = file.FindMessage(1); more; more = file.FindMessage(2))
        if (file.Id() == id)
            return true;
    return false;
}

[[noreturn]] void factoryFailure(int line)
{
    throw NCException(0, "classlib/io/getdtkfile", line, nullptr, nullptr, nullptr);
}

// The caller owns the result. Nothrow new covers just the object's own memory; what the
// constructor throws still arrives here, an NCException going on unchanged and anything else, such
// as std::bad_alloc, becoming a factoryFailure.
template <class T>
T* build(const NString& name, int line)
{
    try {
        T* p = new (std::nothrow) T(name);
        if (!p)
            factoryFailure(line);
        return p;
    } catch (const NCException&) {
        throw;
    } catch (...) {
        factoryFailure(line);
    }
}

}  // namespace

bool DecodeDoltrakEphemeris(const unsigned char* body, int length, DoltrakEphemeris_t& eph,
                            const NGPSTime& reference)
{
    eph = DoltrakEphemeris_t();
    if (length < kEphemerisLength)
        return false;
    NSubframes sf;
    // Words start at byte 8, 40 bytes per subframe: subframe 2, word 3 is at 8 + 40 + 8 = 56. The
    // shift drops the 6 parity bits of a GPS word, the mask keeps its 24 data bits.
    for (int s = 1; s <= 3; ++s)
        for (int w = 1; w <= 10; ++w)
            sf.SetWord(s, w, nLeU32(body + 8 + 40 * (s - 1) + 4 * (w - 1)) >> 6 & 0xFFFFFF);
    eph.PRN = nLeU16(body);
    DecodeSubframes(sf, eph, reference);
    return eph.PRN >= 1 && eph.PRN <= 32 && eph.A > 0;
}

bool IsDoltrakObsFile(const NString& name) { return hasMessage(name, 96, 400); }
bool IsDoltrakOrbitFile(const NString& name) { return hasMessage(name, 95, 10000); }
int GetDoltrakReceiverType(const NString& name) { return IsDoltrakObsFile(name) ? 56 : 0; }
int GetDoltrakOrbitType(const NString& name) { return IsDoltrakOrbitFile(name) ? 57 : 0; }

NDoltrakReceiver::NDoltrakReceiver(const NString& name)
{
    file_.Open(name);
    if (!findFirstDoltrakMessage(file_, 96))
        throw NXReceiver(NXReceiver::kCannotRead);
    // As long as the frame found, not as long as the largest frame can be.
    std::vector<unsigned char> body(static_cast<size_t>(std::max<int>(file_.Length(), DoltrakObservationLayout::kEntries)));
    if (!file_.ReadBody(body.data(), static_cast<int>(body.size())) ||
        file_.Length() < DoltrakObservationLayout::kEntries)
        throw NXReceiver(NXReceiver::kCannotRead);
    const int week = nLeU16(body.data() + DoltrakObservationLayout::kWeek);
    const double tow = nLeF64(body.data() + DoltrakObservationLayout::kTime);
    referenceTime = ::NGPSTime::IsValid(week, tow) ? NGPSTime(week, tow) : NGPSTime();
    typeCode = kTypeCode;
    if (!file_.FindMessage(1))
        throw NXReceiver(NXReceiver::kCannotRead);
}

// Needs a frame just found and not yet read. On false `out` is untouched; a body of 12 bytes is a
// valid epoch without satellites.
bool NDoltrakReceiver::Convert(NReceiverEpoch& out)
{
    using L = DoltrakObservationLayout;
    unsigned char body[L::kEntries + L::kMaxEntries * L::kEntrySize] = {};
    if (!file_.ReadBody(body, sizeof body) || file_.Length() < L::kEntries)
        return false;
    // Whole entries only: a body of 100 bytes gives (100 - 12) / 24 = 3, and the last 16 bytes are
    // ignored.
    const int entries = std::min(L::kMaxEntries, (file_.Length() - L::kEntries) / L::kEntrySize);
    const int week = nLeU16(body + L::kWeek);
    const double tow = nLeF64(body + L::kTime);
    out.Clear();
    out.time = ::NGPSTime::IsValid(week, tow) ? NGPSTime(week, tow) : NGPSTime();
    for (int i = 0; i < entries; ++i) {
        const unsigned char* e = body + L::kEntries + L::kEntrySize * i;
        const int prn = e[0];
        if (prn < 1 || prn > 32)
            continue;
        NSatMeas m;
        m.satellite = prn;
        m.C1 = nLeF64(e + 8);
        m.flags = NSatMeas::kC1;
        const uint32_t status = nLeU32(e + 4);
        if (status & 1) {
            m.L1 = nLeF64(e + 16) * kCyclesPerMetre;
            m.flags |= NSatMeas::kL1;
            if (lock_.SameCounter(prn, e[3]))
                m.flags |= NSatMeas::kL1Continuous;
            // The word holds the range rate (signed, 2^-12 m/s) in bits 4-31:
            // an approaching satellite has a positive Doppler.
            const double rate = static_cast<float>((static_cast<int32_t>(status) >> 4) * std::ldexp(1.0, -12));
            // For example, status 0x00010001 shifts to 4096, which is 1 m/s, so D1 is about -5.255
            // Hz.
            m.D1 = static_cast<float>(-rate * kCyclesPerMetre);
            m.flags |= NSatMeas::kD1;
        }
        out.AddSatMeas(m);
    }
    return true;
}

// Goes on in the direction of `mode` until a message 96 converts, skipping other ids and bodies
// that fail.
bool NDoltrakReceiver::ReadEpoch(int mode, NReceiverEpoch& epoch)
{
    const bool forward = mode == kReadFirst || mode == kReadNext;
    // Lock is compared only from epoch to epoch of one forward pass.
    if (mode != kReadNext)
        lock_.Reset();
    for (bool more = file_.FindMessage(mode); more;
         more = file_.FindMessage(forward ? kReadNext : kReadPrevious))
        if (file_.Id() == 96 && Convert(epoch))
            return true;
    return false;
}

// Leaves the file at the last epoch and the lock history reset, so a forward pass after this call
// has to start with kReadFirst.
NReceiverHeader& NDoltrakReceiver::GetHeader()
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

NDoltrakOrbitLoader::NDoltrakOrbitLoader(const NString& name)
{
    // NXDoltrakFile must be caught before its base NCException, or a file that cannot be opened
    // would be reported as NXOrbitLoader 4.
    try {
        file_.Open(name);
        unsigned char body[kEphemerisLength];
        if (!findFirstDoltrakMessage(file_, 95) || !file_.ReadBody(body, sizeof body) || !file_.FindMessage(1))
            throw NXOrbitLoader(4);
    } catch (const NXDoltrakFile&) {
        throw;
    } catch (const NCException&) {
        throw NXOrbitLoader(4);
    }
}

// The coefficients are float64 but not yet scaled, so each is multiplied by its power of two: a
// raw 3 at byte 32 becomes 3 * 2^11 = 6144. Reads as far as byte 91, so the caller checks the
// length first.
void NDoltrakOrbitLoader::DecodeIonoUtc(const unsigned char* b)
{
    double a[4], be[4];
    const int ap[4] = {-30, -27, -24, -24}, bp[4] = {11, 14, 16, 16};
    for (int k = 0; k < 4; ++k) {
        a[k] = nLeF64(b + 8 * k) * std::ldexp(1.0, ap[k]);
        be[k] = nLeF64(b + 32 + 8 * k) * std::ldexp(1.0, bp[k]);
    }
    iono.Set(a, be);
    hasIono = 1;
    gpsUtc.A0 = nLeF64(b + 64) * std::ldexp(1.0, -30);
    gpsUtc.A1 = nLeF64(b + 72) * std::ldexp(1.0, -50);
    const uint32_t tot = nLeU32(b + 80);
    const int week = nLeU16(b + 84);
    gpsUtc.referenceTime = ::NGPSTime::IsValid(week, tot) ? NGPSTime(week, tot) : NGPSTime();
    gpsUtc.leapSeconds = static_cast<int16_t>(nLeU16(b + 90));
    hasGpsUtc = 1;
}

// Returns an orbit the caller owns, or nullptr at the end. Messages 94 and 96 met on the way
// update ionosphere, UTC and receive time, so these reflect how far the file has been read.
NGPSOrbit* NDoltrakOrbitLoader::GetGPSOrbit(int mode)
{
    try {
        using L = DoltrakObservationLayout;
        unsigned char body[kEphemerisLength];
        unsigned char observation[L::kEntries + L::kMaxEntries * L::kEntrySize];
        // Read in any other direction, the last observation is not known.
        if (mode != kReadNext)
            receivedAt_ = -1;
        for (bool more = file_.FindMessage(mode); more; more = file_.FindMessage(kReadNext)) {
            if (file_.Id() == 96) {
                if (file_.ReadBody(observation, sizeof observation) && file_.Length() >= L::kEntries)
                    receivedAt_ = nLeF64(observation + L::kTime);
            } else if (file_.Id() == 94) {
                if (!file_.ReadBody(body, kIonoUtcLength))
                    continue;
                if (file_.Length() >= kIonoUtcLength)
                    DecodeIonoUtc(body);
            } else if (file_.Id() == 95) {
                if (!file_.ReadBody(body, sizeof body))
                    continue;
                DoltrakEphemeris_t e;
                auto orbit = std::make_unique<NGPSOrbit>();
                // A body under 128 bytes leaves the end of the buffer unset; given Length(), the
                // decoder refuses it before reading any word.
                if (DecodeDoltrakEphemeris(body, file_.Length(), e) && BroadcastToOrbit(e, *orbit)) {
                    SetReceiveTime(*orbit, receivedAt_);
                    return orbit.release();
                }
            }
        }
        return nullptr;
    } catch (...) {
        throw NXOrbitLoader(4);
    }
}

NDoltrakReceiver* GetDoltrakReceiver(const NString& name)
{
    // nullptr means no matching id was found; a file that matches but has an unreadable first
    // observation throws instead.
    return GetDoltrakReceiverType(name) == 56 ? MakeDoltrakReceiver(name) : nullptr;
}

NDoltrakOrbitLoader* GetDoltrakOrbitLoader(const NString& name)
{
    return GetDoltrakOrbitType(name) == 57 ? MakeDoltrakOrbitLoader(name) : nullptr;
}

NDoltrakReceiver* MakeDoltrakReceiver(const NString& name) { return build<NDoltrakReceiver>(name, 37); }
NDoltrakOrbitLoader* MakeDoltrakOrbitLoader(const NString& name) { return build<NDoltrakOrbitLoader>(name, 64); }

}  // namespace kestrova
