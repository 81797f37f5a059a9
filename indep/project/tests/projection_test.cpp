// Projections made from definitions: the formula table, automatic UTM zones,
// local grids, the engine's codes, and the guard on every iteration.

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "indep/project/fpguard.h"
#include "indep/project/prjgctp.h"
#include "indep/project/projassert.h"
#include "indep/project/projerr.h"
#include "indep/project/tests/projtest_util.h"

using projtest::codeOf;
using projtest::kDeg;
using projtest::makeDatum;
using projtest::makeDefinition;
using projtest::makeProjection;

namespace {

// Checks projections both through the objects made from definitions and through the formula
// functions beneath them. FindProjectionFormula yields a type's init, forward and inverse
// functions; init allocates a record that the other two read, and a non-zero return is a formula
// error, which the projection object turns into an exception with an engine code. Two kinds of
// state are shared between tests: the automatic UTM zone, which lasts as long as such projections
// live, and the processor's floating-point fault flags. The later tests require hostile input to
// end in a finite result or an error.
constexpr double kA = 6378137.0, kB = 6356752.31414;

TEST(FormulaTable, RowsByTypeAndTypesWithoutFormulas) {
    ProjectionFormulaRow row;
    // These types have no row; asking for a projection of type 2 or 54 yields null rather than an
    // exception.
    for (int16_t t : {2, 54, 100, 0}) EXPECT_FALSE(FindProjectionFormula(t, &row)) << t;
    ASSERT_TRUE(FindProjectionFormula(57, &row));
    // Comparing the function pointers catches a row attached to the wrong type number.
    EXPECT_EQ(row.forward, &SwisslvForward);
    ASSERT_TRUE(FindProjectionFormula(58, &row));
    EXPECT_EQ(row.forward, &KrovakForward);
    ASSERT_TRUE(FindProjectionFormula(59, &row));
    EXPECT_EQ(row.forward, &HeovForward);
    for (int16_t t : {2, 54}) EXPECT_EQ(makeProjection(t, {}, kA, kB), nullptr);
}

TEST(UtmZones, BoundariesFallIntoTheLowerZone) {
    struct Case {
        double lon;
        bool south;
        int zone;
    } cases[] = {{0.0, false, 30},  {6 * 0.017453292519943295, false, 32}, {M_PI, false, 60}, {-M_PI, false, 1},
                 {0.2, false, 32},  {0.2, true, -32},                       {-1.5, false, 16}};
    // Zones are six degrees wide from -180: 0.2 rad is 11.46 degrees, and 191.46 / 6 = 31.9 gives
    // zone 32; the southern hemisphere makes it negative. Zero goes to 30, and -pi and pi stay at
    // 1 and 60, as there is no zone 0 or 61. The product for six degrees is expected in 32, so the
    // table fixes results for these exact doubles.
    for (const auto& c : cases) EXPECT_EQ(utmZoneOf(c.lon, c.south), c.zone) << c.lon;
}

TEST(UtmZones, GivenZonesOutsideTheRangeFailInitialisation) {
    for (double zone : {0.0, 61.0, -61.0})
        EXPECT_EQ(codeOf([&] { makeProjection(53, {0, 0, 0, 0, 0, 0, zone, 0.9996}, kA, kB); }), 2) << zone;
    // The fraction is cut off, not rounded: -34 would have its central meridian at 21 degrees, and
    // 15 degrees would not land on 500000.
    auto p = makeProjection(53, {0, 0, 0, 0, 0, 0, -33.7, 0.9996}, kA, kB);
    VCoordinate c(15 * kDeg, -0.5, 0);
    p->Forward(&c, nullptr, nullptr);
    EXPECT_NEAR(c.x, 500000.0, 1e-6);  // zone -33: central meridian 15°, false northing 1e7
    // The point lies about 3.2e6 m south of the equator, so a positive northing this large shows
    // that 1e7 was added.
    EXPECT_GT(c.y, 4e6);
}

TEST(UtmAuto, FirstPointChoosesTheZoneAllLiveProjectionsShare) {
    // The zone is shared by the whole process, so no automatic UTM projection from an earlier test
    // may still be alive here.
    ASSERT_EQ(VProjectionUTMAuto::CurrentZone(), 0);
    const double params[14] = {0, 0, 0, 0, 0, 0, 0, 0.9996};
    {
        auto first = makeProjection(1, params, kA, kB);
        auto second = makeProjection(1, params, kA, kB);
        VCoordinate inv(500000, 0, 0);
        // Before a forward call there is no longitude to choose a zone from, so an inverse cannot
        // be worked out.
        EXPECT_EQ(codeOf([&] { second->Inverse(&inv); }), 3);
        VCoordinate a(0.2, 0.8, 0);
        first->Forward(&a, nullptr, nullptr);
        EXPECT_EQ(VProjectionUTMAuto::CurrentZone(), 32);
        // On its own this longitude would choose zone 16, but the zone fixed by the first
        // projection holds for the second as well.
        VCoordinate b(-1.5, 0.8, 0);
        second->Forward(&b, nullptr, nullptr);
        EXPECT_EQ(second->GetDefinition().params[6], 32.0);
    }
    // Both projections ended with the block, which releases the zone; the next one is free to
    // choose 16.
    EXPECT_EQ(VProjectionUTMAuto::CurrentZone(), 0);
    auto third = makeProjection(1, params, kA, kB);
    VCoordinate c(-1.5, 0.8, 0);
    third->Forward(&c, nullptr, nullptr);
    EXPECT_EQ(VProjectionUTMAuto::CurrentZone(), 16);
}

TEST(LocalGridProjection, ShiftAndRotationAroundTheBase) {
    VProjectionDef base = makeDefinition(kProjTypeGeographic, {});
    base.id = 7;
    // Parameters 1 to 3 are the shifts in x, y and z, and parameter 4 is the rotation. The
    // geographic base passes coordinates through, so (1, 2, 3) shows the shift alone: (101, -48,
    // 5).
    VProjectionDef grid = makeDefinition(kProjTypeLocalGrid, {0, 100, -50, 2, 0});
    grid.AttachBaseDefinition(new VProjectionDef(base), true);
    std::unique_ptr<VProjection> shifted(grid.CreateProjection(makeDatum(kA, kB), true));
    VCoordinate c(1, 2, 3);
    shifted->Forward(&c, nullptr, nullptr);
    EXPECT_EQ(c, VCoordinate(101, -48, 5));
    shifted->Inverse(&c);
    EXPECT_EQ(c, VCoordinate(1, 2, 3));

    grid.params[1] = grid.params[2] = grid.params[3] = 0;
    // A quarter turn takes (1, 0) to (0, -1), so a positive angle turns the point clockwise.
    grid.params[4] = M_PI / 2;
    std::unique_ptr<VProjection> rotated(grid.CreateProjection(makeDatum(kA, kB), true));
    VCoordinate r(1, 0, 0);
    rotated->Forward(&r, nullptr, nullptr);
    EXPECT_NEAR(r.x, 0, 1e-15);
    EXPECT_NEAR(r.y, -1, 1e-15);

    // A local grid is defined only on top of a base, so creating one without it is refused.
    VProjectionDef orphan = makeDefinition(kProjTypeLocalGrid, {});
    EXPECT_EQ(codeOf([&] { std::unique_ptr<VProjection>(orphan.CreateProjection(makeDatum(kA, kB), true)); }), 13);
}

TEST(FormulaErrors, FormulaFailuresBecomeCodeFive) {
    // Errors found while setting up give code 2; those for a single point give code 5, and the
    // point keeps its coordinates.
    EXPECT_EQ(codeOf([&] { makeProjection(4, {0, 0, 0, 0, 30 * kDeg, -30 * kDeg}, kA, kB); }), 2);
    auto mercator = makeProjection(5, {}, kA, kB);
    VCoordinate pole(0, M_PI / 2, 0);
    EXPECT_EQ(codeOf([&] { mercator->Forward(&pole, nullptr, nullptr); }), 5);
    EXPECT_EQ(pole, VCoordinate(0, M_PI / 2, 0));
    auto stereo = makeProjection(10, {0, 0.5}, kA, kB);
    VCoordinate antipode(M_PI, -0.5, 0);
    EXPECT_EQ(codeOf([&] { stereo->Forward(&antipode, nullptr, nullptr); }), 5);
    // The centre latitude is zero, and the azimuth form cannot be set up on the equator.
    EXPECT_EQ(codeOf([&] { makeProjection(51, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.3}, kA, kB); }), 2);
}

