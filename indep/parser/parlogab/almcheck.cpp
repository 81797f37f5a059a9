/*
 * Checks decoded GPS almanac fields against physical limits. Some limits are fixed for all
 * callers, while those for health, af0, week and angles come from VAlmanacBounds and can be
 * switched off. The first value out of range ends the check.
 */
#include "indep/parser/parlogab/almcheck.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

bool boWithin(double value, double low, double high) {
    return value >= low && value <= high;
}

// An upper bound of 0.03 becomes about 0.030000103. The constant part gives a bound of 0 some
// tolerance as well.
bool boWithinTolerance(double value, double low, double high) {
    return boWithin(value, low - (std::fabs(low) * 1e-7 + 1e-7), high + (std::fabs(high) * 1e-7 + 1e-7));
}

bool boAlmanacInRange(const VGpsAlmanacFields& f, const VAlmanacBounds& b) {
    if (f.PRN < 1 || f.PRN > kHighestGpsFormPrn)
        return false;
    // NaN fails every comparison, so it would pass wherever a family skips a bound.
    for (double v : {f.e, f.toa, f.OmegaDot, f.Omega0, f.omega, f.M0, f.af0, f.af1, f.A, f.inclination})
        if (!std::isfinite(v))
            return false;
    if (!boWithinTolerance(f.e, 0, 0.03) || !boWithinTolerance(f.toa, 0, 602112))
        return false;
    // The almanac keeps a week in 16 signed bits; a larger one would wrap.
    if (b.checkWeek && !boWithin(f.week, 0, std::numeric_limits<int16_t>::max()))
        return false;
    if (!boWithin(f.OmegaDot, -3.141592753589793e-6, 3.141592753589793e-6))
        return false;
    if (b.checkAngles && (!boWithinTolerance(f.Omega0, -kPi, kPi) || !boWithinTolerance(f.omega, -kPi, kPi) ||
                          !boWithinTolerance(f.M0, -kPi, kPi)))
        return false;
    if (b.af0Max > 0 && !boWithin(f.af0, -b.af0Max, b.af0Max))
        return false;
    if (!boWithin(f.af1, -9.999949999999999e-9, 9.999949999999999e-9))
        return false;
    if (!boWithin(f.A, 6240.9999, 99999999.9901))
        return false;
    // From 36 to 72 degrees. This is the full inclination, so a decoder that reads an offset must
    // add 0.3 pi first.
    if (!boWithinTolerance(f.inclination, kPi / 5, 2 * kPi / 5))
        return false;
    if (b.healthMax >= 0 && !boWithin(f.health, 0, b.healthMax))
        return false;
    return true;
}

double dWrapPi(double angle) {
    if (!std::isfinite(angle))
        return angle;
    // Takes off the nearest number of whole turns: 4.0 becomes about -2.283. Infinities are
    // returned unchanged above, as the remainder would make them NaN.
    return std::remainder(angle, 2 * kPi);
}
