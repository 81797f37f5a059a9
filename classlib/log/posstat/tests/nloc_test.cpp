// The position bases of the position logs.

#include <gtest/gtest.h>

#include "classlib/log/posstat/nloc.h"
#include "classlib/log/posstat/tests/coordtest.h"

namespace {

using coordtest::Near;

// Pins the state before any decode: zero coordinates, no computed solution and a coordinate system
// with a single owner.
TEST(nGPSLoc, FreshBase)
{
    nGPSLoc loc;
    EXPECT_TRUE(Near(loc.position.GetStdDev(GEOGD), 0, 0, 0));
    EXPECT_TRUE(Near(loc.position.GetPosition(CART), 0, 0, 0));
    EXPECT_EQ(loc.nSolnSt::set, 0);
    EXPECT_FALSE(loc.SolutionComputed());
    EXPECT_EQ(loc.position.CoordSys().GetGeoidCode(), "FIXED");
    EXPECT_EQ(loc.position.CoordSys().refCount, 1);
}

// The inner block ends the copy's life, so the count must go from 2 back to 1 when its destructor
// releases the shared system.
TEST(nGPSLoc, CopiedCoordinateSharesTheCoordinateSystem)
{
    nGPSLoc loc;
    {
        NCCoordinate copy(loc.position);
        EXPECT_EQ(loc.position.CoordSys().refCount, 2);
        EXPECT_EQ(&copy.CoordSys(), &loc.position.CoordSys());
    }
    EXPECT_EQ(loc.position.CoordSys().refCount, 1);
}

}  // namespace
