// The record files the build writes are read back through the record-file
// code and carry the values of the tables they came from.

#include <proj.h>

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "indep/project/datum.h"
#include "indep/project/ellips.h"
#include "indep/project/projconv.h"
#include "indep/project/projdef.h"
#include "indep/project/projtype.h"
#include "indep/project/tests/projtest_util.h"

namespace {

std::string sys(const char* name) { return std::string(ORBELLE_PROJECT_SYSTEM_DIR) + "/" + name; }

TEST(SystemData, EllipsoidsHoldTheCodesTheBuiltInDatumsNeed) {
    VEllipsoidManager ellipsoids(sys("ELLIPS.DAT").c_str());
    VEllipsoid e;
    ASSERT_TRUE(ellipsoids.GetByCode(8, &e));
    EXPECT_STREQ(e.name, "GRS 1984/WGS84");
    EXPECT_EQ(e.a, 6378137.0);
    EXPECT_EQ(e.b, 6356752.31414);
    for (const VDatum& d : builtInDatums()) EXPECT_GE(ellipsoids.IndexOfCode(d.ellipsoidCode), 0) << d.name;
    ASSERT_TRUE(ellipsoids.GetByCode(2, &e));
    EXPECT_NEAR(e.b, 6356078.962818, 1e-6);  // Bessel 1841
}

TEST(SystemData, DatumFilesHoldTheBuiltInsOnce) {
    VDatumManager user(sys("USRDATUM.DAT").c_str(), 10001);
    EXPECT_EQ(user.Count(), 8u);
    VDatumManager templates(sys("DATUMS.DAT").c_str(), 1);
    EXPECT_EQ(templates.Count(), 0u);  // built-in ids are never read back from a file
}

TEST(SystemData, TypesTemplatesAndZonesLoad) {
    VProjectionTypeManager types(sys("PRJTYPES.DAT").c_str());
    VProjectionType t;
    ASSERT_TRUE(types.GetByType(58, &t));
    EXPECT_STREQ(t.name, "Krovak");
    VProjectionDefManager templates(sys("PRJDEFS.DAT").c_str(), 1);
    EXPECT_GE(templates.Count(), 5u);
    for (std::size_t i = 0; i < templates.Count(); ++i) EXPECT_TRUE(templates.At(i)->flags & kProjDefTemplate);
    VProjectionDefManager nad83(sys("STATN83.DAT").c_str(), 0);
    VProjectionDefManager nad27(sys("STATN27.DAT").c_str(), 0);
    EXPECT_GT(nad83.Count(), 100u);
    EXPECT_GT(nad27.Count(), 100u);
}

// Add builds a new definition from the template stored under the chosen
// type's id: every type but the UTM and state plane variants that share
// their page has one, found by that id.
TEST(SystemData, EachTypeHasATemplateUnderItsOwnId) {
    VProjectionTypeManager types(sys("PRJTYPES.DAT").c_str());
    VProjectionDefManager templates(sys("PRJDEFS.DAT").c_str(), 1);
    for (std::size_t i = 0; i < types.Count(); ++i) {
        const int16_t type = types.At(i).type;
        if (type == 52 || type == 53 || type == 54) continue;
        VProjectionDef t;
        ASSERT_TRUE(templates.GetById(type, &t)) << type;
        EXPECT_EQ(t.type, type);
        EXPECT_TRUE(t.flags & kProjDefTemplate) << type;
    }
}

// A NAD83 zone from the zone file, made into a projection, agrees with
// PROJ's definition of the same zone (EPSG:26929, Alabama East).
TEST(SystemData, StatePlaneZoneMatchesEpsg) {
    VProjectionDefManager nad83(sys("STATN83.DAT").c_str(), 0);
    const VProjectionDef* zone = nullptr;
    for (std::size_t i = 0; i < nad83.Count(); ++i)
        if (std::string(nad83.At(i)->description) == "Alabama East") zone = nad83.At(i);
    ASSERT_NE(zone, nullptr);
    VProjectionConverterBuilder builder;
    std::unique_ptr<VProjection> geographic(builder.CreateDefaultProjection());
    std::unique_ptr<VProjection> projection(zone->CreateProjection(new VDatum(*geographic->GetDatum()), true));
    ASSERT_NE(projection, nullptr);

    PJ_CONTEXT* ctx = proj_context_create();
    PJ* raw = proj_create_crs_to_crs(ctx, "EPSG:4269", "EPSG:26929", nullptr);
    ASSERT_NE(raw, nullptr);
    PJ* pj = proj_normalize_for_visualization(ctx, raw);
    for (double lon = -87.0; lon <= -84.5; lon += 0.5) {
        for (double lat = 30.5; lat <= 35.0; lat += 0.5) {
            PJ_COORD ref = proj_trans(pj, PJ_FWD, proj_coord(lon, lat, 0, 0));
            VCoordinate c(lon * M_PI / 180, lat * M_PI / 180, 0);
            projection->Forward(&c, nullptr, nullptr);
            EXPECT_NEAR(c.x, ref.xy.x, 1e-3) << lon << "," << lat;
            EXPECT_NEAR(c.y, ref.xy.y, 1e-3) << lon << "," << lat;
        }
    }
    proj_destroy(pj);
    proj_destroy(raw);
    proj_context_destroy(ctx);
}

// The Krovak template projects as EPSG:5514 does (its cone axis at
// 30°17'17.30311"), to a tenth of a millimetre over the Czech and Slovak lands.
TEST(SystemData, KrovakTemplateMatchesEpsg) {
    VProjectionDefManager templates(sys("PRJDEFS.DAT").c_str(), 1);
    const VProjectionDef* krovak = nullptr;
    for (std::size_t i = 0; i < templates.Count(); ++i)
        if (templates.At(i)->type == 58) krovak = templates.At(i);
    ASSERT_NE(krovak, nullptr);
    const double besselA = 6377397.155, besselB = 6356078.962818;
    std::unique_ptr<VProjection> projection(krovak->CreateProjection(projtest::makeDatum(besselA, besselB), true));
    ASSERT_NE(projection, nullptr);

    PJ_CONTEXT* ctx = proj_context_create();
    PJ* raw = proj_create_crs_to_crs(ctx, "EPSG:4156", "EPSG:5514", nullptr);
    ASSERT_NE(raw, nullptr);
    PJ* pj = proj_normalize_for_visualization(ctx, raw);
    for (double lon = 12.0; lon <= 22.5; lon += 1.5) {
        for (double lat = 47.5; lat <= 51.0; lat += 0.5) {
            PJ_COORD ref = proj_trans(pj, PJ_FWD, proj_coord(lon, lat, 0, 0));
            VCoordinate c(lon * M_PI / 180, lat * M_PI / 180, 0);
            projection->Forward(&c, nullptr, nullptr);
            // EPSG:5514 counts east and north; the template counts south and west.
            EXPECT_NEAR(c.x, -ref.xy.y, 1e-4) << lon << "," << lat;
            EXPECT_NEAR(c.y, -ref.xy.x, 1e-4) << lon << "," << lat;
        }
    }
    proj_destroy(pj);
    proj_destroy(raw);
    proj_context_destroy(ctx);
}

}  // namespace
