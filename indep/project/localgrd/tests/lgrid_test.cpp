// Local-grid points, parameters, the transformation and its least-squares fit.

#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "indep/except/vxbase.h"
#include "indep/project/localgrd/lgrid.h"
#include "indep/project/localgrd/tests/pointlist.h"

namespace {


struct Fit {
    double rotation, scale, shiftX, shiftY;
};

// Runs the fit and reads the result back in degrees. A failed fit is reported but does not stop
// the test, which then goes on with default parameters. The height shift is dropped, as the fit
// sets it to 0.
Fit fitOf(PointList& list, double unit = 1.0) {
    VLocalGridParams params;
    EXPECT_TRUE(ComputeLocalGridFromPoints(list, &params, unit));
    Fit f{};
    double h;
    params.GetRotationDegrees(&f.rotation);
    params.GetScale(&f.scale);
    params.GetShifts(&f.shiftX, &f.shiftY, &h);
    return f;
}

// Solves the 4x4 normal equations of the similarity directly, by Gaussian
// elimination with partial pivoting: (p, q, c, d) of X = p x - q y + c,
// Y = q x + p y + d.
std::array<double, 4> directSolution(const PointList& list) {
    // Four rows of normal equations, with the right-hand side in the fifth column.
    double m[4][5] = {};
    for (const auto& p : list.points) {
        const double x = p.GetLocal().x, y = p.GetLocal().y;
        const double rows[2][4] = {{x, -y, 1, 0}, {y, x, 0, 1}};
        const double obs[2] = {p.GetMapping().x, p.GetMapping().y};
        for (int r = 0; r < 2; ++r)
            for (int j = 0; j < 4; ++j) {
                // Adds each observation's products directly, so the check does not use the matrix
                // class that the fit relies on.
                for (int k = 0; k < 4; ++k) m[j][k] += rows[r][j] * rows[r][k];
                m[j][4] += rows[r][j] * obs[r];
            }
    }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
        for (int k = 0; k < 5; ++k) std::swap(m[col][k], m[pivot][k]);
        // Clears the column above the pivot as well as below it. The matrix ends up diagonal, and
        // one division per row gives the solution without back substitution.
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            const double f = m[r][col] / m[col][col];
            for (int k = 0; k < 5; ++k) m[r][k] -= f * m[col][k];
        }
    }
    return {m[0][4] / m[0][0], m[1][4] / m[1][1], m[2][4] / m[2][2], m[3][4] / m[3][3]};
}

// Local (0, 0) and (1, 0) lie at (10, 20) and (10, 22): one local unit spans two mapping units
// along Y. That gives p = 0 and q = 2, hence rotation 90, scale 1 / 2 and shifts that are the
// negated origin.
TEST(LocalGridFit, TwoPointsGiveTheWorkedExample) {
    PointList list;
    list.Add(10, 20, 0, 0);
    list.Add(10, 22, 1, 0);
    const Fit f = fitOf(list);
    EXPECT_NEAR(f.rotation, 90, 1e-9);
    EXPECT_NEAR(f.scale, 0.5, 1e-12);
    EXPECT_NEAR(f.shiftX, -10, 1e-9);
    EXPECT_NEAR(f.shiftY, -20, 1e-9);
}

TEST(LocalGridFit, OnePointIsATranslationInTheBaseUnit) {
    PointList list;
    list.Add(100, 200, 5, 5);
    Fit f = fitOf(list);
    // Exact comparisons work here because one point bypasses the matrix solution: 5 * 1 - 100 =
    // -95.
    EXPECT_EQ(f.rotation, 0);
    EXPECT_EQ(f.scale, 1);
    EXPECT_EQ(f.shiftX, -95);
    EXPECT_EQ(f.shiftY, -195);
    f = fitOf(list, 0.3048);
    EXPECT_NEAR(f.scale, 1 / 0.3048, 1e-12);
    // The local value is converted to mapping units before the subtraction: 1.524 - 100 = -98.476.
    EXPECT_NEAR(f.shiftX, 5 * 0.3048 - 100, 1e-12);
}

TEST(LocalGridFit, AgreesWithADirectSolutionOfTheNormalEquations) {
    // The fixed seed repeats the same points on each run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-5000, 5000), noise(-0.05, 0.05);
    // Large shifts beside coordinates of a few thousand also test how well the fit keeps its
    // digits.
    const VLocalGrid truth(23.5, 1.0004, 412345.6, -5123456.7, 0);
    PointList list;
    for (int i = 0; i < 30; ++i) {
        const double x = coord(rng), y = coord(rng);
        const auto m = truth.Forward({x, y, 0});
        list.Add(m[0] + noise(rng), m[1] + noise(rng), x, y);
    }
    const auto direct = directSolution(list);
    const Fit f = fitOf(list);
    const double p = direct[0], q = direct[1];
    // Tight limits apply between the two solutions, because both minimise the same sums; the
    // looser ones below allow for the noise of up to 0.05.
    EXPECT_NEAR(f.rotation, std::atan2(q, p) * 180 / M_PI, 1e-9);
    EXPECT_NEAR(f.scale, 1 / std::hypot(p, q), 1e-12);
    EXPECT_NEAR(f.shiftX, -direct[2], 1e-6);
    EXPECT_NEAR(f.shiftY, -direct[3], 1e-6);
    // and lands near the transformation the points came from
    EXPECT_NEAR(f.rotation, 23.5, 1e-3);
    EXPECT_NEAR(f.scale, 1.0004, 1e-5);
}

