#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "classlib/position/nccoords.h"

namespace {

int codeOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const NXCoord& e) {
        return e.Code();
    }
    return 0;
}

TEST(NCCoordinate, SpecialPositions)
{
    struct Case {
        double x, y, z;
        double lat, lon, h;
    } cases[] = {
        {0, 0, 0, 0, 0, -6378137.0},
        {0, 0, 6400000.0, 90, 0, 6400000.0 - 6356752.314245},
        {-6400000.0, 0, 0, 0, 180, 6400000.0 - 6378137.0},
        {0, -6400000.0, 0, 0, -90, 6400000.0 - 6378137.0},
    };
    for (const auto& c : cases) {
        NCCoordinate p;
        p.SetXYZ(c.x, c.y, c.z);
        NCVector g = p.GetPosition(GEOGD);
        EXPECT_DOUBLE_EQ(g[0], c.lat);
        EXPECT_DOUBLE_EQ(g[1], c.lon);
        EXPECT_NEAR(g[2], c.h, 1e-6);
    }
}

TEST(NCCoordinate, GeographicRoundTrip)
{
    NCCoordinate p;
    p.SetPosition(45.5, -73.25, 150.0, GEOGD);
    NCVector g = p.GetPosition(GEOGD);
    EXPECT_NEAR(g[0], 45.5, 1e-9);
    EXPECT_NEAR(g[1], -73.25, 1e-9);
    EXPECT_NEAR(g[2], 150.0, 1e-4);
    NCVector r = p.GetPosition(GEOGRAD);
    EXPECT_NEAR(r[0], 45.5 * M_PI / 180, 1e-12);
    // Closed form of the forward conversion on WGS84.
    const double a = 6378137.0, e2 = 0.0033528106647474805 * (2 - 0.0033528106647474805);
    const double phi = 45.5 * M_PI / 180, lam = -73.25 * M_PI / 180;
    const double n = a / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
    NCVector x = p.GetPosition(CART);
    EXPECT_NEAR(x[0], (n + 150) * std::cos(phi) * std::cos(lam), 1e-6);
    EXPECT_NEAR(x[2], (n * (1 - e2) + 150) * std::sin(phi), 1e-6);
}

TEST(NCCoordinate, UnsupportedKinds)
{
    NCCoordinate p;
    p.SetXYZ(6378137, 0, 0);
    EXPECT_EQ(codeOf([&] { p.GetPosition(GRID); }), 1203);
    // A position in a kind that cannot be read is refused and the old one kept.
    EXPECT_EQ(codeOf([&] { p.SetPosition(1, 2, 3, GEOGDMS); }), 1203);
    EXPECT_DOUBLE_EQ(p.GetPosition(CART)[0], 6378137);
    EXPECT_EQ(codeOf([&] { p.SetStdDev(1, 1, 1, GEOGRAD); }), 1203);
}

TEST(NCCoordinate, StandardDeviationsThroughTheLocalFrame)
{
    NCCoordinate p;
    p.SetPosition(0, 0, 0, GEOGD);  // on the X axis: north = Z, east = Y, up = X
    p.SetStdDev(1.0, 2.0, 3.0, GEOGD);
    EXPECT_EQ(p.AccuracyKind(), GEOGD);
    NCVector xyz = p.GetStdDev(CART);
    EXPECT_NEAR(xyz[0], 3.0, 1e-9);
    EXPECT_NEAR(xyz[1], 2.0, 1e-9);
    EXPECT_NEAR(xyz[2], 1.0, 1e-9);
    NCVector neu = p.GetStdDev(GEOGD);
    EXPECT_NEAR(neu[0], 1.0, 1e-9);
    EXPECT_NEAR(neu[1], 2.0, 1e-9);
    EXPECT_NEAR(neu[2], 3.0, 1e-9);
}

TEST(NCCoordinate, CopiesShareTheSystem)
{
    auto* a = new NCCoordinate;
    a->SetXYZ(1, 2, 3);
    NCCoordinate b(*a);
    EXPECT_EQ(&a->CoordSys(), &b.CoordSys());
    EXPECT_EQ(b.CoordSys().refCount, 2);
    delete a;
    EXPECT_EQ(b.CoordSys().refCount, 1);
    NCCoordinate c;
    c = b;
    EXPECT_NE(&c.CoordSys(), &b.CoordSys());
    EXPECT_DOUBLE_EQ(c.GetPosition(CART)[2], 3);
}

TEST(NCCoordSys, Helmert)
{
    NCCoordSys s;
    NCVector x(3, 4000000.0, 1000000.0, 4800000.0);
    NCVector same = s.ToWGS84(x);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(same[i], x[i]);
    NCDatum d;
    d.rotations = NCVector(3, 0.0, 0.0, 3600.0);  // one degree about Z
    d.translations = NCVector(3, 10.0, -5.0, 2.0);
    d.scale = 1.000001;
    s.SetDatum(d);
    NCVector w = s.ToWGS84(x);
    const double c = std::cos(M_PI / 180), sn = std::sin(M_PI / 180);
    EXPECT_NEAR(w[0], 1.000001 * (c * x[0] + sn * x[1]) + 10.0, 1e-6);
    EXPECT_NEAR(w[1], 1.000001 * (-sn * x[0] + c * x[1]) - 5.0, 1e-6);
    NCVector back = s.FromWGS84(w);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(back[i], x[i], 1e-6);
}

TEST(NCCoordSys, DatumIds)
{
    EXPECT_EQ(NCCoordSys::DatumIdFromName("wgs84"), 61);
    EXPECT_EQ(NCCoordSys::DatumIdFromName("WGS 84"), 255);
    EXPECT_EQ(NCCoordSys::DatumIdFromName("ADIND"), 1);
    EXPECT_EQ(NCCoordSys::DatumIdFromName("NAD27"), 39);
    EXPECT_EQ(NCCoordSys::DatumIdFromName("USER"), 63);
    EXPECT_EQ(NCCoordSys::DatumIdFromName(nullptr), 255);
}

TEST(NCCoordSys, DmsAndGeoid)
{
    EXPECT_DOUBLE_EQ(NCCoordSys::DmsToDegrees('s', 10, 30, 36), -10.51);
    NCCoordSys s;
    EXPECT_STREQ(s.GetGeoidCode().Chars(), "FIXED");
    s.SetGeoid(new NCGeoid("Other", "OTHER"));
    EXPECT_STREQ(s.GetGeoidCode().Chars(), "OTHER");
    NCVector p = s.PositionFromDms('N', 45, 30, 0, 'W', 73, 15, 0, 150);
    NCCoordinate c;
    c.SetPosition(45.5, -73.25, 150, GEOGD);
    EXPECT_NEAR(p[0], c.GetPosition(CART)[0], 1e-6);
}

}  // namespace

TEST(NCCoordSys, AGeographicSystemAnswersTheProjectionHooksWithNothing)
{
    NCCoordSys geographic;
    geographic.UpdateProjection();
    EXPECT_EQ(geographic.GetZone(), -99);
    EXPECT_EQ(geographic.GetHemisphere(), -99);
    EXPECT_EQ(geographic.GetParameterNames().Count(), 0);
    EXPECT_EQ(NCGeoid().GetKind(), 0);
}