// The formulas' own error numbers, called directly as the projection does.
TEST(FormulaErrors, ErrorNumbersOfTheFormulas) {
    const double d = kDeg;
    struct Case {
        const char* what;
        ProjInitFn init;
        ProjForwardFn forward;  // null: the init's result is the error
        ProjInverseFn inverse;
        double a, b;
        double params[14];
        double u, v;  // lon, lat for a forward; x, y for an inverse
        int expected;
    };
    // The inverse rows lie just outside each map's reach: the azimuthal equal-area disc ends at
    // 2R, hence 2.1, and the equidistant one at pi R, hence 3.2. The y of -1e154 has a square of
    // 1e308, still within the range of a double.
    const Case cases[] = {
        {"Lambert opposite parallels", LccInit, nullptr, nullptr, kA, kB, {0, 0, 0, 0, 30 * d, -30 * d}, 0, 0, 41},
        {"Lambert wrong pole", LccInit, LccForward, nullptr, kA, kB, {0, 0, 0, 0, 30 * d, 60 * d}, 0, -M_PI / 2, 44},
        {"Lambert one parallel wrong pole", Lcc1Init, Lcc1Forward, nullptr, kA, kB, {0, 45 * d, 0, 0, 0, 0, 0, 1}, 0,
         -M_PI / 2, 44},
        {"Mercator pole", MercatorInit, MercatorForward, nullptr, kA, kB, {}, 0, M_PI / 2, 53},
        {"UTM zone 61", UtmInit, nullptr, nullptr, kA, kB, {0, 0, 0, 0, 0, 0, 61, 0.9996}, 0, 0, 11},
        {"TM sphere at 90 degrees", TmInit, TmForward, nullptr, kA, kA, {0, 0, 0, 0, 0, 0, 0, 1}, M_PI / 2, 0, 93},
        {"Stereographic antipode", StereoInit, StereoForward, nullptr, kA, kB, {0, 0}, M_PI, 0, 103},
        {"Lambert azimuthal antipode", LamazInit, LamazForward, nullptr, kA, kB, {0, 0}, M_PI, 0, 113},
        {"Lambert azimuthal beyond 2R", LamazInit, nullptr, LamazInverse, kA, kB, {0, 0}, 2.1 * kA, 0, 115},
        {"Equidistant antipode", AzmeqdInit, AzmeqdForward, nullptr, kA, kB, {0, 0}, M_PI, 0, 123},
        {"Equidistant beyond pi R", AzmeqdInit, nullptr, AzmeqdInverse, kA, kB, {0, 0}, 3.2 * kA, 0, 125},
        {"Equidistant conic beyond a pole", Equidc1Init, nullptr, EquidcInverse, kA, kB, {0, 0, 0, 0, 30 * d}, 0,
         -3.0e7, 3},
        {"Equidistant conic far beyond", Equidc1Init, nullptr, EquidcInverse, kA, kB, {0, 0, 0, 0, 30 * d}, 0,
         -1.0e154, 3},
        {"Hotine azimuth on the equator", HomBInit, nullptr, nullptr, kA, kB,
         {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5}, 0, 0, 201},
        {"Hotine points of equal latitude", HomAInit, nullptr, nullptr, kA, kB,
         {0, 45 * d, 0, 0, 0, 0, 0, 1, 0, 40 * d, 0.2, 40 * d}, 0, 0, 202},
    };
    for (const Case& c : cases) {
        double params[14];
        std::copy(std::begin(c.params), std::end(c.params), params);
        void* record = nullptr;
        const int init = c.init(c.a, c.b, params, &record);
        int result = init;
        // A failing init supplies the result itself. A row with neither a forward nor an inverse
        // must therefore fail in init, as there is nothing to call afterwards.
        if (init == 0) {
            double x = 0, y = 0;
            result = c.forward ? c.forward(c.u, c.v, &x, &y, nullptr, nullptr, record)
                               : c.inverse(c.u, c.v, &x, &y, record);
        }
        // Records come from the C allocator and belong to the caller; freeing null is allowed,
        // which covers an init that failed before allocating.
        std::free(record);
        EXPECT_EQ(result, c.expected) << c.what;
    }
}

