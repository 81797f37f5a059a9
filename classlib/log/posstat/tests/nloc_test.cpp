// The position record of the position logs and the position bases.

#include <cmath>

#include <gtest/gtest.h>

#include "classlib/log/posstat/nloc.h"

namespace {

using K = nLocCoordinate;

TEST(nLocCoordinate, ConvertsBetweenGeographicAndCartesian)
{
    K c;
    c.SetPosition(0, 0, 0, K::kGeogD);
    K::Triple x = c.GetPosition(K::kCart);
    EXPECT_NEAR(x[0], 6378137.0, 1e-6);
    EXPECT_NEAR(x[1], 0.0, 1e-6);
    EXPECT_NEAR(x[2], 0.0, 1e-6);

    c.SetXYZ(0, 0, 7000000);
    const K::Triple g = c.GetPosition(K::kGeogD);
    EXPECT_DOUBLE_EQ(g[0], 90.0);
    EXPECT_NEAR(g[2], 7000000 - 6356752.3142, 1e-3);

    // A real position: geographic -> cartesian -> geographic.
    c.SetPosition(35.87299418486539, 138.38966169772877, 1003.89, K::kGeogD);
    K back;
    x = c.GetPosition(K::kCart);
    back.SetXYZ(x[0], x[1], x[2]);
    const K::Triple r = back.GetPosition(K::kGeogD);
    EXPECT_NEAR(r[0], 35.87299418486539, 1e-9);
    EXPECT_NEAR(r[1], 138.38966169772877, 1e-9);
    EXPECT_NEAR(r[2], 1003.89, 1e-4);
}

TEST(nLocCoordinate, StandardDeviationsRotateBetweenNorthEastUpAndXyz)
{
    K c;
    c.SetXYZ(6378137, 0, 0);  // latitude 0, longitude 0: north = Z, east = Y, up = X
    c.SetStdDevXYZ(1, 2, -3);
    const K::Triple neu = c.GetStdDev(K::kGeogD);
    EXPECT_NEAR(neu[0], 3, 1e-12);
    EXPECT_NEAR(neu[1], 2, 1e-12);
    EXPECT_NEAR(neu[2], 1, 1e-12);
    EXPECT_EQ(c.GetStdDev(K::kCart), (K::Triple{1, 2, 3}));

    c.SetPosition(45, 0, 0, K::kGeogD);
    c.SetStdDev(2, 1, 2, K::kGeogD);
    const K::Triple xyz = c.GetStdDev(K::kCart);
    EXPECT_NEAR(xyz[0], 2, 1e-12);
    EXPECT_NEAR(xyz[1], 1, 1e-12);
    EXPECT_NEAR(xyz[2], 2, 1e-12);
}

TEST(nLocCoordinate, OutOfRangeAnglesGiveNoCartesianPosition)
{
    K c;
    c.SetPosition(100, 0, 0, K::kGeogD);
    EXPECT_TRUE(std::isnan(c.GetPosition(K::kCart)[0]));
    EXPECT_EQ(c.GetPosition(K::kGeogD)[0], 100);
    c.SetXYZ(NAN, 0, 0);
    EXPECT_TRUE(std::isnan(c.GetPosition(K::kGeogD)[0]));
}

TEST(nGPSLoc, FreshBase)
{
    nGPSLoc loc;
    EXPECT_EQ(loc.position.GetPosition(K::kGeogD), (K::Triple{0, 0, 0}));
    EXPECT_EQ(loc.position.GetStdDev(K::kGeogD), (K::Triple{0, 0, 0}));
    EXPECT_EQ(loc.nSolnSt::set, 0);
    EXPECT_FALSE(loc.SolutionComputed());
    EXPECT_EQ(loc.position.geoidCode, "FIXED");
}

TEST(DatumIdFromName, KnownAndUnknownNames)
{
    EXPECT_EQ(DatumIdFromName("WGS84"), 61);
    EXPECT_EQ(DatumIdFromName("NAD83"), 36);
    EXPECT_EQ(DatumIdFromName("NAD27"), 39);
    EXPECT_EQ(DatumIdFromName("USER"), 63);
    EXPECT_EQ(DatumIdFromName("wgs84"), 255);
    EXPECT_EQ(DatumIdFromName(""), 255);
}

}  // namespace
