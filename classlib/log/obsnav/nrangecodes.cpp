/*
 * Turns packed range fields into metres and cycles; the phase unwrapping rests on the rounding
 * helper below.
 */
#include "classlib/log/obsnav/nrangecodes.h"

#include <cmath>

double nPsrStdFromCode(unsigned code)
{
    static const double kTable[16] = {0.050,        0.075,         0.1125, 0.16875,
                                      0.253125,     0.3796875,     0.56953125, 0.854296875,
                                      1.2814453125, 2.375,         4.75,   9.5,
                                      19.0,         38.0,          76.0,   152.0};
    return kTable[code & 15u];
}

double nRoundHalfAway(double x)
{
    return x > -0.5 ? std::trunc(x + 0.5) : std::trunc(x - 0.5);
}

double nUnwrapCarrierPhase(double pseudorange, double wavelength, double c)
{
    constexpr double kWrap = 8388608.0;  // 2^23 cycles
    // With c = -2559488 and pseudorange / wavelength = 120000000, the quotient is exactly 14, so
    // the result is -120000000.
    double n = nRoundHalfAway((pseudorange / wavelength + c) / kWrap);
    return c - n * kWrap;
}