TEST(OptionalOutputs, OnlyBothPointersAreFilled) {
    auto tm = makeProjection(9, {0, 0, 0, 0, 0, 0, 0, 0.9996}, kA, kB);
    double convergence = 42, scale = 42;
    VCoordinate c(0.02, 0.7, 0);
    tm->Forward(&c, &convergence, nullptr);
    // The convergence keeps its 42 because the scale pointer is null; the two are filled together
    // or not at all.
    EXPECT_EQ(convergence, 42);
    c = VCoordinate(0.02, 0.7, 0);
    tm->Forward(&c, &convergence, &scale);
    // Near the central meridian the convergence is about dlon * sin(lat), here 0.0129. The scale
    // is about k0(1 + dlon² cos²(lat) / 2), with 0.02² / 2 = 0.0002 and cos²(0.7) = 0.585.
    EXPECT_NEAR(convergence, 0.02 * std::sin(0.7), 1e-4);
    EXPECT_NEAR(scale, 0.9996 * (1 + 0.0002 * 0.585), 1e-4);
}

// Every formula, forward and inverse, over a grid that includes the poles,
// the antimeridian and points far outside any grid's area: each call ends
// with a result or with a VXProjection.
TEST(IterationGuards, EveryFormulaEndsOnAHostileGrid) {
    const double d = kDeg;
    struct Row {
        int16_t type;
        double params[14];
    };
    const std::vector<Row> rows = {
        {9, {-75 * d, 10 * d, 500000, 0, 0, 0, 0, 0.9996}},
        {53, {0, 0, 0, 0, 0, 0, 33, 0.9996}},
        {5, {0, 20 * d}},
        {7, {-96 * d, 30 * d}},
        {4, {-96 * d, 23 * d, 0, 0, 33 * d, 45 * d}},
        {61, {3 * d, 46.5 * d, 0, 0, 0, 0, 0, 0.9999}},
        {8, {-96 * d, 23 * d, 0, 0, 40 * d}},
        {6, {-45 * d, 70 * d}},
        {6, {0, -90 * d, 0, 0, 0, 0, 0, 0.994}},
        {10, {10 * d, 45 * d}},
        {11, {10 * d, 52 * d}},
        {12, {-100 * d, 40 * d}},
        {20, {0, 45 * d, 0, 0, 0, 0, 0, 0.9996, -90 * d, 40 * d, -80 * d, 50 * d}},
        {51, {115 * d, 4 * d, 0, 0, 53 * d, 0, 0, 0.99984, 0, 0, 0, 0, 53.3 * d}},
        {23, {}},
        {kProjTypeGeographic, {}},
        {55, {5.4 * d, 52.2 * d, 155000, 463000, 0, 0, 0, 0.9999079}},
        {56, {-41 * d, 173 * d, 2510000, 6023150}},
        {57, {7.44 * d, 46.95 * d, 600000, 200000, 0, 0, 0, 1}},
        {58, {24.83 * d, 49.5 * d, 0, 0, 78.5 * d, 0, 0, 0.9999, 0, 0, 0, 0, 30.29 * d}},
        {59, {19.05 * d, 0, 650000, 200000, 0, 0, 0, 0.99993}},
    };
    const std::vector<double> lons = {-M_PI, -3.0, -1.0, 0.0, 1.0, 3.0, M_PI, 7.0, std::nan("")};
    const std::vector<double> lats = {-M_PI / 2, -1.2, -0.3, 0.0, 0.3, 1.2, M_PI / 2, std::nan("")};
    const std::vector<double> grid = {-4e7, -1e6, -1.0, 0.0, 1.0, 1e6, 4e7, std::nan("")};
    for (const Row& row : rows) {
        auto projection = makeProjection(row.type, row.params, kA, kB);
        ASSERT_NE(projection, nullptr) << row.type;
        int succeeded = 0, refused = 0;
        for (double lon : lons)
            for (double lat : lats) {
                VCoordinate c(lon, lat, 0);
                if (codeOf([&] { projection->Forward(&c, nullptr, nullptr); }) == 0) {
                    // A call that reports success must give finite numbers, so an infinity or NaN
                    // cannot pass as a result.
                    EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y)) << row.type;
                    ++succeeded;
                } else {
                    ++refused;
                }
            }
        for (double x : grid)
            for (double y : grid) {
                // The offsets are added to the false easting and northing, so the grid surrounds
                // the projection's own origin.
                VCoordinate c(row.params[2] + x, row.params[3] + y, 0);
                if (codeOf([&] { projection->Inverse(&c); }) == 0) {
                    EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y)) << row.type;
                    ++succeeded;
                } else {
                    ++refused;
                }
            }
        // Refusing everything would also end every call, so some points must succeed.
        EXPECT_GT(succeeded, 0) << row.type;
        EXPECT_GT(refused, 0) << row.type;  // at least the NaN points
    }
}

