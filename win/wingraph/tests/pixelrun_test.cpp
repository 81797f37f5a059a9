// Merging the pixels of a polyline: repeated pixels go, and with columns a
// run in one column keeps its first, extremes and last in order.
#include <gtest/gtest.h>

#include "win/wingraph/pixelrun.h"

namespace {

using Pixels = std::vector<owl::TPoint>;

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

}  // namespace
