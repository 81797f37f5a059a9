/*
 * Checks the generator that turns an almanac into epochs. PreparePrimaryPositions builds an hourly
 * table of satellite positions around a span, FillEpoch uses it to make the epoch for one time,
 * and ComputeDOP then works on the filled epoch. The order matters: a time the table does not
 * cover makes FillEpoch throw, and moving the site empties the table. Several tests compare two
 * ways to the same result, such as skipping an unhealthy satellite and removing it from the set.
 */
#include "win/apps/trelvun/epoch/genepoch.h"

#include <gtest/gtest.h>

#include "indep/except/vxbase.h"
#include "testsupport/realdata.h"
#include "win/apps/trelvun/epoch/doubles/epochdoubles.h"
#include "win/apps/trelvun/epoch/tests/reference/almanacbuild.h"

namespace {

using namespace epochdoubles;

constexpr int32_t kHour = 360000;
constexpr double kSiteDeg = M_PI / 180.0;
const GPSTEMPS kMonday(2400, 24 * kHour);  // Monday 00:00 of week 2400

// Takes hours after Monday 00:00, fractions included, and rounds to the nearest tick, so that 10 +
// 20 / 60.0 is exactly 10:20.
GPSTEMPS at(double hours) {
    GPSTEMPS t = kMonday;
    t += static_cast<int32_t>(std::llround(hours * kHour));
    return t;
}

// Sets the site before a table is built, since a later move would drop the table.
class GeneratorTest : public ::testing::Test {
protected:
    GeneratorTest() : almanac(reference::mixedAlmanac((testsupport::testdataRoot() / "sample/sample-gps.yuma").string())) {
        generator.SetSite({46.5 * kSiteDeg, 6.6 * kSiteDeg, 400});
    }
    void prepare(double fromHours, double toHours) { generator.PreparePrimaryPositions(almanac, {at(fromHours), at(toHours)}); }
    double firstHour() const { return (generator.GetPrimary(0).GetTime().Ticks() - kMonday.Ticks()) / double(kHour); }
    double lastHour() const {
        return (generator.GetPrimary(generator.GetPrimaryCount() - 1).GetTime().Ticks() - kMonday.Ticks()) / double(kHour);
    }