TEST(LocalGridFit, OnlyEnabledFreshPointsAndAtMostAHundred) {
    PointList list;
    list.Add(10, 20, 0, 0);
    list.Add(10, 22, 1, 0);
    list.Add(999, 999, 5, 5, false);  // disabled
    list.Add(-999, 999, 7, 7);
    // The point keeps its valid bits and only gains stale ones, so the fit must look at both
    // kinds.
    list.points.back().MarkStale(kLgSlotMapping, kLgXYZ);  // based-on projection changed
    Fit f = fitOf(list);
    EXPECT_NEAR(f.scale, 0.5, 1e-12);

    PointList many;
    // Mapping equals local for these hundred points, so they alone yield rotation 0 and scale 1.
    for (int i = 0; i < 100; ++i) many.Add(i, 2 * i, i, 2 * i);
    for (int i = 0; i < 20; ++i) many.Add(5e6, -3e6, 1e3 + i, i);  // would spoil an identity fit
    f = fitOf(many);
    EXPECT_NEAR(f.rotation, 0, 1e-9);
    EXPECT_NEAR(f.scale, 1, 1e-12);

    PointList none;
    VLocalGridParams untouched, params;
    EXPECT_FALSE(ComputeLocalGridFromPoints(none, &params, 1.0));
    // Equality with a default object shows that nothing was stored when no point qualified.
    EXPECT_TRUE(params == untouched);
}

TEST(LocalGridFit, SamePositionTwiceIsASingularGeometry) {
    PointList list;
    // Both points share one local position but have different mapping positions. No similarity can
    // do that, and the normal matrix becomes singular.
    list.Add(10, 20, 3, 3);
    list.Add(50, 70, 3, 3);
    VLocalGridParams params;
    EXPECT_THROW(ComputeLocalGridFromPoints(list, &params, 1.0), VXBase);
    try {
        ComputeLocalGridFromPoints(list, &params, 1.0);
    } catch (const VXBase& e) {
        EXPECT_NE(e.why(), "");  // the user is told why no grid results
    }
}

TEST(LocalGrid, ParametersRoundTripAndZeroScaleIsRefused) {
    const VLocalGrid grid(30, 2, 100, 200, 5);
    const auto p = grid.GetParams();
    EXPECT_NEAR(p[0], 30, 1e-12);
    EXPECT_NEAR(p[1], 2, 1e-12);
    // Shifts are merely negated twice, so they return exactly; rotation and scale pass through
    // trigonometry and need a tolerance.
    EXPECT_EQ(p[2], 100);
    EXPECT_EQ(p[3], 200);
    // The height takes part too: 3 - 5 = -2 going forward, then -2 + 5 = 3 coming back.
    const auto back = grid.Inverse(grid.Forward({12.5, -7.25, 3}));
    EXPECT_NEAR(back[0], 12.5, 1e-9);
    EXPECT_NEAR(back[1], -7.25, 1e-9);
    EXPECT_NEAR(back[2], 3, 1e-12);
    try {
        VLocalGrid(0, 0, 0, 0, 0);
        ADD_FAILURE();
    } catch (const VLocalGridErr& e) {
        EXPECT_STREQ(e.Message(), "VLocalGrid() - Scale factor cannot be zero!");
    }
}

TEST(LocalGridCoord, SlotStatusBits) {
    VLocalGridCoord p;
    p.SetName("A name of twenty ch");
    // The name is cut after 16 characters.
    EXPECT_STREQ(p.GetName(), "A name of twenty");
    p.SetSlot0(VCoordinate(1, 2, 3));
    p.SetSlot2(VCoordinate(0.1, 0.2, 3));
    p.SetSlot1(VCoordinate(5, 6, 7));  // a computed slot leaves the others alone
    EXPECT_TRUE(p.TestStatus(kLgSlotMapping, kLgXYZ));
    p.SetComponent(kLgSlotDisplay, 8, kLgX);  // a typed display value makes them stale
    for (int slot : {kLgSlotMapping, kLgSlotGeographic}) {
        // Both queries must say no: the old values are still there, but they cannot be used.
        EXPECT_FALSE(p.TestStatus(slot, kLgXY));
        EXPECT_FALSE(p.IsStatusClear(slot, kLgXY));
    }
    EXPECT_TRUE(p.TestStatus(kLgSlotDisplay, kLgXYZ));
    // Makes the residual fresh first, so that the stale bits checked below can only come from the
    // typed local value.
    p.SetResidual(VCoordinate());
    p.SetComponent(kLgSlotLocal, 4, kLgX);
    EXPECT_EQ(p.GetStatus(kLgSlotResidual), kLgXYZ | kLgStale);
    EXPECT_TRUE(p.TestStatus(kLgSlotDisplay, kLgXYZ));
    // An edited residual is a result, not an input, so the local status must stay as it was.
    const uint8_t before = p.GetStatus(kLgSlotLocal);
    p.SetComponent(kLgSlotResidual, 1, kLgX);
    EXPECT_EQ(p.GetStatus(kLgSlotLocal), before);
}

}  // namespace
