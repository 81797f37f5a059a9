/*
 * Checks division rounded down, where the remainder takes the divisor's sign: -7 by 3 gives -3 and
 * 2, since -3 * 3 + 2 = -7.
 */
#include "indep/math/intdiv.h"

#include <gtest/gtest.h>

namespace {

TEST(IntDivTest, RoundsTowardMinusInfinity) {
    struct Case {
        int64_t a, b, q, r;
    } cases[] = {{7, 3, 2, 1}, {-7, 3, -3, 2}, {-6, 3, -2, 0}, {0, 5, 0, 0}, {7, -3, -3, -2}, {-1, 60480000, -1, 60479999}};
    for (const Case& c : cases) {
        EXPECT_EQ(lFloorDiv(c.a, c.b), c.q) << c.a << "/" << c.b;
        EXPECT_EQ(lFloorMod(c.a, c.b), c.r) << c.a << "%" << c.b;
    }
}

}  // namespace
