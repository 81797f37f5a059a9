// Cutting a picture's rows into bands of about equal work.
#include <gtest/gtest.h>

#include <vector>

#include "win/wingraph/bandpaint.h"

namespace {

TEST(BandEdges, ShareTheRowsWorkEvenly) {
    const std::vector<size_t> none;
    const std::vector<size_t> flat(12, 1);
    // Work on rows 4 to 7: two bands of one height hold it all, each
    // within twice its share; on rows 4 and 5, one band would hold it all
    // and the bands crowd there.
    const std::vector<size_t> middle{0, 0, 0, 0, 5, 5, 5, 5, 0, 0, 0, 0};
    const std::vector<size_t> narrow{0, 0, 0, 0, 5, 5, 0, 0, 0, 0, 0, 0};
    const std::vector<size_t> top{9, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        const char* name;
        int height, count;
        std::vector<size_t> work;
        std::vector<int> edges;
    } const cases[] = {
        {"no work: one height", 12, 4, none, {0, 3, 6, 9, 12}},
        {"all nought: one height", 12, 3, std::vector<size_t>(12, 0), {0, 4, 8, 12}},
        {"figures for other rows: one height", 12, 3, std::vector<size_t>(10, 1), {0, 4, 8, 12}},
        {"even work: one height", 12, 4, flat, {0, 3, 6, 9, 12}},
        {"work within each band's share: one height", 12, 4, middle, {0, 3, 6, 9, 12}},
        {"work in one band", 12, 4, narrow, {0, 4, 5, 6, 12}},
        {"all work on one row: a row each for the rest", 8, 4, top, {0, 1, 2, 3, 8}},
        {"more bands than rows", 3, 5, {1, 1, 1}, {0, 1, 2, 3}},
        {"one band", 7, 1, {1, 2, 3, 4, 5, 6, 7}, {0, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vBalancedBandEdges(c.height, c.count, c.work), c.edges);
    }
}

}  // namespace
