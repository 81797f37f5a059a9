/*
 * Checks which differences between two schedule sessions count as a different setup and which are
 * ignored. A table applies one change at a time to a copy of a base session and compares in both
 * directions, since the answer must not depend on the order of the arguments. A second test covers
 * the position block, where the status decides which fields matter.
 */
#include "win/apps/dunmoth/quintabe/schedblk.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// Both statuses are 1 so that the site texts and the latitude take part in the comparison and
// changing them can be noticed.
ScheduleInformationBlock BaseSession() {
    ScheduleInformationBlock s;
    SetFieldText(s.name, "Static");
    s.site.siteStatus = 1;
    SetFieldText(s.site.siteName, "P1");
    s.site.minSats = 4;
    s.position.positionStatus = 1;
    s.position.latitude = 10;
    s.logs.resize(2);
    s.logs[0].logIndex = 2;
    s.logs[0].trigger = 1;
    s.logs[0].period = 10;
    s.logs[1].logIndex = 1;
    return s;
}

TEST(SameSessionSetupTest, ComparesTheConfigurationOnly) {
    struct Case {
        const char* what;
        std::function<void(ScheduleInformationBlock&)> change;
        bool same;
    } cases[] = {
        {"nothing", [](auto&) {}, true},
        {"name", [](auto& s) { SetFieldText(s.name, "Static2"); }, false},
        {"bytes after the name", [](auto& s) { s.name[8] = 'x'; }, true},
        {"start and weekdays", [](auto& s) { s.start = GPSTEMPS(0, 100); s.weekdays[3] = 1; }, true},
        {"log period", [](auto& s) { s.logs[0].period = 10.5; }, false},
        {"log index", [](auto& s) { s.logs[1].logIndex = 3; }, false},
        {"log trigger", [](auto& s) { s.logs[1].trigger = 1; }, false},
        {"log port and offset", [](auto& s) { s.logs[0].port = 3; s.logs[0].offset = 2; }, true},
        {"one log fewer", [](auto& s) { s.logs.pop_back(); }, false},
        {"no logs", [](auto& s) { s.logs.clear(); }, false},
        {"site name", [](auto& s) { SetFieldText(s.site.siteName, "P2"); }, false},
        {"site text with status 0", [](auto& s) { s.site.siteStatus = 0; }, false},
        {"antenna height", [](auto& s) { s.site.antennaHeight = 0.001; }, false},
        {"auto log and reserved", [](auto& s) { s.site.autoLogSite = 1; s.site.reserved[0] = 9; }, true},
        {"position status", [](auto& s) { s.position.positionStatus = 2; }, false},
        {"latitude with status 1", [](auto& s) { s.position.latitude = 11; }, false},
        {"averaging time with status 1", [](auto& s) { s.position.time = 1; }, true},
    };
    const ScheduleInformationBlock base = BaseSession();
    for (const auto& c : cases) {
        ScheduleInformationBlock other = base;
        c.change(other);
        EXPECT_EQ(SameSessionSetup(base, other), c.same) << c.what;
        EXPECT_EQ(SameSessionSetup(other, base), c.same) << c.what;
    }
}

TEST(SameSessionSetupTest, PositionComparesWhatItsStatusUses) {
    PositionInfoBlock a, b;
    // With status 0 or 3 the coordinates and the averaging time are both ignored.
    for (int status : {0, 3}) {
        a.positionStatus = b.positionStatus = status;
        b.latitude = 5;
        b.time = 2;
        EXPECT_TRUE(SamePositionInfo(a, b)) << status;
    }
    // Clears the time of 2 left by the loop, so the latitude is the first difference tested under
    // status 2. It is ignored there, while the vertical value counts.
    a = b = PositionInfoBlock{};
    a.positionStatus = b.positionStatus = 2;
    b.latitude = 5;
    EXPECT_TRUE(SamePositionInfo(a, b));
    b.vertical = 0.5;
    EXPECT_FALSE(SamePositionInfo(a, b));
    EXPECT_TRUE(SameLogList({}, {}));
}

}  // namespace
