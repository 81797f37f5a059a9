// Every formula type against PROJ on a grid of points, forward and inverse,
// with the PROJ definition that matches the same parameters.

#include <proj.h>

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "indep/project/tests/formulacases.h"

using projcases::FormulaCase;
using projcases::cases;
using projcases::withEllipsoid;
using projtest::kDeg;

namespace {

// Runs each case's projection and the matching PROJ definition over a 9 by 9 grid and requires
// both directions to agree within the case's tolerance in metres. The inverse starts from PROJ's
// coordinates, not from our own forward result, so errors of the two directions cannot cancel.
// ProjHandle owns the PROJ context and transformation, so an ASSERT that leaves the test early
// still releases them, the transformation before its context; get() is null when PROJ rejects the
// definition.
class ProjHandle {
public:
    explicit ProjHandle(const std::string& def) : ctx_(proj_context_create()) {
        pj_ = proj_create(ctx_, def.c_str());
    }
    ~ProjHandle() {
        if (pj_) proj_destroy(pj_);
        proj_context_destroy(ctx_);
    }
    PJ* get() const { return pj_; }

private:
    PJ_CONTEXT* ctx_;
    PJ* pj_;
};

class FormulaVsProj : public ::testing::TestWithParam<FormulaCase> {};

TEST_P(FormulaVsProj, ForwardAndInverseAgreeOnGrid) {
    const FormulaCase& c = GetParam();
    ProjHandle pj(withEllipsoid(c));
    ASSERT_NE(pj.get(), nullptr) << withEllipsoid(c);
    auto projection = projtest::makeProjection(c.type, c.params, c.a, c.b);
    ASSERT_NE(projection, nullptr);
    const int steps = 8;
    double worstForward = 0, worstInverse = 0;
    // Translation from PROJ's grid to ours (zero unless the origins differ).
    double shiftX = 0, shiftY = 0;
    if (!c.sameOrigin) {
        // The offset is measured at the first grid corner, so the forward result there agrees by
        // construction and the other points test the shape.
        PJ_COORD ref = proj_trans(pj.get(), PJ_FWD, proj_coord(c.lonMin * kDeg, c.latMin * kDeg, 0, 0));
        VCoordinate p(c.lonMin * kDeg, c.latMin * kDeg, 0);
        projection->Forward(&p, nullptr, nullptr);
        shiftX = p.x - ref.xy.x;
        shiftY = p.y - ref.xy.y;
    }
    for (int i = 0; i <= steps; ++i) {
        for (int j = 0; j <= steps; ++j) {
            const double lon = c.lonMin + (c.lonMax - c.lonMin) * i / steps;
            const double lat = c.latMin + (c.latMax - c.latMin) * j / steps;
            PJ_COORD in = proj_coord(lon * kDeg, lat * kDeg, 0, 0);
            PJ_COORD ref = proj_trans(pj.get(), PJ_FWD, in);
            ASSERT_EQ(proj_errno(pj.get()), 0) << c.name << " PROJ forward at " << lon << "," << lat;
            double refX = ref.xy.x + shiftX, refY = ref.xy.y + shiftY;
            if (c.swapAxes) {
                // A PROJ result of (-700000, -1000000) becomes (1000000, 700000) on our axes. This
                // replaces the shifted values, so swapped axes cannot be combined with a differing
                // origin.
                refX = -ref.xy.y;
                refY = -ref.xy.x;
            }
            VCoordinate p(lon * kDeg, lat * kDeg, 0);
            projection->Forward(&p, nullptr, nullptr);
            const double df = std::hypot(p.x - refX, p.y - refY);
            worstForward = std::max(worstForward, df);
            EXPECT_LE(df, c.tolerance) << c.name << " forward at " << lon << "," << lat;

            VCoordinate q(refX, refY, 0);
            projection->Inverse(&q);
            const double dlon = std::remainder(q.x - lon * kDeg, 2 * M_PI);
            // Wrapping the longitude difference lets the polar cases run from -180 to 180 degrees;
            // the cosine and c.a turn angles into metres.
            const double di = c.a * std::hypot(dlon * std::cos(lat * kDeg), q.y - lat * kDeg);
            worstInverse = std::max(worstInverse, di);
            EXPECT_LE(di, c.tolerance) << c.name << " inverse at " << lon << "," << lat;
        }
    }
    RecordProperty("worst_forward_m", std::to_string(worstForward));
    RecordProperty("worst_inverse_m", std::to_string(worstInverse));
}

INSTANTIATE_TEST_SUITE_P(AllTypes, FormulaVsProj, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<FormulaCase>& info) { return info.param.name; });

}  // namespace
