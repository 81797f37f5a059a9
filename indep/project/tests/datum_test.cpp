// Datum conversions through earth-centred coordinates, against a PROJ
// pipeline with the coordinate-frame Helmert convention.

#include <proj.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "indep/project/datmconv.h"
#include "indep/project/projerr.h"

namespace {

// Compares the datum converter with a PROJ pipeline over a world grid, then checks special cases:
// equivalent datums, a plain translation and its return, the poles, and points near the earth's
// centre. builtIn copies a record from the built-in table and gives it the axes from axesOfCode;
// the same two datums then feed both the converter and the pipeline text. The comparison therefore
// tests the arithmetic, not the datum constants. Angles are in radians and heights in metres. The
// tests own the datums and declare them before the converters that receive raw pointers to them,
// so the datums outlive the converters.
constexpr double kArcSecondsPerRadian = 206264.80624709636;

struct Axes {
    double a, b;
};

// A code without a case gets the default axes, so a datum on another ellipsoid needs a case here:
// both sides of the comparison read these axes, and agreement cannot reveal a wrong pair. Where
// the flattening is given, b = a(1 - f); code 4 gives 6378388(1 - 1/297) = 6356911.946.
Axes axesOfCode(int16_t code) {
    switch (code) {
        case 0: return {6378206.4, 6356583.8};
        case 2: return {6377397.155, 6377397.155 * (1 - 1 / 299.1528128)};
        case 4: return {6378388.0, 6378388.0 * (1 - 1 / 297.0)};
        case 23: return {6378160.0, 6378160.0 * (1 - 1 / 298.247167427)};
        default: return {6378137.0, 6356752.31414};
    }
}

std::unique_ptr<VDatum> builtIn(int16_t id) {
    for (const VDatum& d : builtInDatums()) {
        if (d.id != id) continue;
        // Works on a copy, so the built-in table is not changed by attaching an ellipsoid. An
        // unknown id returns null, which the callers dereference without a check, so ids must
        // exist in the table.
        auto datum = std::make_unique<VDatum>(d);
        auto* e = new VEllipsoid;
        e->a = axesOfCode(d.ellipsoidCode).a;
        e->b = axesOfCode(d.ellipsoidCode).b;
        e->code = d.ellipsoidCode;
        datum->AttachEllipsoid(e, true);
        return datum;
    }
    return nullptr;
}

std::string helmert(const VDatum& d) {
    char buf[400];
    // Converts the stored units to PROJ's: radians to arc-seconds (3e-5 rad becomes 6.19) and the
    // scale factor to parts per million (1.000002 becomes 2). Seventeen digits carry a double
    // through text unchanged, and seven such numbers of at most 24 characters fit the buffer.
    std::snprintf(buf, sizeof buf,
                  "+proj=helmert +x=%.17g +y=%.17g +z=%.17g +rx=%.17g +ry=%.17g +rz=%.17g +s=%.17g "
                  "+convention=coordinate_frame +exact",
                  d.dx, d.dy, d.dz, d.rx * kArcSecondsPerRadian, d.ry * kArcSecondsPerRadian,
                  d.rz * kArcSecondsPerRadian, (d.scale - 1.0) * 1e6);
    return buf;
}

std::string pipeline(const VDatum& s, const VDatum& d) {
    char src[100], dst[100];
    std::snprintf(src, sizeof src, "+proj=cart +a=%.17g +b=%.17g", s.GetEllipsoid()->a, s.GetEllipsoid()->b);
    std::snprintf(dst, sizeof dst, "+proj=cart +a=%.17g +b=%.17g", d.GetEllipsoid()->a, d.GetEllipsoid()->b);
    // Geographic to earth-centred on the source ellipsoid, the source's shift into the common
    // frame, the destination's shift backwards out of it, then back to geographic on the
    // destination ellipsoid. Both datums' parameters lead towards the common frame, hence the
    // inverse on the second Helmert step.
    return std::string("+proj=pipeline +step ") + src + " +step " + helmert(s) + " +step +inv " + helmert(d) +
           " +step +inv " + dst;
}

struct DatumPair {
    int16_t source, destination;
    double tolerance;  // metres
};

class DatumVsProj : public ::testing::TestWithParam<DatumPair> {};

TEST_P(DatumVsProj, AgreesWithCoordinateFrameHelmertPipeline) {
    auto source = builtIn(GetParam().source);
    auto destination = builtIn(GetParam().destination);
    std::unique_ptr<VDatumConverterAbstract> converter(
        CreateDatumConverter(source.get(), destination.get(), false, false));
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* pj = proj_create(ctx, pipeline(*source, *destination).c_str());
    ASSERT_NE(pj, nullptr);
    for (double lon = -180; lon <= 180; lon += 30) {
        // Stops at 85 degrees, where longitude still has a meaning to compare; 13 longitudes, 11
        // latitudes and 3 heights make 429 points per pair.
        for (double lat = -85; lat <= 85; lat += 17) {
            for (double h : {-100.0, 0.0, 2500.0}) {
                const double lam = lon * M_PI / 180, phi = lat * M_PI / 180;
                PJ_COORD ref = proj_trans(pj, PJ_FWD, proj_coord(lam, phi, h, 0));
                VCoordinate c(lam, phi, h);
                converter->Convert(&c);
                const double a = destination->GetEllipsoid()->a;
                // The remainder makes -180 and 180 degrees count as the same longitude, and the
                // cosine shrinks longitude differences to their true length. Multiplying by a
                // gives metres: 1e-3 m corresponds to about 1.6e-10 rad.
                const double horizontal =
                    a * std::hypot(std::remainder(c.x - ref.lpz.lam, 2 * M_PI) * std::cos(phi), c.y - ref.lpz.phi);
                EXPECT_LE(horizontal, GetParam().tolerance) << lon << "," << lat << "," << h;
                EXPECT_NEAR(c.z, ref.lpz.z, GetParam().tolerance) << lon << "," << lat << "," << h;
            }
        }
    }
    proj_destroy(pj);
    proj_context_destroy(ctx);
}

INSTANTIATE_TEST_SUITE_P(BuiltIns, DatumVsProj,
                         // The stored rotation is the full product R1(rx) R2(ry) R3(rz);
                         // PROJ's exact coordinate-frame rotation multiplies in the order
                         // R3 R2 R1. The two differ in second-order terms: for S-JTSK's
                         // rotations (3e-5 rad) that is 5.1 mm at the earth's radius,
                         // hence 6 mm there; the other datums stay within 1 mm.
                         ::testing::Values(DatumPair{10001, 10008, 1e-3}, DatumPair{10008, 10001, 1e-3},
                                           DatumPair{10003, 10008, 1e-3}, DatumPair{10004, 10008, 1e-3},
                                           DatumPair{10005, 10008, 6e-3}, DatumPair{10006, 10008, 1e-3},
                                           DatumPair{10007, 10008, 1e-3}, DatumPair{10001, 10005, 6e-3}));

TEST(DatumConverter, EquivalentDatumsGetTheNullConverter) {
    auto nad83 = builtIn(10002), wgs84 = builtIn(10008);
    std::unique_ptr<VDatumConverterAbstract> c(CreateDatumConverter(nad83.get(), wgs84.get(), false, false));
    EXPECT_NE(dynamic_cast<VDatumConverterNull*>(c.get()), nullptr);
}

TEST(DatumConverter, Nad27ShiftsTheEarthCentredPointByItsTranslation) {
    auto nad27 = builtIn(10001), wgs84 = builtIn(10008);
    VDatumConverterCarto converter(nad27.get(), wgs84.get(), false, false);
    VCoordinate c(-1.7, 0.7, 100);
    VCoordinate before = c;
    const VEllipsoid& s = *nad27->GetEllipsoid();
    // The fourth argument is the squared eccentricity, 1 - (b/a)². The start point is made
    // earth-centred on the source ellipsoid and the result on the destination's, since the shift
    // is a plain difference only in that frame.
    geographicToEarthCentred(s.a, s.b, 1 - (s.b / s.a) * (s.b / s.a), &before);
    converter.Convert(&c);
    const VEllipsoid& d = *wgs84->GetEllipsoid();
    geographicToEarthCentred(d.a, d.b, 1 - (d.b / d.a) * (d.b / d.a), &c);
    EXPECT_NEAR(c.x - before.x, -8.0, 1e-6);
    EXPECT_NEAR(c.y - before.y, 160.0, 1e-6);
    EXPECT_NEAR(c.z - before.z, 176.0, 1e-6);

    VDatumConverterCarto back(wgs84.get(), nad27.get(), false, false);
    VCoordinate p(-1.7, 0.7, 100), q = p;
    converter.Convert(&q);
    back.Convert(&q);
    // 5e-11 rad is about 0.3 mm on the ground, matching the height tolerance.
    EXPECT_NEAR(q.x, p.x, 5e-11);
    EXPECT_NEAR(q.y, p.y, 5e-11);
    EXPECT_NEAR(q.z, p.z, 3e-4);
}

TEST(DatumConverter, PolesAndTheEarthCentreEndWithAResultOrAFailure) {
    auto nad27 = builtIn(10001), sjtsk = builtIn(10005);
    VDatumConverterCarto converter(nad27.get(), sjtsk.get(), false, false);
    for (double lat : {-M_PI / 2, M_PI / 2}) {
        for (double lon : {-M_PI, 0.0, M_PI}) {
            VCoordinate c(lon, lat, 10);
            converter.Convert(&c);
            // Longitude is left unchecked because it is undefined at a pole and can jump to any
            // value after the shift. The tolerance of 1e-3 rad is about 6.4 km.
            EXPECT_NEAR(std::fabs(c.y), M_PI / 2, 1e-3);  // the shift moves it a few hundred metres
        }
    }
    // Straight on the polar axis the pole is exact.
    const VEllipsoid& e = *nad27->GetEllipsoid();
    VCoordinate axis(0, 0, e.b + 5);
    ASSERT_TRUE(earthCentredToGeographic(e.a, e.b, 1 - (e.b / e.a) * (e.b / e.a), &axis));
    EXPECT_EQ(axis.y, M_PI / 2);
    EXPECT_NEAR(axis.z, 5, 1e-9);
    // Deep inside the earth the iteration is stopped and refused.
    VCoordinate centre(1e-3, 1e-3, 1e-3);
    // The routine works in place, so a copy is needed to check that a refused point keeps its
    // coordinates.
    VCoordinate kept = centre;
    const bool settled = earthCentredToGeographic(e.a, e.b, 1 - (e.b / e.a) * (e.b / e.a), &centre);
    if (!settled) {
        EXPECT_EQ(centre, kept);
    }
    VCoordinate nan(std::nan(""), 0.5, 0);
    EXPECT_THROW(converter.Convert(&nan), VXProjection);
}

}  // namespace
