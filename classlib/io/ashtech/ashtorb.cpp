/*
 * Finds GPS and GLONASS ephemeris records in an Ashtech E-file by testing byte offsets for
 * plausible values, and turns them into orbit objects. NAshtechEFile keeps one position and the
 * type found there: FindRecord moves it, and the Read methods decode the record it stands on.
 * NAshtechOrbitLoader repeats find, read and convert until a record yields an orbit. The functions
 * at the end tell whether a file is of this type and create the loader for it.
 */
#include "classlib/io/ashtech/ashtorb.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>

#include "classlib/base/bytefield.h"

namespace kestrova {
namespace {

using bytefield::GetLE;

constexpr double kGlonassRadiusMin = 20e6;  // m
constexpr double kGlonassRadiusMax = 30e6;
constexpr int kModuleLineGps = 125;
constexpr int kModuleLineGlonass = 149;
constexpr int kFactoryLine = 170;

// The line is a fixed number for each place that allocates, not the position of this throw.
[[noreturn]] void noMemory(int line)
{
    throw NCException(0, "classlib/io/ashtorb", line, nullptr, nullptr, nullptr);
}

}  // namespace

// A file that cannot be opened throws, but one without a record near its start does not; callers
// ask for that separately.
NAshtechEFile::NAshtechEFile(const NString& name)
{
    if (!view_.Open(name.Chars()))
        throw NXAshtechEFile(NXAshtechEFile::kCannotOpen);
    session_ = AshtechSessionDate(name.Chars());
    FindRecord(kReadFirst, kFirstRecordWindow);
}

// Needs kRecordSize readable bytes at b. The fields are little-endian and may be unaligned.
bool NAshtechEFile::IsGPSRecord(const unsigned char* b)
{
    // The first byte first: the type test asks at every offset of a file.
    const int prn = static_cast<int8_t>(b[0]);
    if (prn < 1 || prn > 32)
        return false;
    const int week = GetLE<int16_t>(b + 1);
    const int32_t tow = GetLE<int32_t>(b + 3), iodc = GetLE<int32_t>(b + 11);
    const int32_t toc = GetLE<int32_t>(b + 15), iode = GetLE<int32_t>(b + 31);
    const double sqrtA = GetLE<double>(b + 55);
    // The low eight bits of IODC must equal those of IODE: 298 and 42 agree, as both end in 0x2A.
    // The root of a GPS orbit's semi-major axis is near 5154, and a NaN fails both bounds.
    return week >= 0 && week <= 3999 && tow >= 0 && tow <= 604799 &&
           toc >= 0 && toc <= 604799 && iodc >= 0 && iodc <= 1023 && iode >= 0 && iode <= 1023 &&
           (iode & 0xFF) == (iodc & 0xFF) && sqrtA > 4000 && sqrtA < 6000;
}

bool NAshtechEFile::IsGlonassRecord(const unsigned char* b)
{
    const int slot = static_cast<int8_t>(b[0]);
    if (slot < 33 || slot > 56)
        return false;
    const int week = GetLE<int16_t>(b + 1);
    const int32_t seconds = GetLE<int32_t>(b + 3), day = GetLE<int32_t>(b + 7);
    const double t = GetLE<double>(b + 15);
    // Written as a negated conjunction so that a NaN time, for which the comparisons are false, is
    // rejected.
    if (!(week >= 0 && week <= 3999 && seconds >= 0 &&
          seconds <= 604799 && day >= 1 && day <= 1461 && t >= 0 && t < 604800))
        return false;
    // The values above are met by chance in other files (a B-file's header
    // holds them); a GLONASS satellite also lies 25,500 km out.
    const double r = std::hypot(GetLE<double>(b + 39), GetLE<double>(b + 47), GetLE<double>(b + 55));
    return r > kGlonassRadiusMin && r < kGlonassRadiusMax;
}

// With found_ cleared, the next search starts at byte 0 instead of stepping over a record.
void NAshtechEFile::Rewind()
{
    position_ = 0;
    found_ = kNone;
    consumed_ = false;
    skipped_ = 0;
}

// Leaves position_ on the record it returns, for the Read methods to decode. A negative window
// searches to the end of the file.
NAshtechEFile::Record NAshtechEFile::FindRecord(int mode, int64_t window)
{
    if (mode == kReadFirst)
        Rewind();
    else if (found_ != kNone)
        position_ += kRecordSize;  // read or not, the found record is passed
    found_ = kNone;
    consumed_ = false;
    // The record size is added so that a record starting exactly window bytes ahead still fits in
    // the range.
    const int64_t last = window < 0 ? view_.Size() : std::min(view_.Size(), position_ + window + kRecordSize);
    // The tests run at every offset, so over spans of the file in one view;
    // a span that cannot be read is asked again one record at a time.
    int64_t span = NAshtechFileView::kBlock / 2;
    for (int64_t p = position_; p + kRecordSize <= last;) {
        const int64_t n = std::min(last - p, span);
        const unsigned char* b = view_.At(p, static_cast<int>(n));
        if (!b) {
            // Even a single record cannot be read here, so the search ends; otherwise the same
            // offset is tried again with the short span.
            if (n == kRecordSize)
                break;
            span = kRecordSize;
            continue;
        }
        for (int64_t i = 0; i + kRecordSize <= n; ++i) {
            // First bytes 1 to 32 and 33 to 56 do not overlap, so at most one of the tests can
            // match.
            const Record r = IsGPSRecord(b + i) ? kGps : IsGlonassRecord(b + i) ? kGlonass : kNone;
            if (r != kNone) {
                skipped_ += p + i - position_;
                position_ = p + i;
                found_ = r;
                return r;
            }
        }
        // Spans overlap by one byte less than a record, so that none is missed across a border. If
        // records had 10 bytes, a span of 100 would test offsets 0 to 90 and the next would start
        // at 91.
        p += n - kRecordSize + 1;
    }
    skipped_ += std::max<int64_t>(0, last - position_);
    // After a full search this is the first offset not yet tested; the max keeps the position from
    // moving back when less than a record remains.
    position_ = std::max(position_, last - kRecordSize + 1);
    return kNone;
}

// Works only after FindRecord has returned kGps. The position stays, so reading again gives the
// same record; the next FindRecord moves on.
bool NAshtechEFile::ReadGPSRecord(int& prn, AshtechEphemerisRecord& record)
{
    const unsigned char* b = found_ == kGps ? view_.At(position_, kRecordSize) : nullptr;
    if (!b)
        return false;
    prn = static_cast<int8_t>(b[0]);
    record = DecodeAshtechEphemeris(b + 1, false, session_);
    consumed_ = true;
    return true;
}

bool NAshtechEFile::ReadGlonassRecord(AshtechEFileGlonassRecord& g)
{
    const unsigned char* b = found_ == kGlonass ? view_.At(position_, kRecordSize) : nullptr;
    if (!b)
        return false;
    g.slot = static_cast<int8_t>(b[0]);
    g.week = ResolveAshtechWeek(GetLE<int16_t>(b + 1), session_);
    g.seconds = GetLE<int32_t>(b + 3);
    g.day = GetLE<int32_t>(b + 7);
    g.referenceTime = GetLE<double>(b + 15);
    g.tau = GetLE<float>(b + 23);
    g.gamma = GetLE<float>(b + 27);
    g.timeScaleOffset = GetLE<double>(b + 31);
    // Three vectors of three doubles follow one another, 24 bytes each, from offsets 39, 63 and
    // 87.
    for (int i = 0; i < 3; ++i) {
        g.position[i] = GetLE<double>(b + 39 + 8 * i);
        g.velocity[i] = GetLE<double>(b + 63 + 8 * i);
        g.acceleration[i] = GetLE<double>(b + 87 + 8 * i);
    }
    // GLONASS channel numbers can be negative, so the byte is read as signed: 0xF9 is -7, not 249.
    g.channel = static_cast<int8_t>(b[119]);
    g.health = GetLE<int16_t>(b + 121);
    consumed_ = true;
    return true;
}

// The try block encloses the member initialiser as well, so a file that cannot be opened also
// surfaces as an NXOrbitLoader with code 4.
NAshtechOrbitLoader::NAshtechOrbitLoader(const NString& name)
try : file_(name) {
    const auto r = file_.FindRecord(kReadFirst, NAshtechEFile::kFirstRecordWindow);
    int prn = 0;
    AshtechEphemerisRecord gps;
    AshtechEFileGlonassRecord glonass;
    if (r == NAshtechEFile::kGps && file_.ReadGPSRecord(prn, gps))
        firstWeek_ = gps.week;
    else if (r == NAshtechEFile::kGlonass && file_.ReadGlonassRecord(glonass))
        firstWeek_ = glonass.week;
    else
        throw NXOrbitLoader(4);
    // The first record was read just for its week; going back lets NextOrbit deliver it even with
    // kReadNext.
    file_.Rewind();
} catch (const NXAshtechEFile&) {
    throw NXOrbitLoader(4);
}

// Unhealthy satellites are refused, unlike in the GPS branch of NextOrbit, and o is then left
// untouched. An accepted record also updates the loader's gpsUtc.
bool NAshtechOrbitLoader::SetGlonassOrbit(const AshtechEFileGlonassRecord& g, NGLOOrbit& o)
{
    if (g.slot < 33 || g.slot > 56 || g.health > 0)
        return false;
    const NGPSTime t = NGPSTime(g.week, g.referenceTime) + g.timeScaleOffset;
    // Slots 33 to 56 become satellites 38 to 61.
    o.satellite = g.slot + 5;
    o.referenceTime = t;
    o.clockTime = t;
    o.a0 = -g.tau;
    o.a1 = g.gamma;
    o.a2 = 0;
    NGLOEphemeris e;
    e.channel = static_cast<int8_t>(g.channel);
    e.health = static_cast<uint8_t>(g.health & 0xFF);
    e.x = g.position[0];
    e.y = g.position[1];
    e.z = g.position[2];
    e.vx = g.velocity[0];
    e.vy = g.velocity[1];
    e.vz = g.velocity[2];
    e.ax = g.acceleration[0];
    e.ay = g.acceleration[1];
    e.az = g.acceleration[2];
    o.AssignEphemeris(e);
    // The orbit holds for 15 minutes on either side of its reference time.
    o.validity.begin = t + (-900.0);
    o.validity.end = t + 900.0;
    gpsUtc.referenceTime = NGPSTime();
    // 10800 s minus the offset; an offset outside any sensible range gives
    // no model rather than an overflowing count.
    const double leap = 10800.0 - g.timeScaleOffset;
    if (leap > -1e6 && leap < 1e6) {
        gpsUtc.leapSeconds = static_cast<int32_t>(leap);
        gpsUtc.A0 = 0;
        gpsUtc.A1 = 0;
        hasGpsUtc = 1;
    }
    return true;
}

// Returns the next orbit of the wanted system, owned by the caller, or null when no further record
// converts.
NOrbit* NAshtechOrbitLoader::NextOrbit(int mode, System system)
{
    // The caller's mode applies to the first search alone; repeating kReadFirst would find the
    // same record for ever.
    for (auto r = file_.FindRecord(mode); r != NAshtechEFile::kNone;
         r = file_.FindRecord(kReadNext)) {
        if (r == NAshtechEFile::kGps && system != kGlonassOnly) {
            int prn = 0;
            AshtechEphemerisRecord rec;
            if (!file_.ReadGPSRecord(prn, rec))
                continue;
            // The unique_ptr frees the orbit when the record does not convert or the conversion
            // throws.
            std::unique_ptr<NGPSOrbit> o(new (std::nothrow) NGPSOrbit);
            if (!o)
                noMemory(kModuleLineGps);
            // Unhealthy ephemerides are kept with their health.
            if (AshtechEphemerisToOrbit(rec, *o, prn, std::numbers::pi))
                return o.release();
        } else if (r == NAshtechEFile::kGlonass && system != kGpsOnly) {
            AshtechEFileGlonassRecord rec;
            if (!file_.ReadGlonassRecord(rec))
                continue;
            std::unique_ptr<NGLOOrbit> o(new (std::nothrow) NGLOOrbit);
            if (!o)
                noMemory(kModuleLineGlonass);
            if (SetGlonassOrbit(rec, *o))
                return o.release();
        }
    }
    return nullptr;
}

NOrbit* NAshtechOrbitLoader::GetOrbit(int mode) { return NextOrbit(mode, kBoth); }

NGPSOrbit* NAshtechOrbitLoader::GetGPSOrbit(int mode)
{
    try {
        // The cast holds because kGpsOnly skips the GLONASS branch, so whatever comes back is an
        // NGPSOrbit.
        return static_cast<NGPSOrbit*>(NextOrbit(mode, kGpsOnly));
    } catch (...) {
        throw NXOrbitLoader(4);
    }
}

NGLOOrbit* NAshtechOrbitLoader::GetGLOOrbit(int mode)
{
    // Whatever goes wrong, running out of memory included, is reported as code 4, whereas GetOrbit
    // lets the original exception through.
    try {
        return static_cast<NGLOOrbit*>(NextOrbit(mode, kGlonassOnly));
    } catch (...) {
        throw NXOrbitLoader(4);
    }
}

bool IsAshtechEFile(const NString& name)
{
    // A file that cannot be opened or read counts as not being an E-file.
    try {
        return NAshtechEFile(name).Found();
    } catch (...) {
        return false;
    }
}

int GetAshtechOrbitType(const NString& name)
{
    return IsAshtechEFile(name) ? NAshtechOrbitLoader::kTypeCode : 0;
}

// Null means the file is of another type; failures while building the loader throw. The caller
// owns the result. The file is opened twice, once for the type test and once by the loader.
NAshtechOrbitLoader* GetAshtechOrbitLoader(const NString& name)
{
    if (GetAshtechOrbitType(name) != NAshtechOrbitLoader::kTypeCode)
        return nullptr;
    try {
        auto* p = new (std::nothrow) NAshtechOrbitLoader(name);
        if (!p)
            throw NXOrbitLoader(1);
        // An NCException passes on unchanged; other exceptions are reported as lack of memory.
        return p;
    } catch (const NCException&) {
        throw;
    } catch (...) {
        noMemory(kFactoryLine);
    }
}

}  // namespace kestrova