// Leaves a fault flag set the way an earlier computation in the program does.
void leaveFaultFlag(int which) {
    // Volatile keeps the compiler from working out the division or product in advance, which would
    // set no flag at run time. A value of 0 matches no branch and leaves the flags alone.
    volatile double zero = 0.0, big = 1e308;
    double r = 0.0;
    if (which == FE_INVALID) r = zero / zero;
    if (which == FE_DIVBYZERO) r = 1.0 / zero;
    if (which == FE_OVERFLOW) r = big * big;
    volatile double sink = r;
    (void)sink;
}

// A fault flag some earlier computation left set neither fails a good point
// nor hides a fault; a fault found is cleared. Krovak's inverse at its apex
// divides by zero on the way to a finite result, so only the flags tell.
TEST(FloatingPointFaults, StaleFlagsNeitherFailGoodPointsNorHideFaults) {
    const double d = kDeg;
    auto krovak = makeProjection(58, {24.83 * d, 49.5 * d, 0, 0, 78.5 * d, 0, 0, 0.9999, 0, 0, 0, 0, 30.29 * d},
                                 6377397.155, 6356078.962818189);
    VCoordinate clean(15 * d, 50 * d, 0);
    krovak->Forward(&clean, nullptr, nullptr);
    for (int stale : {0, FE_INVALID, FE_DIVBYZERO, FE_OVERFLOW}) {
        // Cleared first, so that exactly the chosen stale fault is present when the good point is
        // projected.
        std::feclearexcept(FE_ALL_EXCEPT);
        leaveFaultFlag(stale);
        VCoordinate good(15 * d, 50 * d, 0);
        EXPECT_EQ(codeOf([&] { krovak->Forward(&good, nullptr, nullptr); }), 0) << stale;
        EXPECT_EQ(good, clean) << stale;

        // Set again because the forward call may have changed the flags.
        leaveFaultFlag(stale);
        VCoordinate apex(0, 0, 0);
        EXPECT_EQ(codeOf([&] { krovak->Inverse(&apex); }), 5) << stale;
        EXPECT_EQ(apex, VCoordinate(0, 0, 0)) << stale;
        EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0) << stale;
    }
}

