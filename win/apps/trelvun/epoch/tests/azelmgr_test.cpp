// Passes over small epoch sets, and the rise and set times of real YUMA
// almanacs against the independent almanac reference.
#include "win/apps/trelvun/epoch/azelmgr.h"

#include <gtest/gtest.h>

#include <cmath>

#include "indep/except/vxbase.h"
#include "testsupport/realdata.h"
#include "win/apps/trelvun/epoch/docepoch.h"
#include "win/apps/trelvun/epoch/doubles/epochdoubles.h"
#include "win/apps/trelvun/epoch/tests/reference/almanacbuild.h"
#include "win/apps/trelvun/epoch/tests/reference/isgps200.h"

namespace {

constexpr int32_t kStep = 6000;  // one minute
const GPSTEMPS kBegin(2400, 0);

// One slot's elevations, one per minute from kBegin (NaN: not in the epoch).
std::shared_ptr<VEpochList> track(uint8_t slot, const std::vector<double>& elevations) {
    auto list = std::make_shared<VEpochList>();
    for (size_t i = 0; i < elevations.size(); ++i) {
        auto e = std::make_unique<VEpoch>();
        e->SetTime(GPSTEMPS(2400, static_cast<int32_t>(i) * kStep));
        // The azimuth is 100 plus the minute, so an event's azimuth tells which epoch it was taken
        // from. For NaN the epoch is still added, only without the satellite.
        if (!std::isnan(elevations[i])) e->Add(VEpochData(100.0 + static_cast<double>(i), elevations[i], 0, 0, 0, slot));
        list->push_back(std::move(e));
    }
    return list;
}

// The span ends exactly on the last epoch: three epochs give two steps. There must be at least
// one, as the unsigned subtraction would wrap at zero.
VSkyvaneParameters parametersFor(size_t epochs) {
    VSkyvaneParameters p = epochdoubles::vAllSatellites(
        kBegin, GPSTEMPS(2400, static_cast<int32_t>(epochs - 1) * kStep), 1, 15);
    return p;
}

struct Event { int pass; bool rise; int minute; int azimuth; };

// Minutes count from kBegin even for epochs of another week, where they come out negative. That
// does no harm in a comparison as long as both sides are converted here.
int minutesOf(const GPSTEMPS& t) { return static_cast<int>((t.Ticks() - kBegin.Ticks()) / kStep); }

// Flattens the manager's passes, numbered from 1, into one list with the rise before the set. A
// pass already running at the first epoch has no rise, and one still running at the last has no
// set; the getter then returns false and no event is added.
std::vector<Event> eventsOf(const VAzElRiseSetManager& m, int slot) {
    std::vector<Event> out;
    for (int pass = 1; pass <= m.GetPassCount(slot); ++pass) {
        GPSTEMPS t;
        int az = 0;
        if (m.GetRise(slot, pass, t, az)) out.push_back({pass, true, minutesOf(t), az});
        if (m.GetSet(slot, pass, t, az)) out.push_back({pass, false, minutesOf(t), az});
    }
    return out;
}

bool operator==(const Event& a, const Event& b) {
    return a.pass == b.pass && a.rise == b.rise && a.minute == b.minute && a.azimuth == b.azimuth;
}
// GoogleTest uses this operator to print the events when two lists differ.
std::ostream& operator<<(std::ostream& o, const Event& e) {
    return o << "{pass " << e.pass << (e.rise ? " rise " : " set ") << e.minute << " az " << e.azimuth << "}";
}

TEST(RiseSetManager, PassesByTheRecordingRules) {
    const double gone = std::nan("");
    struct Case {
        const char* what;
        std::vector<double> elevations;
        std::vector<Event> events;
        int passes;
        int64_t firstInViewMinutes;  // -1: no pass
    };
    // In the second case the slot passes the mask of 15 at minute 1 and stays up to the last epoch
    // at minute 2, so it rises with azimuth 101 and is in view for 1 minute. In the last case pass
    // 1 has only a set and pass 5 only a rise, which gives eight events for five passes.
    const Case cases[] = {
        {"up all the span", {20, 30, 40}, {}, 1, 2},
        {"rises at the second epoch", {10, 20, 30}, {{1, true, 1, 101}}, 1, 1},
        {"exactly at the mask never rises", {15, 15, 15}, {}, 0, -1},
        {"leaves the epochs while up: sets with its last azimuth", {20, 30, gone, gone}, {{1, false, 2, 101}}, 1, 2},
        {"sets below the mask with the epoch's azimuth", {20, 10, 5}, {{1, false, 1, 101}}, 1, 1},
        {"four passes are all kept",
         {20, 10, 20, 10, 20, 10, 20, 10, 20},
         {{1, false, 1, 101}, {2, true, 2, 102}, {2, false, 3, 103}, {3, true, 4, 104}, {3, false, 5, 105},
          {4, true, 6, 106}, {4, false, 7, 107}, {5, true, 8, 108}},
         5, 1},
    };
    for (const Case& c : cases) {
        const auto list = track(5, c.elevations);
        VEpochIterator it(list);
        const VAzElRiseSetManager m(parametersFor(c.elevations.size()), VAlmanac(), it);
        EXPECT_EQ(eventsOf(m, 5), c.events) << c.what;
        EXPECT_EQ(m.GetPassCount(5), c.passes) << c.what;
        // The flag turns on above three passes, but the passes beyond the third must still be
        // readable, as the event list of the last case checks.
        EXPECT_EQ(m.HasMorePasses(), c.passes > 3) << c.what;
        int64_t ticks = 0;
        EXPECT_EQ(m.GetInView(5, 1, ticks), c.firstInViewMinutes >= 0) << c.what;
        if (c.firstInViewMinutes >= 0) {
            EXPECT_EQ(ticks, c.firstInViewMinutes * kStep) << c.what;
        }
        // Being seen doesn't require a pass: the slot that stays exactly at the mask has none and
        // is still expected in the set.
        EXPECT_TRUE(m.GetSeen().Contains(5)) << c.what;
        EXPECT_EQ(m.CountSeen(), 1) << c.what;
    }
}

TEST(RiseSetManager, ExcludedAndUnhealthySlotsAreNeverSeen) {
    const auto list = track(5, {20, 30});
    VSkyvaneParameters p = parametersFor(2);
    p.satellites.Remove(5);
    VEpochIterator a(list);
    EXPECT_EQ(VAzElRiseSetManager(p, VAlmanac(), a).CountSeen(), 0);

    VAlmanac almanac;
    // The change is made through the pointer into the almanac; the assertion below confirms that
    // it took effect before the manager is tested with it.
    almanac.GetStruct(5)->health = 63;
    ASSERT_FALSE(almanac.IsHealthy(5));
    VEpochIterator b(list), c(list);
    EXPECT_EQ(VAzElRiseSetManager(parametersFor(2), almanac, b).CountSeen(), 0);
    VSkyvaneParameters both = parametersFor(2);
    both.skipUnhealthy = 0;
    EXPECT_EQ(VAzElRiseSetManager(both, almanac, c).CountSeen(), 1);
    // Slots end at 61, so 62 is the first number that must be refused.
    EXPECT_THROW(VAzElRiseSetManager(both, almanac, c).GetPassCount(62), VXAssert);
}

// The program's epochs over a day for a real almanac give the rise and set
// minutes that the interface document's algorithm gives at the same steps.
class RealYumaRiseSet : public ::testing::TestWithParam<const char*> {};

TEST_P(RealYumaRiseSet, AgreeWithTheReferenceToTheStep) {
    ORBELLE_REAL_DATA(path, std::string("almanac/yuma/") + GetParam());
    const auto entries = reference::readYuma(path.string());
    // Also guards the uses of the first entry below, which supplies the start of the span.
    ASSERT_GE(entries.size(), 24u);
    const int week = 2100;
    const double lat = 47.4, lon = 8.5, height = 500;
    epochdoubles::VMemoryProject project;
    project.almanac = reference::gpsAlmanac(entries, week);
    project.site = epochdoubles::vSiteAt(lat, lon, height);
    // The day starts at the first entry's reference time, placed in the same week as the almanac
    // built above.
    const GPSTEMPS begin(static_cast<int16_t>(week), static_cast<int32_t>(entries[0].toa) * 100);
    GPSTEMPS end = begin;
    end += 24 * 360000;
    project.parameters = epochdoubles::vAllSatellites(begin, end, 5, 10);
    // The reference walk below has no health test, so the manager must not leave out unhealthy
    // satellites either.
    project.parameters.skipUnhealthy = 0;
    epochdoubles::VRecordingUserInterface ui;
    VEpochDocument document(project, ui);
    ASSERT_TRUE(document.ComputeEpoch());
    auto it = document.CreateEpochIterator();
    const VAzElRiseSetManager manager(project.parameters, *project.almanac, *it);

    const reference::Vec3 site = reference::wgs84ToEcef(lat * M_PI / 180, lon * M_PI / 180, height);
    int compared = 0;
    for (const reference::YumaEntry& y : entries) {
        // The reference walk: rise after the k-th set and the (k+1)-th set in pass k + 1.
        std::vector<Event> expected;
        bool above = false;
        int sets = 0;
        for (int i = 0; i < document.GetEpochCount(); ++i) {
            const double t = static_cast<double>(document.GetEpoch(i).GetTime().Ticks() - begin.Ticks()) / 100;
            // Time since this entry's own reference time. If that lies 4096 s after the first
            // entry's, the walk starts at -4096 s.
            const double tk = t + entries[0].toa - y.toa;
            const auto azEl = reference::azimuthElevation(lat * M_PI / 180, lon * M_PI / 180, site,
                                                          reference::gpsAlmanacPositionAtTransmission(
                                                              reference::asStored(y), tk, site));
            const int minute = minutesOf(document.GetEpoch(i).GetTime());
            // The same 10 degrees as in the parameters above; the two must change together.
            // Exactly at the mask counts as below.
            const bool nowAbove = azEl[1] > 10;
            // A satellite already up at the first epoch gets no rise, as in the manager. Its first
            // set then closes pass 1, and the next rise belongs to pass 2.
            if (nowAbove && !above && i > 0) expected.push_back({sets + 1, true, minute, 0});
            if (!nowAbove && above) expected.push_back({++sets, false, minute, 0});
            above = nowAbove;
        }
        std::vector<Event> got = eventsOf(manager, y.prn);
        // The reference walk records no azimuths, so they are zeroed and only pass, kind and
        // minute are compared.
        for (Event& e : got) e.azimuth = 0;
        EXPECT_EQ(got, expected) << "PRN " << y.prn;
        compared += static_cast<int>(expected.size());
    }
    // Two empty lists would agree as well; this makes sure that real events were compared.
    EXPECT_GT(compared, 60);
}

// The test body puts the almanac folder before each name. A file added here needs at least 24
// entries and more than 60 events in its day.
INSTANTIATE_TEST_SUITE_P(Files, RealYumaRiseSet,
                         ::testing::Values("maast_current_week15.alm", "gpstk_gps_almanac_week819.txt",
                                           "orekit_yuma_week862.txt"));

}  // namespace
