#pragma once
// Orbits of single satellites: the NOrbit base and the two broadcast kinds,
// GPS (Kepler's orbit with the broadcast harmonic corrections) and GLONASS
// (numerical integration of the broadcast state vector in the PZ-90 model).

#include <cstdint>

#include "classlib/base/geoconst.h"
#include "classlib/gnss/ngpstime.h"

namespace kestrova {

class NOrbit {
public:
    virtual ~NOrbit() = default;
    virtual void ComputeClock(const NGPSTime& t, double& bias, double& drift);
    // X, Y, Z earth-fixed (m, m/s) in elements 0-2, clock bias/drift in 3.
    virtual void ComputePosVel(const NGPSTime& t, double position[4], double velocity[4]);
    virtual int GetKind() const { return 0; }
    // L1 and L2 carrier frequencies (Hz) through whichever output is given.
    virtual void GetFrequencies(double* l1, double* l2);

    int32_t satellite = 0;  // GPS PRN 1-32; GLONASS slot + 37
    NGPSTime referenceTime;
    NGPSTime clockTime;
    NGPSTimeWindow validity;
    double a0 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

// The GPS broadcast ephemeris as loaders fill it.
struct NGPSEphemeris {
    int32_t IODE = 0;
    int32_t IODC = 0;
    double M0 = 0;        // rad
    double n = 0;         // corrected mean motion, rad/s
    double deltaN = 0;    // the broadcast mean motion difference behind n, rad/s
    double e = 0;
    double A = 0;         // semi-major axis, m
    double omega = 0;     // argument of perigee, rad
    double i0 = 0;        // rad
    double IDOT = 0;      // rad/s
    double Omega0 = 0;    // rad
    double OmegaDot = 0;  // rad/s
    double Cuc = 0, Cus = 0;
    double Crc = 0, Crs = 0;
    double Cic = 0, Cis = 0;
    double TGD = 0;  // s
    int32_t fitInterval = 0;
    int32_t health = 0;             // as broadcast (6 bits)
    double accuracy = 0;            // nominal user range accuracy, m
    double transmissionTime = -1;   // s of week; below 0 when not known
    int32_t codesOnL2 = 0;          // as broadcast: 1 P code, 2 C/A code
    int32_t l2PDataFlag = 0;        // as broadcast: 1 = no navigation data on L2 P
};

class NGPSOrbit : public NOrbit {
public:
    static constexpr double kGM = geoconst::kGpsGM;
    static constexpr double kOmegaEarth = geoconst::kEarthRotationRate;
    static constexpr double kF = -4.442807633e-10;

    void AssignEphemeris(const NGPSEphemeris& eph);
    const NGPSEphemeris& Ephemeris() const { return eph_; }
    double RelativisticFactor() const { return relativistic_; }

    void ComputeClock(const NGPSTime& t, double& bias, double& drift) override;
    void ComputePosVel(const NGPSTime& t, double position[4], double velocity[4]) override;
    void GetFrequencies(double* l1, double* l2) override;

    // Eccentric anomaly (and true anomaly) of a mean anomaly; at most 10 steps.
    static void SolveKepler(double M, double e, double* E, double* nu);
    // Clock bias at dt from the clock time with eccentric anomaly E; drift too.
    double ClockPolynomial(double dt, double E, double* drift) const;

private:
    NGPSEphemeris eph_;
    double relativistic_ = 0.0;
};

// The GLONASS broadcast ephemeris as loaders fill it.
struct NGLOEphemeris {
    int8_t channel = 0;  // frequency channel k
    uint8_t health = 0;
    int32_t age = 0;     // E, days
    int32_t frameTime = 0;  // tk, seconds of the Moscow day
    double x = 0, y = 0, z = 0;        // m, PZ-90
    double vx = 0, vy = 0, vz = 0;     // m/s
    double ax = 0, ay = 0, az = 0;     // m/s2, lunisolar
};

class NGLOOrbit : public NOrbit {
public:
    static constexpr double kStep = 60.0;
    // Times further than this from the kept state get no position (NaN).
    static constexpr double kMaxSpan = 14 * 86400.0;

    void AssignEphemeris(const NGLOEphemeris& eph);
    const NGLOEphemeris& Ephemeris() const { return eph_; }

    void ComputeClock(const NGPSTime& t, double& bias, double& drift) override;
    // Continues from the state of the previous call, or restarts from the
    // ephemeris when that is nearer to t.
    void ComputePosVel(const NGPSTime& t, double position[4], double velocity[4]) override;
    void GetFrequencies(double* l1, double* l2) override;

    // One fourth-order Runge-Kutta step of length h of the kept state.
    void IntegrateStep(double h);
    // Derivative of (position, velocity) under the PZ-90 force model.
    void StateDerivative(const double y[6], double dy[6]) const;

    const NGPSTime& StateTime() const { return stateTime_; }
    int StepsTaken() const { return steps_; }

private:
    void RestartFromEphemeris();

    NGLOEphemeris eph_;
    NGPSTime stateTime_;
    double state_[6] = {};
    int steps_ = 0;
};

}  // namespace kestrova
