#pragma once
// A precise orbit: one satellite's position (and clock) at one instant, as
// precise-orbit files give them. It does not propagate: every time gets the
// stored values.

#include <cstdint>

#include "classlib/gnss/norbit.h"

namespace kestrova {

class NPreciseOrbit : public NOrbit {
public:
    enum Flags : uint8_t { kPositionValid = 0x01, kVelocityValid = 0x02, kClockValid = 0x04 };

    // bias = a0, drift = a1.
    void ComputeClock(const NGPSTime& t, double& bias, double& drift) override;
    // The stored position and velocity, with a0 and a1 as fourth elements.
    void ComputePosVel(const NGPSTime& t, double position[4], double velocity[4]) override;

    // Sets the position, marks it valid, and makes t the reference time, the
    // clock time and both ends of the validity window. The clock is marked
    // valid too; a caller without a clock clears kClockValid (a0 stays 0).
    void SetEpochPosition(const NGPSTime& t, double x, double y, double z, double clock);

    double x = 0, y = 0, z = 0;     // m, earth-fixed
    double vx = 0, vy = 0, vz = 0;  // m/s
    uint8_t flags = 0;
};

}  // namespace kestrova
