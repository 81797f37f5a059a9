/*
 * Checks padded fixed-point formatting and a bounded copy that reports whether the whole text
 * fitted.
 */
#include "indep/strutil/numtext.h"

#include <gtest/gtest.h>

namespace {

TEST(NumTextTest, FormatLikePrintf) {
    EXPECT_EQ(strFormatFixed(2.5, 2, 6, true), "002.50");
    EXPECT_EQ(strFormatFixed(-2.5, 1, 6, true), "-002.5");
    EXPECT_EQ(strFormatFixed(345678.0, 0, 6), "345678");
    EXPECT_EQ(strFormatFixed(7, 0, 3), "  7");
}

TEST(NumTextTest, BoundedCopyAlwaysTerminates) {
    char out[4] = {'x', 'x', 'x', 'x'};
    // Four bytes hold three characters and the terminator, so "abcdef" is cut to "abc".
    EXPECT_FALSE(boCopyBounded(out, sizeof out, "abcdef"));
    EXPECT_STREQ(out, "abc");
    EXPECT_TRUE(boCopyBounded(out, sizeof out, "ab"));
    EXPECT_STREQ(out, "ab");
    EXPECT_FALSE(boCopyBounded(out, 0, "ab"));
}

}  // namespace
