// Merging the pixels of a polyline: repeated pixels go, and with columns a
// run in one column keeps its first, extremes and last in order. Cutting a
// polyline into the runs each band of rows needs.
#include <gtest/gtest.h>

#include <cmath>

#include "win/wingraph/pixelrun.h"

namespace {

using Pixels = std::vector<owl::TPoint>;
using Runs = std::vector<Pixels>;

Runs runsNearRows(const Pixels& pixels, int top, int bottom, int margin) {
    Runs runs;
    vForEachRunNearRows(pixels, top, bottom, margin, [&](size_t first, size_t last) {
        runs.emplace_back(pixels.begin() + static_cast<std::ptrdiff_t>(first),
                          pixels.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    });
    return runs;
}

TEST(PixelRuns, MergeKeepsWhatTheStrokeCovers) {
    struct Case {
        const char* name;
        Pixels in;
        bool byColumn;
        Pixels out;
    } const cases[] = {
        {"empty", {}, true, {}},
        {"one pixel", {{3, 4}}, false, {{3, 4}}},
        {"repeats go", {{1, 1}, {1, 1}, {2, 1}, {2, 1}, {2, 1}, {3, 2}}, false, {{1, 1}, {2, 1}, {3, 2}}},
        {"a point repeated stays one point", {{5, 5}, {5, 5}, {5, 5}}, true, {{5, 5}}},
        // Without columns a column's zigzag stays: a dashed pen lays its dashes along it.
        {"zigzag kept without columns", {{1, 1}, {1, 4}, {1, 2}, {1, 3}}, false, {{1, 1}, {1, 4}, {1, 2}, {1, 3}}},
        {"column: first, low, high, last",
         {{0, 0}, {1, 5}, {1, 2}, {1, 9}, {1, 4}, {1, 6}, {2, 6}},
         true,
         {{0, 0}, {1, 5}, {1, 2}, {1, 9}, {1, 6}, {2, 6}}},
        {"column: the high before the low",
         {{1, 5}, {1, 9}, {1, 7}, {1, 1}, {1, 3}},
         true,
         {{1, 5}, {1, 9}, {1, 1}, {1, 3}}},
        {"column: extremes at the ends", {{4, 1}, {4, 3}, {4, 2}, {4, 8}}, true, {{4, 1}, {4, 8}}},
        // A column met again later is a new run: the line came back to it.
        {"column revisited", {{1, 1}, {1, 3}, {2, 3}, {1, 3}, {1, 0}}, true, {{1, 1}, {1, 3}, {2, 3}, {1, 3}, {1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vMergePixelRuns(c.in, c.byColumn), c.out);
    }
}

// Bands of rows 0-10, 10-20 and 20-30; a leg goes to every band it comes
// within the margin of, and a band's run goes on while it takes leg after leg.
TEST(PixelRuns, EachBandGetsTheRunsThatComeNearIt) {
    const std::vector<int> edges{0, 10, 20, 30};
    struct Case {
        const char* name;
        Pixels in;
        int margin;
        std::vector<Runs> out;
    } const cases[] = {
        {"empty", {}, 0, {{}, {}, {}}},
        {"one pixel has no leg", {{1, 1}}, 0, {{}, {}, {}}},
        {"within one band", {{0, 2}, {5, 3}, {9, 4}}, 0, {{{{0, 2}, {5, 3}, {9, 4}}}, {}, {}}},
        {"down through every band",
         {{0, 5}, {1, 15}, {2, 25}},
         0,
         {{{{0, 5}, {1, 15}}}, {{{0, 5}, {1, 15}, {2, 25}}}, {{{1, 15}, {2, 25}}}}},
        // The margin takes a leg that stays just above a band into it too.
        {"near the next band", {{0, 2}, {9, 7}}, 3, {{{{0, 2}, {9, 7}}}, {{{0, 2}, {9, 7}}}, {}}},
        {"not near enough", {{0, 2}, {9, 6}}, 3, {{{{0, 2}, {9, 6}}}, {}, {}}},
        // Leaving a band and coming back makes a second run there.
        {"back again",
         {{0, 5}, {1, 15}, {2, 16}, {3, 5}},
         0,
         {{{{0, 5}, {1, 15}}, {{2, 16}, {3, 5}}}, {{{0, 5}, {1, 15}, {2, 16}, {3, 5}}}, {}}},
        {"past the last band", {{0, 28}, {1, 45}, {2, 50}}, 0, {{}, {}, {{{0, 28}, {1, 45}}}}},
        {"above the first band", {{0, -9}, {1, -1}}, 2, {{{{0, -9}, {1, -1}}}, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Runs> out;
        for (size_t b = 0; b + 1 < edges.size(); ++b)
            out.push_back(runsNearRows(c.in, edges[b], edges[b + 1], c.margin));
        EXPECT_EQ(out, c.out);
    }
    EXPECT_TRUE(runsNearRows({{0, 5}, {1, 5}}, 5, 5, 0).empty());
}

// The simplified line keeps its ends and its turns, and passes within the
// tolerance of every pixel, never beyond a leg's end.
TEST(PixelRuns, SimplifyingKeepsTheEndsTurnsAndEveryPixelNear) {
    struct Case {
        const char* name;
        Pixels in, out;
    } const cases[] = {
        {"two pixels", {{0, 0}, {7, 3}}, {{0, 0}, {7, 3}}},
        {"a straight row", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, {{0, 0}, {4, 0}}},
        {"a staircase of one row in two", {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}}, {{0, 0}, {6, 3}}},
        {"a corner", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}}, {{0, 0}, {3, 0}, {3, 3}}},
        {"back over itself", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {2, 0}, {1, 0}}, {{0, 0}, {3, 0}, {1, 0}}},
        {"a step too far from the chord", {{0, 0}, {1, 0}, {2, 0}, {3, 1}}, {{0, 0}, {2, 0}, {3, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vSimplifyPixels(c.in, 0.5), c.out);
    }

    // A quarter circle's pixels, as a plot maps a track.
    Pixels arc;
    for (int i = 0; i <= 2000; ++i) {
        const double a = M_PI / 2 * i / 2000;
        arc.push_back({static_cast<int>(300 * std::cos(a)), static_cast<int>(300 * std::sin(a))});
    }
    arc = vMergePixelRuns(arc, true);
    constexpr double kTolerance = 0.9;
    const Pixels kept = vSimplifyPixels(arc, kTolerance);
    ASSERT_GE(kept.size(), 2U);
    EXPECT_EQ(kept.front(), arc.front());
    EXPECT_EQ(kept.back(), arc.back());
    EXPECT_LT(kept.size() * 4, arc.size());
    // Each pixel beside the leg that passes it, the legs in the pixels' order.
    size_t leg = 0;
    for (const owl::TPoint& p : arc) {
        auto distance = [&](size_t k) {
            const double ax = kept[k].x, ay = kept[k].y, bx = kept[k + 1].x - ax, by = kept[k + 1].y - ay;
            const double t = std::clamp(((p.x - ax) * bx + (p.y - ay) * by) / (bx * bx + by * by), 0.0, 1.0);
            return std::hypot(p.x - ax - t * bx, p.y - ay - t * by);
        };
        while (leg + 2 < kept.size() && distance(leg) > kTolerance) ++leg;
        EXPECT_LE(distance(leg), kTolerance) << p.x << "," << p.y;
    }
}

}  // namespace
