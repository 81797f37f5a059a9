/*
 * Hands out one stored fix for any requested time: SetEpochPosition stamps one instant on every
 * time field, and both compute methods copy the stored fields without looking at their time
 * argument.
 */
#include "classlib/gnss/npreciseorbit.h"

namespace kestrova {

void NPreciseOrbit::ComputeClock(const NGPSTime&, double& bias, double& drift)
{
    bias = a0;
    drift = a1;
}

void NPreciseOrbit::ComputePosVel(const NGPSTime&, double position[4], double velocity[4])
{
    position[0] = x;
    position[1] = y;
    position[2] = z;
    position[3] = a0;
    velocity[0] = vx;
    velocity[1] = vy;
    velocity[2] = vz;
    velocity[3] = a1;
}

void NPreciseOrbit::SetEpochPosition(const NGPSTime& t, double px, double py, double pz,
                                     double clock)
{
    referenceTime = t;
    clockTime = t;
    validity.begin = t;
    validity.end = t;
    x = px;
    y = py;
    z = pz;
    // Flags are only added here, so kVelocityValid and the velocity fields keep what they held.
    flags |= kPositionValid | kClockValid;
    a0 = clock;
    a1 = a2 = 0;
}

}  // namespace kestrova
