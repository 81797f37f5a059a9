/*
 * Turns raw navigation subframes into scaled orbit and clock values with full dates. The orbit is
 * decoded first, because its dated toe places toc in the right week; LoadSubframes stores both
 * only when both succeed. Bit offsets run through all three subframes, 240 bits each, so toe at
 * 456 is word 10 of subframe 2.
 */
#include "classlib/log/obsnav/nephem.h"

#include <cmath>

#include "classlib/base/geoconst.h"
#include "classlib/log/nbits.h"
#include "classlib/log/ntime.h"

namespace {
constexpr double kPiScale43 = 3.571577341960846e-13;  // pi x 2^-43
constexpr double kPiScale31 = 1.462918079267163e-9;   // pi x 2^-31
constexpr double kGM = geoconst::kGpsGM;

double u(const unsigned char* d, unsigned offset, int width) { return nGetBitsMsb(d, offset, width); }
double s(const unsigned char* d, unsigned offset, int width)
{
    return nGetSignedBitsMsb(d, offset, width);
}
}  // namespace

double nUraVariance(unsigned n)
{
    // Indexes 1, 3, 5 and 15 have fixed values; the rest follow a power of two: 2 gives 4 m and so
    // 16 m^2, 7 gives 32 m and 1024 m^2.
    double a;
    switch (n) {
    case 1: a = 2.8; break;
    case 3: a = 5.7; break;
    case 5: a = 11.3; break;
    case 15: a = 31.607; break;
    default: a = n <= 6 ? std::pow(2.0, 1.0 + n / 2.0) : std::pow(2.0, double(n) - 2.0);
    }
    return a * a;
}

int nKepler::Decode(const unsigned char* d)
{
    const int w = static_cast<int>(u(d, 48, 10));
    // The count in the handover word is that of the next subframe, in units of 6 s, so one is
    // taken off.
    transmissionTime = (static_cast<int>(u(d, 24, 17)) - 1) * 6;
    accuracyVariance = nUraVariance(static_cast<unsigned>(u(d, 60, 4)));
    health = static_cast<uint16_t>(u(d, 64, 6));
    codesOnL2 = static_cast<int>(u(d, 58, 2));
    l2PDataFlag = static_cast<int>(u(d, 72, 1));
    iode2 = static_cast<uint8_t>(u(d, 288, 8));
    crs = s(d, 296, 16) * std::ldexp(1.0, -5);
    deltaN = s(d, 312, 16) * kPiScale43;
    m0 = s(d, 328, 32) * kPiScale31;
    cuc = s(d, 360, 16) * std::ldexp(1.0, -29);
    eccentricity = u(d, 376, 32) * std::ldexp(1.0, -33);
    cus = s(d, 408, 16) * std::ldexp(1.0, -29);
    const double sqrtA = u(d, 424, 32) * std::ldexp(1.0, -19);
    a = sqrtA * sqrtA;
    toe = u(d, 456, 16) * 16.0;
    cic = s(d, 528, 16) * std::ldexp(1.0, -29);
    omega0 = s(d, 544, 32) * kPiScale31;
    cis = s(d, 576, 16) * std::ldexp(1.0, -29);
    i0 = s(d, 592, 32) * kPiScale31;
    crc = s(d, 624, 16) * std::ldexp(1.0, -5);
    omega = s(d, 640, 32) * kPiScale31;
    omegaDot = s(d, 672, 24) * kPiScale43;
    iode3 = static_cast<uint8_t>(u(d, 696, 8));
    idot = s(d, 704, 14) * kPiScale43;
    meanMotion = a == 0.0 ? deltaN : deltaN + std::sqrt(kGM / (a * a * a));
    antiSpoof = static_cast<int>(u(d, 42, 1));
    fitInterval = static_cast<uint16_t>(u(d, 472, 1));

    try {
        nTime t = nResolveWeek(w, transmissionTime, referenceTime, weekReference_);
        // The week was resolved for the transmission time, but toe may lie across the week's end:
        // sent at 597600 s for toe 0, the time must move on a week before SetSecondsOfWeek, which
        // keeps the week, puts toe in.
        if (transmissionTime - toe > 302399)
            t.AddSeconds(604800.0);
        else if (toe - transmissionTime > 302399)
            t.SubtractSeconds(604800.0);
        t.SetSecondsOfWeek(toe);
        referenceTime = t;
    } catch (const nTimeSetExcept&) {
        return 0;
    }
    week = static_cast<uint16_t>(referenceTime.GetGPSWeekMod1024());
    return 1;
}

nTime nClockTimeNear(const nTime& toeTime, double toc)
{
    const double toe = toeTime.GetGPSSecondsOfWeek();
    int week = toeTime.GetGPSWeek();
    // With toe at 0 s and toc at 597600 s, toc belongs to the end of the week before.
    if (toc - toe > 302400.0)
        --week;
    else if (toe - toc > 302400.0)
        ++week;
    nTime t;
    t.SetGPSTime(week, toc);
    return t;
}

int nClock::Decode(const nTime& reference, const unsigned char* d)
{
    // Two high bits and eight low bits lie apart: 1 and 5 make 261.
    iodc = static_cast<int>(nGetBitsMsb(d, 70, 2) * 256 + nGetBitsMsb(d, 168, 8));
    tgd = s(d, 160, 8) * std::ldexp(1.0, -31);
    toc = u(d, 176, 16) * 16.0;
    af2 = s(d, 192, 8) * 2.77555756156289e-17;
    af1 = s(d, 200, 16) * 1.13686837721616e-13;
    af0 = s(d, 216, 22) * std::ldexp(1.0, -31);
    try {
        referenceTime = nClockTimeNear(reference, toc);
    } catch (const nTimeSetExcept&) {
        return 0;
    }
    return 1;
}

int NEphemData::LoadSubframes(nDataMsg& msg, int newPrn, const unsigned char* subframes)
{
    // Decoded into copies, so that refused subframes leave the last good
    // ephemeris whole.
    nKepler k = kepler;
    nClock c = clock;
    // The copy k still carries the time of the last good ephemeris, which Decode uses as the first
    // reference for the 10-bit week.
    if (k.Decode(subframes) && c.Decode(k.referenceTime, subframes)) {
        kepler = k;
        clock = c;
        referenceTime = kepler.referenceTime;
        prn = newPrn;
        return 1;
    }
    InvalidField(msg, 2, "prn", "value of %i", newPrn);
    return 0;
}
