/*
 * Checks the GPS and GLONASS orbit classes against values that can be worked out by hand, using
 * made-up ephemerides. The two builder functions give each orbit test a fresh object, which
 * matters for GLONASS because its position call leaves an integrated state behind that steers the
 * next call.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "classlib/gnss/norbit.h"

namespace kestrova {
namespace {

TEST(SolveKepler, CircularAndNegative)
{
    double E, nu;
    NGPSOrbit::SolveKepler(1.0, 0.0, &E, &nu);
    EXPECT_DOUBLE_EQ(E, 1.0);
    NGPSOrbit::SolveKepler(-0.5, 0.0, &E, nullptr);
    // A negative mean anomaly is brought into one positive turn: -0.5 becomes about 5.783.
    EXPECT_DOUBLE_EQ(E, 2 * std::numbers::pi - 0.5);
    // Kepler's equation holds after the iteration.
    NGPSOrbit::SolveKepler(2.0, 0.01, &E, &nu);
    EXPECT_NEAR(E - 0.01 * std::sin(E), 2.0, 1e-12);
    // A hard case stops after ten estimates without error.
    NGPSOrbit::SolveKepler(0.01, 0.99, &E, nullptr);
    EXPECT_TRUE(std::isfinite(E));
}

// The eccentricity is 0.01 and M0 is 0, so the satellite is at perigee at the reference time; all
// harmonic corrections stay zero.
NGPSOrbit circularOrbit()
{
    NGPSOrbit o;
    o.satellite = 5;
    o.referenceTime = NGPSTime(1590, 432000.0);
    o.clockTime = o.referenceTime;
    o.a0 = 1e-4;
    o.a1 = 1e-11;
    NGPSEphemeris e;
    e.A = 26559700.0;
    e.n = std::sqrt(NGPSOrbit::kGM / (e.A * e.A * e.A));
    e.e = 0.01;
    e.i0 = 0.96;
    o.AssignEphemeris(e);
    return o;
}

TEST(GpsOrbit, RadiusClockAndVelocity)
{
    NGPSOrbit o = circularOrbit();
    EXPECT_DOUBLE_EQ(o.RelativisticFactor(), NGPSOrbit::kF * 0.01 * std::sqrt(26559700.0));
    double p[4], v[4];
    o.ComputePosVel(o.referenceTime, p, v);
    EXPECT_NEAR(std::hypot(p[0], p[1], p[2]), 26559700.0 * 0.99, 1e-3);  // perigee at M0 = 0
    EXPECT_DOUBLE_EQ(p[3], 1e-4);  // sin E = 0 at perigee
    // Velocity agrees with the numerical derivative of the position.
    double p1[4], p2[4], vv[4];
    // The two positions are 1 s apart, so their difference is already in metres per second.
    o.ComputePosVel(o.referenceTime + 0.5, p1, vv);
    o.ComputePosVel(o.referenceTime + -0.5, p2, vv);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(v[k], p1[k] - p2[k], 1e-3);
    double bias, drift;
    o.ComputeClock(o.referenceTime + 100.0, bias, drift);
    EXPECT_DOUBLE_EQ(drift, 1e-11);
    double l1, l2;
    o.GetFrequencies(&l1, nullptr);
    o.GetFrequencies(nullptr, &l2);
    EXPECT_EQ(l1, 1575.42e6);
    EXPECT_EQ(l2, 1227.60e6);
}

NGLOOrbit gloOrbit()
{
    NGLOOrbit o;
    o.satellite = 38;
    o.referenceTime = NGPSTime(1525, 259215.0);
    o.clockTime = o.referenceTime;
    o.a0 = -1e-5;
    o.a1 = 1e-12;
    NGLOEphemeris e;
    e.channel = -7;
    e.x = 1.0e7;
    e.y = -2.0e7;
    e.z = 1.0e7;
    e.vx = 1000.0;
    e.vy = 500.0;
    e.vz = -2500.0;
    o.AssignEphemeris(e);
    return o;
}

TEST(GlonassOrbit, StepPlan)
{
    NGLOOrbit o = gloOrbit();
    double p[4], v[4];
    // StepsTaken counts the latest call only. Each call starts from the kept state or the
    // ephemeris, whichever is nearer: for +10 after +600 that is 10 s against 590 s.
    o.ComputePosVel(o.referenceTime + 150.0, p, v);
    EXPECT_EQ(o.StepsTaken(), 3);  // 60, 60, 30
    o.ComputePosVel(o.referenceTime + 210.0, p, v);
    EXPECT_EQ(o.StepsTaken(), 1);  // continues from +150
    o.ComputePosVel(o.referenceTime + -30.0, p, v);
    EXPECT_EQ(o.StepsTaken(), 1);  // restarted: one step of -30
    o.ComputePosVel(o.referenceTime + 600.0, p, v);
    o.ComputePosVel(o.referenceTime + 10.0, p, v);
    EXPECT_EQ(o.StepsTaken(), 1);  // nearer the ephemeris than the state
    EXPECT_DOUBLE_EQ(p[3], -1e-5 + 1e-12 * 10.0);
    EXPECT_DOUBLE_EQ(v[3], 1e-12);
}

TEST(GlonassOrbit, SameAnswerAlongAnyPath)
{
    NGLOOrbit direct = gloOrbit(), stepped = gloOrbit();
    double a[4], b[4], v[4];
    // One call of fifteen 60 s steps against fifteen calls of one step: both pass through the same
    // grid points.
    direct.ComputePosVel(direct.referenceTime + 900.0, a, v);
    for (double t = 60.0; t <= 900.0; t += 60.0)
        stepped.ComputePosVel(stepped.referenceTime + t, b, v);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(a[k], b[k], 1e-6);
}

TEST(GlonassOrbit, FarTimesGetNoPosition)
{
    NGLOOrbit o = gloOrbit();
    double p[4], v[4];
    // 30 days exceeds the 14-day limit, so the call gives NaN without taking the 43200 steps.
    o.ComputePosVel(o.referenceTime + 30 * 86400.0, p, v);
    EXPECT_TRUE(std::isnan(p[0]));
    EXPECT_EQ(o.StepsTaken(), 0);
}

TEST(GlonassOrbit, Frequencies)
{
    NGLOOrbit o = gloOrbit();
    double l1, l2;
    o.GetFrequencies(&l1, &l2);
    // Channel -7: 1602 - 7 x 0.5625 = 1598.0625 MHz on L1, and 1246 - 7 x 0.4375 = 1242.9375 MHz
    // on L2.
    EXPECT_DOUBLE_EQ(l1, 1598.0625e6);
    EXPECT_DOUBLE_EQ(l2, 1242.9375e6);
}

}  // namespace
}  // namespace kestrova