    VAlmanac almanac;
    VEpochGenerator generator{7};
};

// The table starts four hours before the begin, rounded down to the hour, and ends four hours
// after the end, rounded up. 10:00 to 12:00 gives 6 to 16, which is 11 entries; 10:20 to 10:40
// gives 10 - 4 = 6 and 11 + 4 = 15.
TEST_F(GeneratorTest, HourlyTableCoversTheSpanWithItsMargin) {
    prepare(10, 12);
    EXPECT_EQ(generator.GetPrimaryCount(), 11);
    EXPECT_EQ(firstHour(), 6);
    EXPECT_EQ(lastHour(), 16);
    EXPECT_EQ(generator.GetPrimary(0).GetCount(), 48);  // every slot with a record

    const VPrimaryPosition* kept = &generator.GetPrimary(3);
    // 10:30 to 11:30 also rounds to 10 and 12, so it needs just the hours already there; the
    // unchanged address shows that the entry was kept.
    prepare(10.5, 11.5);  // inside: nothing is built
    EXPECT_EQ(&generator.GetPrimary(3), kept);

    // Without clearing, the wider table would already cover the shorter span and its own limits
    // would not show.
    generator.ClearPrimaryPositions();
    prepare(10 + 20 / 60.0, 10 + 40 / 60.0);
    EXPECT_EQ(firstHour(), 6);
    EXPECT_EQ(lastHour(), 15);
}

TEST_F(GeneratorTest, OverlappingSpanAddsOnlyTheMissingHours) {
    prepare(10, 12);
    const VPrimaryPosition* kept = &generator.GetPrimary(0);  // 06:00
    // This span needs 8 to 19. The hours 17, 18 and 19 are added, while 6 and 7 stay although no
    // longer needed.
    prepare(12, 15);                                          // needs up to 19:00
    EXPECT_EQ(firstHour(), 6);
    EXPECT_EQ(lastHour(), 19);
    EXPECT_EQ(&generator.GetPrimary(0), kept);
    // A constant step of one hour shows that the added hours join the old ones without a gap or a
    // repeat.
    for (int i = 1; i < generator.GetPrimaryCount(); ++i)
        EXPECT_EQ(generator.GetPrimary(i).GetTime().Ticks() - generator.GetPrimary(i - 1).GetTime().Ticks(), kHour);

    // 40 - 4 = 36 lies beyond the table's last hour, 19, so extending it would leave a gap.
    prepare(40, 41);  // no overlap: rebuilt from scratch
    EXPECT_EQ(firstHour(), 36);
    EXPECT_EQ(lastHour(), 45);
}

TEST_F(GeneratorTest, WholeHourEpochsEqualDirectComputation) {
    prepare(10, 12);
    VEpoch fromTable, direct;
    generator.FillEpoch(at(11), almanac, &fromTable);
    VPrimaryPosition position(at(11));
    generator.ComputePrimaryPosition(almanac, &position);
    // The table starts at 6, so 11:00 is at index 5.
    EXPECT_EQ(position, generator.GetPrimary(5));

    VEpoch offHour;
    // One tick past the hour must already give a different X, so the position at the full hour may
    // not stand in for times near it.
    EXPECT_TRUE(generator.FillEpoch(at(11) + 1, almanac, &offHour));
    EXPECT_GT(offHour.GetCount(), 0);
    EXPECT_NE(offHour.GetSatellite(0).GetX(), fromTable.GetSatellite(0).GetX());
    // Hour 30 is well beyond the table's end at 16.
    EXPECT_THROW(generator.FillEpoch(at(30), almanac, &direct), VXAssert);
}

// A span longer than a week: the hour index counts whole weeks too.
TEST_F(GeneratorTest, SpansOfMoreThanAWeekUseTheirOwnWeeksPositions) {
    prepare(0, 9 * 24);
    // 7 * 24 + 5 is Monday 05:00 one week on. An index made from the hour of the week alone would
    // fetch the position of a week earlier.
    for (double hours : {0.0, 7 * 24.0 + 5, 9 * 24.0}) {
        VEpoch viaTable;
        generator.FillEpoch(at(hours), almanac, &viaTable);
        VPrimaryPosition direct(at(hours));
        generator.ComputePrimaryPosition(almanac, &direct);
        ASSERT_GT(viaTable.GetCount(), 0);
        const VEpochData& first = viaTable.GetSatellite(0);
        // Matched by PRN, not by index: the position list holds slots below the horizon too, while
        // the epoch holds only those above it.
        for (int i = 0; i < direct.GetCount(); ++i)
            if (direct.GetEntry(i).prn == first.GetPRN()) {
                // An epoch stores coordinates in tenths, cut off, which accounts for the tolerance
                // of 0.1.
                EXPECT_NEAR(direct.GetEntry(i).x, first.GetX(), 0.1) << hours;
            }
    }
}

// Setting the same site again keeps the table; 0.1 degree of longitude is enough to drop it.
TEST_F(GeneratorTest, MovingTheSiteDropsTheTable) {
    prepare(10, 12);
    generator.SetSite({46.5 * kSiteDeg, 6.6 * kSiteDeg, 400});
    EXPECT_EQ(generator.GetPrimaryCount(), 11);
    generator.SetSite({46.5 * kSiteDeg, 6.7 * kSiteDeg, 400});
    EXPECT_EQ(generator.GetPrimaryCount(), 0);
}

TEST_F(GeneratorTest, EpochHoldsSatellitesAboveTheHorizonAndMarksObstructedOnes) {
    prepare(10, 12);
    VEpoch open;
    generator.FillEpoch(at(10.25), almanac, &open);
    ASSERT_GE(open.GetCount(), 8);
    for (int i = 0; i < open.GetCount(); ++i) EXPECT_GT(open.GetSatellite(i).GetElevation(), 0.0);

    VPolygonObstructions all;
    all.Add(vBox(-1, -5, 361, 91));  // the whole sky, and below the horizon
    VSiteObstructions obstructions;
    obstructions.Append(all);
    // Setting obstructions leaves the table in place, so the epoch below can be filled without
    // preparing again.
    generator.SetObstructions(obstructions);
    VEpoch hidden;
    generator.FillEpoch(at(10.25), almanac, &hidden);
    // Hidden satellites stay in the epoch and are only marked, so the total is unchanged while the
    // unobstructed count falls to 0.
    EXPECT_EQ(hidden.GetCount(), open.GetCount());
    EXPECT_EQ(hidden.GetUnobstructedCount(), 0);
}

// Which satellites count for DOP: above the mask (strictly), in the
// project's set, and healthy by their own system's health when asked.
TEST_F(GeneratorTest, DopCountsSatellitesByMaskSetAndHealth) {
    prepare(10, 12);
    VEpoch epoch;
    generator.FillEpoch(at(10.25), almanac, &epoch);
    VSkyvaneParameters all = vAllSatellites(at(10), at(12), 10, 0);

    // Works on a copy of the one filled epoch, so results differ only through the parameters and
    // the almanac passed in.
    auto dopWith = [&](const VSkyvaneParameters& p, const VAlmanac& a) {
        VEpoch copy = epoch;
        generator.ComputeDOP(&copy, a, p);
        return copy.GetDOP();
    };
    const VDOPValues base = dopWith(all, almanac);
    EXPECT_LT(base.GetPDOP(), 5.0);

    // Leaving satellites out of the set changes DOP; leaving out all gives "no solution".
    VSkyvaneParameters none = all;
    none.satellites = VSatelliteSet();
    EXPECT_EQ(dopWith(none, almanac).GetRawNorth(), VDOPValues::kUnavailable);

    // An unhealthy GLONASS satellite above the horizon counts only with the flag clear.
    uint8_t glonass = 0;
    // PRNs from 38 are taken as GLONASS here; the loop keeps the last such satellite in view, and
    // 0 means that none was found.
    for (int i = 0; i < epoch.GetCount(); ++i)
        if (epoch.GetSatellite(i).GetPRN() >= 38) glonass = epoch.GetSatellite(i).GetPRN();
    ASSERT_NE(glonass, 0);
    VAlmanac sick = almanac;
    sick.GetStruct(glonass)->gloHealth = 1;
    VSkyvaneParameters keep = all;
    keep.skipUnhealthy = 0;
    EXPECT_EQ(dopWith(keep, sick), base);
    VSkyvaneParameters skip = all;
    skip.skipUnhealthy = 1;
    VSkyvaneParameters without = all;
    without.satellites.Remove(glonass);
    // Skipping the sick satellite must give the same DOP as taking it out of the set with a
    // healthy almanac.
    EXPECT_EQ(dopWith(skip, sick), dopWith(without, almanac));

    // The same for a GPS satellite's health word.
    uint8_t gps = epoch.GetSatellite(0).GetPRN();
    ASSERT_LE(gps, 32);
    VAlmanac sickGps = almanac;
    sickGps.GetStruct(gps)->health = 63;
    VSkyvaneParameters withoutGps = all;
    withoutGps.satellites.Remove(gps);
    EXPECT_EQ(dopWith(skip, sickGps), dopWith(withoutGps, almanac));

    // A satellite exactly at the mask does not count.
    VSkyvaneParameters mask = all;
    // The mask is in whole degrees, so the cast cuts the elevation down to one; the satellite is
    // then added again with exactly that elevation.
    mask.elevationMask = static_cast<uint16_t>(epoch.GetSatellite(0).GetElevation());
    VEpoch atMask;
    atMask.SetTime(epoch.GetTime());
    atMask.Add(VEpochData(10, mask.elevationMask, epoch.GetSatellite(0).GetX(), epoch.GetSatellite(0).GetY(),
                          epoch.GetSatellite(0).GetZ(), gps));
    for (int i = 1; i < epoch.GetCount(); ++i) atMask.Add(epoch.GetSatellite(i));
    VSkyvaneParameters maskNoGps = mask;
    maskNoGps.satellites.Remove(gps);
    VEpoch a = atMask, b = atMask;
    generator.ComputeDOP(&a, almanac, mask);
    generator.ComputeDOP(&b, almanac, maskNoGps);
    // With and without the satellite in the set the DOP is the same, so at the mask it was not
    // counted.
    EXPECT_EQ(a.GetDOP(), b.GetDOP());
}

TEST_F(GeneratorTest, ObstructedSatelliteCountsOnlyInTheAllSatellitesDop) {
    prepare(10, 12);
    VEpoch epoch;
    // Filled before the obstruction is set, so this epoch supplies the target's direction without
    // a mark.
    generator.FillEpoch(at(10.25), almanac, &epoch);
    const VEpochData& target = epoch.GetSatellite(0);
    VPolygonObstructions one;
    const double az = std::floor(target.GetAzimuth()), el = std::floor(target.GetElevation());
    one.Add(vBox(az - 0.5, el - 0.5, az + 0.5, el + 0.5));
    VSiteObstructions obstructions;
    obstructions.Append(one);
    generator.SetObstructions(obstructions);

    VSkyvaneParameters p = vAllSatellites(at(10), at(12), 10, 0);
    VEpoch marked;
    marked.SetTime(epoch.GetTime());
    generator.FillEpoch(at(10.25), almanac, &marked);
    EXPECT_TRUE(marked.IsObstructed(target.GetPRN()));
    generator.ComputeDOP(&marked, almanac, p);
    VSkyvaneParameters withoutTarget = p;
    withoutTarget.satellites.Remove(target.GetPRN());
    // The copy keeps the mark, but its DOP is computed with the target out of the set. That must
    // equal the unobstructed DOP of the first epoch, whose ordinary DOP still counts the target.
    VEpoch reference = marked;
    generator.ComputeDOP(&reference, almanac, withoutTarget);
    EXPECT_EQ(marked.GetUnobstructedDOP(), reference.GetDOP());
    EXPECT_NE(marked.GetDOP(), reference.GetDOP());
}

}  // namespace
