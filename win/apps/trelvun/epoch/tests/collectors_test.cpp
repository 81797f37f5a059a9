/*
 * Feeds small hand-made epoch lists to the collectors that turn epochs into bars, curves, counts
 * and satellite sets, and compares the points they return. Most results are paired arrays, where a
 * start and the end at the same index form one bar or segment. Each collector walks the list
 * through an iterator, and the tests give each walk a fresh one. The closing test holds four
 * collectors to the same strict mask comparison.
 */
#include <gtest/gtest.h>

#include "indep/except/vxbase.h"
#include "win/apps/trelvun/epoch/azelsat.h"
#include "win/apps/trelvun/epoch/dopepoch.h"
#include "win/apps/trelvun/epoch/numsat.h"
#include "win/apps/trelvun/epoch/pressat.h"
#include "win/apps/trelvun/epoch/risesat.h"

namespace {

// Epochs one minute apart from t = 60 s; each given as (PRN, elevation,
// obstructed) triples.
struct Sat { uint8_t prn; double elevation; bool obstructed = false; };

// The azimuth is ten times the PRN, so a track of slot 5 lies at 50. The two DOP sets differ by a
// factor of two, with VDOP 2 in the plain set and 4 in the unobstructed one, so a result shows
// which set was read.
std::shared_ptr<VEpochList> epochs(const std::vector<std::vector<Sat>>& layout) {
    auto list = std::make_shared<VEpochList>();
    int32_t t = 6000;
    for (const auto& satellites : layout) {
        auto e = std::make_unique<VEpoch>();
        e->SetTime(GPSTEMPS(0, t));
        t += 6000;
        for (const Sat& s : satellites) {
            e->Add(VEpochData(10.0 * s.prn, s.elevation, 0, 0, 0, s.prn));
            // The satellite is added first, so that the epoch already holds it when it is marked.
            if (s.obstructed) e->MarkObstructed(s.prn);
        }
        e->SetDOP(VDOPValues(1, 1, 2, 1));
        e->SetUnobstructedDOP(VDOPValues(2, 2, 4, 2));
        list->push_back(std::move(e));
    }
    return list;
}

std::vector<Sat> count(int n) {
    std::vector<Sat> s;
    for (int i = 1; i <= n; ++i) s.push_back({static_cast<uint8_t>(i), 30.0});
    return s;
}

TEST(NumberSatellite, RunsOfEqualCountTouch) {
    const auto list = epochs({count(5), count(5), count(6), count(6), count(6), count(4)});
    // The second argument is true where the iterator is made with new and the test keeps no
    // pointer to delete it, and false for iterators on the stack.
    VNumberSatellite counter(new VEpochIterator(list), true, false);
    TDPointArray starts, ends;
    std::vector<int> counts;
    // The return value is the highest count of any epoch, here 6, and not the number of runs.
    EXPECT_EQ(counter.CountPerEpoch(&starts, &ends, &counts, 0.0, nullptr), 6);
    EXPECT_EQ(starts, (TDPointArray{{60, 0}, {180, 0}, {360, 0}}));
    // A run ends where the next one starts: five satellites last from 60 to 180 although 120 is
    // their last epoch. The final run has a single epoch and so no length. Starts carry 0 and ends
    // the count, which makes each pair the opposite corners of a bar.
    EXPECT_EQ(ends, (TDPointArray{{180, 5}, {360, 6}, {360, 4}}));
    EXPECT_EQ(counts, (std::vector<int>{5, 6, 4}));

    VEpochIterator it(list);
    // The three output arrays go together: starts without the others is refused, while the next
    // test leaves out all three.
    EXPECT_THROW(VNumberSatellite(&it, false, false).CountPerEpoch(&starts, nullptr, nullptr, 0, nullptr), VXAssert);
}

TEST(NumberSatellite, FilterThresholdAndObstructionNarrowTheCount) {
    const auto list = epochs({{{1, 10}, {2, 20}, {3, 30, true}, {40, 50}}});
    VSatelliteSet gps;
    for (uint8_t s = 1; s <= 32; ++s) gps.Add(s);
    VEpochIterator a(list), b(list), c(list);
    // Slots 3 and 40 remain, as obstruction is ignored here.
    EXPECT_EQ(VNumberSatellite(&a, false, false).CountPerEpoch(nullptr, nullptr, nullptr, 20.0, nullptr), 2);  // 20 is at, not above
    // The filter drops slot 40 and the obstruction test slot 3, which leaves 1 and 2; without the
    // filter, the next line gets 40 back.
    EXPECT_EQ(VNumberSatellite(&b, false, true).CountPerEpoch(nullptr, nullptr, nullptr, 0.0, &gps), 2);
    EXPECT_EQ(VNumberSatellite(&c, false, true).CountPerEpoch(nullptr, nullptr, nullptr, 0.0, nullptr), 3);
}

TEST(RiseSetSatellite, GapsAndObstructionsSplitBars) {
    // PRN 5 visible at t0, t1, gone at t2, back at t3; PRN 7 obstructed at t1.
    const auto list = epochs({{{5, 10}, {7, 40}}, {{5, 12}, {7, 41, true}}, {{7, 42}}, {{5, 14}, {7, 43}}});
    std::vector<VRulerDiscreteData> rows{{1.0, 5}, {2.0, 7}};
    TDPointArray starts, ends;
    std::vector<uint8_t> present;
    VEpochIterator it(list);
    VRiseSetSatellite(&it, 0.25, 0.0, false, true).GetBars(&starts, &ends, &present, rows);
    EXPECT_EQ(present, (std::vector<uint8_t>{5, 7, 7, 5}));
    // Bars come in the order in which they start, so slot 5's second bar is last. Each reaches
    // 0.25 below and above its row value. Unlike the runs of equal count, a bar ends at the last
    // epoch with the satellite, so slot 7, obstructed at 120, gets a first bar of no length at 60.
    EXPECT_EQ(starts, (TDPointArray{{60, 0.75}, {60, 1.75}, {180, 1.75}, {240, 0.75}}));
    EXPECT_EQ(ends, (TDPointArray{{120, 1.25}, {60, 2.25}, {240, 2.25}, {240, 1.25}}));
    // The row is flagged as having at least one bar.
    EXPECT_EQ(rows[0].GetFlag(), 1);

    std::vector<VRulerDiscreteData> bad{{1.0, 62}};
    VEpochIterator again(list);
    EXPECT_THROW(VRiseSetSatellite(&again, 0.25, 0.0, false, false).GetBars(&starts, &ends, &present, bad), VXAssert);
}

TEST(AzElSatellite, TrackBreaksWhereTheSatelliteSinks) {
    const auto list = epochs({{{5, 10}}, {{5, 20}}, {{5, 4}}, {{5, 30}}, {{6, 30}}});
    TDPointArray starts, ends;
    VEpochIterator it(list);
    VAzElSatellite(&it, false).GetTrack(&starts, &ends, 5, 5.0);
    // The points are azimuth and elevation. The drop to 4 degrees closes the first stretch with a
    // zero-length segment at its last point, 20, and the single epoch at 30 becomes such a segment
    // too. Nothing joins 20 to 30 across the gap.
    EXPECT_EQ(starts, (TDPointArray{{50, 10}, {50, 20}, {50, 30}}));
    EXPECT_EQ(ends, (TDPointArray{{50, 20}, {50, 20}, {50, 30}}));
}

// One walk for all slots reads what a walk for each slot reads: tracks
// that sink, rise again, start late and end early, a slot outside the range
// and one listed twice in an epoch.
TEST(AzElSatellite, AllTracksInOneWalkAreEachSlotsTrack) {
    // The order of the satellites changes from epoch to epoch, so a slot must be found by its
    // number and not by its place in the list.
    const auto list = epochs({{{5, 10}, {7, 3}, {62, 20}},
                              {{7, 8}, {5, 20}, {9, 30}},
                              {{5, 4}, {9, 31}, {7, 9}},
                              {{9, 32}, {5, 30}, {7, 4}, {5, 40}},
                              {{5, 35}, {7, 12}}});
    VEpochIterator all(list);
    const std::vector<VAzElTrack> tracks = vReadAzElTracks(all, 5.0);
    // The result is indexed by slot, so entry 0 stays empty and slot 62 from the first epoch has
    // no entry.
    ASSERT_EQ(tracks.size(), 62u);
    EXPECT_TRUE(tracks[0].starts.empty());
    for (uint8_t slot = 1; slot <= 61; ++slot) {
        TDPointArray starts, ends;
        VEpochIterator one(list);
        VAzElSatellite(&one, false).GetTrack(&starts, &ends, slot, 5.0);
        EXPECT_EQ(tracks[slot].starts, starts) << int(slot);
        EXPECT_EQ(tracks[slot].ends, ends) << int(slot);
    }
    // Of the two listings in the fourth epoch the first, at 30 degrees, counts; 40 appears
    // nowhere. The final point, 35, closes the second stretch.
    EXPECT_EQ(tracks[5].starts, (TDPointArray{{50, 10}, {50, 20}, {50, 30}, {50, 35}}));
    // Slot 7 is above 5 degrees at 8 and 9, sinks to 4 and returns at 12, which starts segments at
    // 8, 9 and 12.
    EXPECT_EQ(tracks[7].starts.size(), 3u);
}

TEST(PresentSatellite, CollectsSatellitesAboveTheThresholdInTheFilter) {
    const auto list = epochs({{{5, 10}, {40, 3}}, {{6, 20}, {45, 30}}});
    VSatelliteSet gps;
    for (uint8_t s = 1; s <= 32; ++s) gps.Add(s);
    VEpochIterator a(list), b(list);
    // A null filter admits every slot, so only the threshold keeps slot 40 out, at 3 degrees.
    const VPresentSatellite all(&a, nullptr, 5.0, false);
    EXPECT_TRUE(all.GetSet().Contains(5) && all.GetSet().Contains(6) && all.GetSet().Contains(45));
    EXPECT_FALSE(all.GetSet().Contains(40));
    const VPresentSatellite filtered(&b, &gps, 5.0, false);
    EXPECT_FALSE(filtered.GetSet().Contains(45));
    EXPECT_TRUE(filtered.GetSet().Contains(6));
    // A slot listed twice in an epoch is found once: the scan goes on for the rest.
    const auto twice = epochs({{{5, 10}, {5, 12}}, {{6, 20}}});
    // The filter holds as many slots as the first epoch has listings. Taking the repeated slot 5
    // for two finds would end the scan before slot 6.
    VSatelliteSet two;
    two.Add(5), two.Add(6);
    VEpochIterator c(twice);
    EXPECT_EQ(VPresentSatellite(&c, &two, 5.0, false).GetSet(), two);
}

TEST(DOPEpoch, SegmentsJoinConsecutiveEpochs) {
    struct Case { size_t epochs; TDPointArray starts, ends; };
    // A curve over n epochs has n - 1 segments, except that a single epoch still gives one
    // zero-length segment, so that it isn't lost.
    const Case cases[] = {
        {0, {}, {}},
        {1, {{60, 2}}, {{60, 2}}},
        {3, {{60, 2}, {120, 2}}, {{120, 2}, {180, 2}}},
    };
    for (const Case& c : cases) {
        const auto list = epochs(std::vector<std::vector<Sat>>(c.epochs, count(5)));
        VDOPEpoch series(new VEpochIterator(list), true, false);
        TDPointArray starts, ends;
        series.GetSeries(&starts, &ends, 3);  // VDOP
        EXPECT_EQ(starts, c.starts) << c.epochs;
        EXPECT_EQ(ends, c.ends) << c.epochs;
    }
    const auto list = epochs({count(5)});
    VDOPEpoch unobstructed(new VEpochIterator(list), true, true);
    TDPointArray starts, ends;
    unobstructed.GetSeries(&starts, &ends, 3);
    EXPECT_EQ(starts, (TDPointArray{{60, 4}}));
}

// Epochs 2 and 4 (from 0) have no solution: the curve breaks there, and
// epoch 3 between them stands alone as a zero-length segment.
TEST(DOPEpoch, NoSolutionBreaksTheCurve) {
    auto list = epochs(std::vector<std::vector<Sat>>(6, count(5)));
    // Sets only the plain DOP, which is the one read here because the last constructor argument is
    // false.
    for (size_t i : {2u, 4u}) (*list)[i]->SetDOP(VDOPValues::NoSolution(101));
    VDOPEpoch series(new VEpochIterator(list), true, false);
    TDPointArray starts, ends;
    series.GetSeries(&starts, &ends, 3);
    // Epochs 0 and 1 form the segment from 60 to 120. Epochs 3 and 5, at 240 and 360, have no
    // neighbour with a solution and stand alone.
    EXPECT_EQ(starts, (TDPointArray{{60, 2}, {240, 2}, {360, 2}}));
    EXPECT_EQ(ends, (TDPointArray{{120, 2}, {240, 2}, {360, 2}}));
    for (const TDPoint& p : starts) EXPECT_LT(p.y, 100);
}

// A satellite exactly at the mask gets no bar, no track, no count and no
// place in the present set; a hair above it gets all four.
TEST(Collectors, OneMaskTestForEverySeries) {
    // The second value is just enough above the mask to show a comparison that rounds to whole
    // degrees.
    for (const double elevation : {15.0, 15.00001}) {
        const bool above = elevation > 15.0;
        const auto list = epochs({{{5, elevation}}, {{5, elevation}}});
        VEpochIterator a(list), b(list), c(list), d(list);
        std::vector<VRulerDiscreteData> rows{{1.0, 5}};
        TDPointArray starts, ends;
        std::vector<uint8_t> present;
        VRiseSetSatellite(&a, 0.25, 15.0, false, false).GetBars(&starts, &ends, &present, rows);
        // The two epochs join into one bar, so a visible slot is listed once.
        EXPECT_EQ(present.size(), above ? 1u : 0u) << elevation;
        TDPointArray trackStarts, trackEnds;
        VAzElSatellite(&b, false).GetTrack(&trackStarts, &trackEnds, 5, 15.0);
        EXPECT_EQ(trackStarts.empty(), !above) << elevation;
        // The highest count is compared with a bool: with one satellite in the list it can only be
        // 0 or 1.
        EXPECT_EQ(VNumberSatellite(&c, false, false).CountPerEpoch(nullptr, nullptr, nullptr, 15.0, nullptr), above)
            << elevation;
        EXPECT_EQ(VPresentSatellite(&d, nullptr, 15.0, false).GetSet().Contains(5), above) << elevation;
    }
}

}  // namespace
