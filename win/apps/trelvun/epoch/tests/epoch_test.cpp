/*
 * Checks how satellite entries and DOP values are stored as scaled integers, and how an epoch
 * finds, filters and marks its satellites. The epochs are made by hand with PRNs counted from 1,
 * so a satellite's index is its PRN less one.
 */
#include "win/apps/trelvun/epoch/epoch.h"

#include <gtest/gtest.h>

#include <cmath>

#include "indep/except/vxbase.h"

namespace {

// Angles keep five decimals and coordinates one. The negative Y shows the direction of the cut:
// -26560000.05 becomes -26560000.0, where rounding down would give -26560000.1.
TEST(EpochData, StoresFixedPointTruncatedTowardZero) {
    const VEpochData d(359.999999, 0.000001, 26560000.05, -26560000.05, 12.34, 7);
    EXPECT_DOUBLE_EQ(d.GetAzimuth(), 359.99999);
    EXPECT_DOUBLE_EQ(d.GetElevation(), 0.0);
    EXPECT_DOUBLE_EQ(d.GetX(), 26560000.0);
    EXPECT_DOUBLE_EQ(d.GetY(), -26560000.0);
    EXPECT_DOUBLE_EQ(d.GetZ(), 12.3);
    EXPECT_EQ(d.GetPRN(), 7);
}

TEST(DOPValues, StoresThousandthsAndCapsAbove65) {
    struct Case { float in; uint16_t stored; };
    const Case cases[] = {{1.2345f, 1234}, {65.0f, 65000}, {65.001f, 65535}, {0.0f, 0}};
    for (const Case& c : cases) {
        const VDOPValues v(c.in, c.in, c.in, c.in);
        EXPECT_EQ(v.GetRawNorth(), c.stored) << c.in;
        EXPECT_EQ(v.GetRawTime(), c.stored) << c.in;
    }
    const VDOPValues capped(66, 66, 66, 66);
    // The four capped components read back as 65.535, and the root of the sum of their squares is
    // 2 * 65.535 = 131.07.
    EXPECT_DOUBLE_EQ(capped.GetGDOP(), 131.07);
    // Chosen for whole roots: 4 + 9 + 36 = 49 gives PDOP 7, and 49 + 576 = 625 gives GDOP 25.
    const VDOPValues v(2, 3, 6, 24);
    EXPECT_DOUBLE_EQ(v.GetHDOP(), std::sqrt(13.0));
    EXPECT_DOUBLE_EQ(v.GetPDOP(), 7.0);
    EXPECT_DOUBLE_EQ(v.GetGDOP(), 25.0);
    EXPECT_DOUBLE_EQ(v.GetByType(0), 25.0);
    EXPECT_DOUBLE_EQ(v.GetByType(3), 6.0);
    EXPECT_DOUBLE_EQ(v.GetByType(4), 24.0);
}

VEpoch epochWithElevations(std::initializer_list<double> elevations) {
    VEpoch e;
    uint8_t prn = 1;
    for (double el : elevations) {
        e.Add(VEpochData(10.0 * prn, el, 0, 0, 0, prn));
        ++prn;
    }
    return e;
}

TEST(Epoch, IteratorYieldsOnlyEntriesStrictlyAboveTheThreshold) {
    // 15.00001 is the smallest storable elevation above 15, so it must pass while 15 itself must
    // not.
    const VEpoch e = epochWithElevations({10, 15, 15.00001, 80});
    std::vector<int> seen;
    for (VEpochDataIterator it(e, 15.0); it.HasMore();) seen.push_back(it++.GetPRN());
    EXPECT_EQ(seen, (std::vector<int>{3, 4}));

    const VEpoch empty;
    EXPECT_FALSE(VEpochDataIterator(empty, 0.0).HasMore());
}

TEST(Epoch, FindSatelliteRemembersItsPlaceAcrossEpochs) {
    const VEpoch a = epochWithElevations({10, 20, 30});
    const VEpoch b = epochWithElevations({11, 21});
    ASSERT_NE(a.FindSatellite(3), nullptr);
    EXPECT_EQ(a.FindSatellite(3)->GetPRN(), 3);
    EXPECT_EQ(b.FindSatellite(3), nullptr);  // remembered index beyond b's count
    EXPECT_EQ(b.FindSatellite(2)->GetElevation(), 21.0);
    EXPECT_EQ(a.FindSatellite(9), nullptr);
    // PRN 1 stands before the places found so far, so the search must not simply run on from there
    // to the end.
    EXPECT_EQ(a.FindSatellite(1)->GetPRN(), 1);
}

TEST(Epoch, ObstructionMarksCountOnce) {
    VEpoch e = epochWithElevations({10, 20, 30});
    e.MarkObstructed(2);
    e.MarkObstructed(2);
    EXPECT_TRUE(e.IsObstructed(2));
    EXPECT_FALSE(e.IsObstructed(1));
    EXPECT_EQ(e.GetUnobstructedCount(), 2);
    // Marks go by PRN but GetSatellite takes an index from 0, so 3 is one past the last of three
    // entries.
    EXPECT_THROW(e.GetSatellite(3), VXAssert);
}

}  // namespace
