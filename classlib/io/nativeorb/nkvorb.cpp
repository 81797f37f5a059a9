/*
 * Reads the native GPS and GLONASS orbit files and hands out their records one at a time as orbit
 * objects the caller owns. Each constructor opens the file past its header and takes the model
 * blocks in file order, so the stream position is the state that all later calls share. A get call
 * in first mode seeks to the first record; other modes go on from where the last call stopped.
 * Refused records are skipped, and null means that the file ended or the seek failed.
 */
#include "classlib/io/nativeorb/nkvorb.h"

#include <cmath>

#include "classlib/base/bytefield.h"
#include "classlib/base/gpsweek.h"
#include "classlib/io/nalloc.h"
#include "classlib/log/ntime.h"

namespace kestrova {

namespace {

using bytefield::GetLE;

// Bound on the 16-bit week field of a GPS record, which could hold up to 65535.
constexpr int kMaxWeek = 32760;

bool finite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// The seconds range is half open, as the week's last instant belongs to the next week. A NaN fails
// both comparisons and so is refused too.
bool validTime(int week, double seconds)
{
    return week >= 0 && week <= NGPSTime::kMaxWeek && seconds >= 0.0 &&
           seconds < NGPSTime::kSecondsPerWeek;
}

// The GPS-UTC block, taken when it holds a leap second count or a term of
// the polynomial and a valid reference time.
bool readUtcBlock(std::FILE* f, NGPSUTCModel& model)
{
    unsigned char b[NKelvaneGPSOrbitLoader::kUtcBlockSize];
    // All 56 bytes are consumed even when the block is then refused, which leaves the stream at
    // the next block for the constructors.
    if (!ReadExactly(f, b, sizeof b))
        return false;
    const int week = GetLE<int32_t>(b + 8);
    const double seconds = GetLE<double>(b + 16);
    const int leap = GetLE<int32_t>(b + 28);
    const double a0 = GetLE<double>(b + 36), a1 = GetLE<double>(b + 44);
    if ((leap == 0 && a0 == 0.0 && a1 == 0.0) || !finite({a0, a1}) ||
        !validTime(week, seconds))
        return false;
    model.referenceTime = NGPSTime(week, seconds);
    model.leapSeconds = leap;
    model.A0 = a0;
    model.A1 = a1;
    return true;
}

}  // namespace

NKelvaneGPSOrbitLoader::NKelvaneGPSOrbitLoader(const NString& name)
{
    unsigned char header[128];
    file_ = OpenNativeOrbitFile(name, 7, header);
    const int major = header[69], minor = header[70];
    // The minor number counts only for major 2: 2.0 has no blocks, while 2.1 and 3.0 have them.
    hasModelBlocks_ = !(major < 2 || (major == 2 && minor == 0));
    if (!hasModelBlocks_)
        return;
    if (readUtcBlock(file_.get(), gpsUtc))
        hasGpsUtc = 1;
    unsigned char b[kIonoBlockSize];
    if (ReadExactly(file_.get(), b, sizeof b)) {
        double alpha[4], beta[4];
        // Eight zero coefficients count as a block that was never filled in, so hasIono stays
        // unset.
        bool any = false;
        for (int k = 0; k < 4; ++k) {
            alpha[k] = GetLE<double>(b + 4 + 8 * k);
            beta[k] = GetLE<double>(b + 36 + 8 * k);
            any = any || alpha[k] != 0.0 || beta[k] != 0.0;
        }
        if (any && finite({alpha[0], alpha[1], alpha[2], alpha[3], beta[0], beta[1], beta[2], beta[3]})) {
            iono.Set(alpha, beta);
            hasIono = 1;
        }
    }
}

NGPSOrbit* NKelvaneGPSOrbitLoader::GetGPSOrbit(int mode)
{
    std::FILE* f = file_.get();
    if (mode == kReadFirst) {
        // 256 is the 128-byte header plus the 56-byte UTC and 72-byte ionosphere blocks. The seek
        // goes there whether or not those blocks were accepted.
        const long first = hasModelBlocks_ ? 256 : 128;
        if (std::fseek(f, first, SEEK_SET) != 0)
            return nullptr;
    }
    unsigned char r[kRecordSize];
    while (ReadExactly(f, r, sizeof r)) {
        // Each record gets a new orbit, so nothing left by a refused record can reach the caller;
        // the refused orbit is freed as the loop turns.
        auto orbit = NewOrThrow<NGPSOrbit, NXOrbitLoader>(1);
        if (ConvertRecord(r, lastWeek_, *orbit)) {
            // Only an accepted record moves the reference week, which then helps to resolve a
            // ten-bit week in the next one.
            lastWeek_ = orbit->referenceTime.Week();
            return orbit.release();
        }
    }
    return nullptr;
}

bool NKelvaneGPSOrbitLoader::ConvertRecord(const unsigned char* r, int referenceWeek, NGPSOrbit& o)
{
    const int prn = r[0];
    int week = GetLE<uint16_t>(r + 2);
    const double iodcValue = GetLE<double>(r + 24);
    const int iode = r[64];
    const double sqrtA = GetLE<double>(r + 120);
    const double toe = GetLE<double>(r + 128), toc = GetLE<double>(r + 32);
    // Only GPS numbers: 33-61 are other systems' satellites.
    if (prn < 1 || prn > 32 || week > kMaxWeek)
        return false;
    // Written as a negated range so that NaN is refused as well; it also keeps the cast to int
    // below within range.
    if (!(iodcValue >= 0.0 && iodcValue < 1024.0))
        return false;
    const int iodc = static_cast<int>(iodcValue);
    // IODE must equal the low eight bits of IODC: an IODC of 345 (0x159) needs an IODE of 89
    // (0x59).
    if (iode != (iodc & 0xFF))
        return false;
    NGPSEphemeris e;
    e.IODE = iode;
    e.IODC = iodc;
    e.TGD = GetLE<double>(r + 16);
    e.Crs = GetLE<double>(r + 72);
    e.deltaN = GetLE<double>(r + 80);
    e.M0 = GetLE<double>(r + 88);
    e.Cuc = GetLE<double>(r + 96);
    e.e = GetLE<double>(r + 104);
    e.Cus = GetLE<double>(r + 112);
    e.Cic = GetLE<double>(r + 136);
    e.Omega0 = GetLE<double>(r + 144);
    e.Cis = GetLE<double>(r + 152);
    e.i0 = GetLE<double>(r + 160);
    e.Crc = GetLE<double>(r + 168);
    e.omega = GetLE<double>(r + 176);
    // The record ends two bytes into OmegaDot (its sign and exponent lie
    // beyond it) and before IDOT and the health word: the record holds none
    // of the three, so OmegaDot and IDOT are 0 and the satellite healthy.
    e.OmegaDot = 0.0;
    e.IDOT = 0.0;
    e.health = 0;
    const double af2 = GetLE<double>(r + 40), af1 = GetLE<double>(r + 48), af0 = GetLE<double>(r + 56);
    // Week 0 stands in here because the record's week was bounded above and may still be a ten-bit
    // one; only the seconds are being tested.
    if (!(sqrtA > 0.0) || !validTime(0, toe) || !validTime(0, toc) ||
        !finite({sqrtA, e.TGD, e.Crs, e.deltaN, e.M0, e.Cuc, e.e, e.Cus, e.Cic, e.Omega0, e.Cis,
                 e.i0, e.Crc, e.omega, af0, af1, af2}))
        return false;
    // The one resolved week serves both the reference time and the clock time below.
    if (gpsweek::IsTenBit(week))
        week = gpsweek::Resolve(week, referenceWeek, nTime::Now().GetGPSWeek());
    // The record stores the square root of the semi-major axis. A root of 5153.6 gives A of about
    // 26559593 m and a mean motion near 1.4586e-4 rad/s before deltaN is added.
    e.A = sqrtA * sqrtA;
    e.n = std::sqrt(NGPSOrbit::kGM / (e.A * e.A * e.A)) + e.deltaN;
    o.satellite = prn;
    o.referenceTime = NGPSTime(week, toe);
    o.clockTime = NGPSTime(week, toc);
    o.a0 = af0;
    o.a1 = af1;
    o.a2 = af2;
    o.AssignEphemeris(e);
    // The record holds no validity interval, so it is set from two hours before the reference time
    // to four hours after: a toe of 7200 is valid from 0 to 21600.
    o.validity.begin = o.referenceTime + -7200.0;
    o.validity.end = o.referenceTime + 14400.0;
    return true;
}

NKelvaneGLOOrbitLoader::NKelvaneGLOOrbitLoader(const NString& name)
{
    unsigned char header[128];
    file_ = OpenNativeOrbitFile(name, 33, header);
    // Both blocks are read whatever the header's revision. A refused UTC block still moves the
    // stream on to the GLONASS time block.
    if (readUtcBlock(file_.get(), gpsUtc))
        hasGpsUtc = 1;
    unsigned char b[40];
    if (!ReadExactly(file_.get(), b, sizeof b))
        return;
    const int week = GetLE<int32_t>(b + 8);
    const double seconds = GetLE<double>(b + 16);
    const double tauC = GetLE<double>(b + 28);
    // A tauC of zero is taken as an empty block, even when its time is valid.
    if (tauC != 0.0 && std::isfinite(tauC) && validTime(week, seconds)) {
        gloUtc.referenceTime = NGPSTime(week, seconds);
        gloUtc.tauC = tauC;
        gloUtc.leapSeconds = GetLE<int32_t>(b + 36);
        hasGloUtc = 1;
    }
}

NGLOOrbit* NKelvaneGLOOrbitLoader::GetGLOOrbit(int mode)
{
    std::FILE* f = file_.get();
    // Record one starts at 224: the 128-byte header, the 56-byte UTC block and the 40-byte time
    // block.
    if (mode == kReadFirst && std::fseek(f, kFirstRecord, SEEK_SET) != 0)
        return nullptr;
    unsigned char r[kRecordSize];
    while (ReadExactly(f, r, sizeof r)) {
        auto orbit = NewOrThrow<NGLOOrbit, NXOrbitLoader>(1);
        if (ConvertRecord(r, *orbit))
            return orbit.release();
    }
    return nullptr;
}

bool NKelvaneGLOOrbitLoader::ConvertRecord(const unsigned char* r, NGLOOrbit& o)
{
    // The record is the orbit object as it lay in memory: each field is
    // taken at its offset and checked, never copied whole.
    auto time = [&](int at, NGPSTime& t) {
        // A stored time is a 32-bit week with its seconds eight bytes further on; the target is
        // written only once both are valid.
        const int week = GetLE<int32_t>(r + at);
        const double seconds = GetLE<double>(r + at + 8);
        if (!validTime(week, seconds))
            return false;
        t = NGPSTime(week, seconds);
        return true;
    };
    const int satellite = GetLE<int32_t>(r + 4);
    if (!NSatMeas::IsGlonass(satellite))
        return false;
    // A later failure can leave earlier times already set in the orbit, so after false its
    // contents must not be used.
    if (!time(16, o.referenceTime) || !time(40, o.clockTime) || !time(68, o.validity.begin) ||
        !time(92, o.validity.end))
        return false;
    const unsigned char* g = r + 144;
    NGLOEphemeris e;
    // The channel is signed: a byte of 0xF9 is channel -7.
    e.channel = static_cast<int8_t>(g[0]);
    e.health = g[1];
    e.age = GetLE<int32_t>(g + 4);
    e.frameTime = GetLE<int32_t>(g + 8);
    // The order of this table is the file's order of nine consecutive doubles: x is at record
    // offset 160, vx at 184 and ax at 208.
    double* values[] = {&e.x, &e.y, &e.z, &e.vx, &e.vy, &e.vz, &e.ax, &e.ay, &e.az};
    for (int k = 0; k < 9; ++k) {
        *values[k] = GetLE<double>(g + 16 + 8 * k);
        if (!std::isfinite(*values[k]))
            return false;
    }
    o.a0 = GetLE<double>(r + 116);
    o.a1 = GetLE<double>(r + 124);
    o.a2 = GetLE<double>(r + 132);
    if (!finite({o.a0, o.a1, o.a2}))
        return false;
    o.satellite = satellite;
    // The integration state the record also holds is a cache of the
    // orbit's own; it starts again from the ephemeris.
    o.AssignEphemeris(e);
    return true;
}

}  // namespace kestrova