// The formulas the projection trusts to show every fault in their result
// (and checks without the status register): over the poles, the
// antimeridian, the antipode and huge, infinite and NaN values, a fault the
// status flags see always comes with a non-finite result or an error number.
TEST(FloatingPointFaults, FormulasTrustedToShowFaultsInTheirResultsDo) {
    const double d = kDeg;
    struct Row {
        int16_t type;
        double params[14];
    };
    // Each type whose table row trusts its results needs an entry here, or the scan at the end
    // fails. Several types appear twice, with another centre or hemisphere, to reach other
    // branches.
    const Row rows[] = {
        {7, {-96 * d, 30 * d, 100, 200}},
        {8, {-96 * d, 23 * d, 0, 0, 40 * d}},
        {8, {170 * d, -60 * d, 0, 0, -5 * d}},
        {10, {10 * d, 45 * d, 100, 200}},
        {10, {0, -90 * d}},
        {12, {-100 * d, 40 * d}},
        {12, {0, 90 * d}},
    };
    const double angles[] = {-HUGE_VAL, -1e308, -1e17, -M_PI, -M_PI / 2, -1.0, -1e-8, 0.0, 1e-8,
                             0.3,       M_PI / 2, M_PI, 7.0,  1e17,       1e308, HUGE_VAL, std::nan("")};
    // The square of 1e154 still fits a double and that of 1e308 does not, so both sides of the
    // overflow limit are covered.
    const double metres[] = {-HUGE_VAL, -1e308, -1e154, -1e17, -4e7, -1.0, 0.0, 1.0,
                             4e7,       1e17,   1e154,  1e308, HUGE_VAL, std::nan("")};
    std::vector<int16_t> forwards, inverses;
    for (const Row& r : rows) {
        ProjectionFormulaRow row;
        ASSERT_TRUE(FindProjectionFormula(r.type, &row));
        double params[14];
        std::copy(std::begin(r.params), std::end(r.params), params);
        void* record = nullptr;
        ASSERT_EQ(row.init(kA, kB, params, &record), 0);
        const auto check = [&](bool forward, double u, double v) {
            // The flags accumulate, so they are cleared to tie what Pending reports to this one
            // call.
            FpFaultGuard::Clear();
            double p = 0, q = 0;
            const int rc = forward ? row.forward(u, v, &p, &q, nullptr, nullptr, record)
                                   : row.inverse(u, v, &p, &q, record);
            const bool faulted = FpFaultGuard::Pending();
            // Reads as an implication: if a fault was flagged, there must be an error number or a
            // non-finite output. A call without a fault passes.
            EXPECT_TRUE(!faulted || rc != 0 || !std::isfinite(p) || !std::isfinite(q))
                << r.type << (forward ? " forward" : " inverse") << " at " << u << ", " << v << ": " << p << ", " << q;
            return faulted;
        };
        int faults = 0;
        if (row.forwardFaultsShowInResult) {
            forwards.push_back(r.type);
            for (double lon : angles)
                for (double lat : angles) faults += check(true, lon, lat);
        }
        if (row.inverseFaultsShowInResult) {
            inverses.push_back(r.type);
            for (double x : metres)
                for (double y : metres) faults += check(false, x, y);
        }
        // Leaves no flags behind for the next row or test.
        FpFaultGuard::Clear();
        std::free(record);
        EXPECT_GT(faults, 0) << r.type;  // the grids do reach faults
    }
    // No other row is trusted without being checked here.
    for (int16_t t = -1; t < 200; ++t) {
        ProjectionFormulaRow row;
        if (!FindProjectionFormula(t, &row)) continue;
        if (row.forwardFaultsShowInResult) {
            EXPECT_NE(std::find(forwards.begin(), forwards.end(), t), forwards.end()) << t;
        }
        if (row.inverseFaultsShowInResult) {
            EXPECT_NE(std::find(inverses.begin(), inverses.end(), t), inverses.end()) << t;
        }
    }
}

// Metres are divided by the factor to reach the unit, as in 500000 / 0.3048, so zero cannot be a
// unit.
TEST(Units, ZeroFactorIsAnAssertion) { EXPECT_THROW(VUnit(0.0), VXProjAssert); }

}  // namespace
