#include "indep/strutil/numtext.h"

#include <gtest/gtest.h>


namespace {

TEST(NumTextTest, ScanAndFormatLikeScanfAndPrintf) {
    struct Case {
        const char* text;
        bool ok;
        double value;
        std::size_t consumed;
    } cases[] = {
        {"  12.5xyz", true, 12.5, 6}, {"-3e2", true, -300, 4}, {"+.5", true, 0.5, 3},
        {"1,5", true, 1, 1},          {"abc", false, 0, 0},    {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        const char* p = c.text;
        double value = 0;
        EXPECT_EQ(boScanDouble(p, value), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        EXPECT_EQ(static_cast<std::size_t>(p - c.text), c.consumed) << c.text;
    }
    EXPECT_EQ(strFormatFixed(2.5, 2, 6, true), "002.50");
    EXPECT_EQ(strFormatFixed(-2.5, 1, 6, true), "-002.5");
    EXPECT_EQ(strFormatFixed(345678.0, 0, 6), "345678");
    EXPECT_EQ(strFormatFixed(7, 0, 3), "  7");
}

TEST(NumTextTest, ScanIntStopsAtFirstNonDigit) {
    const char* text = " -12:34";
    const char* p = text;
    long value = 0;
    ASSERT_TRUE(boScanInt(p, value));
    EXPECT_EQ(value, -12);
    EXPECT_EQ(*p, ':');
    const char* none = "x";
    EXPECT_FALSE(boScanInt(none, value));
    EXPECT_EQ(value, -12);
}

TEST(NumTextTest, BoundedCopyAlwaysTerminates) {
    char out[4] = {'x', 'x', 'x', 'x'};
    EXPECT_FALSE(boCopyBounded(out, sizeof out, "abcdef"));
    EXPECT_STREQ(out, "abc");
    EXPECT_TRUE(boCopyBounded(out, sizeof out, "ab"));
    EXPECT_STREQ(out, "ab");
    EXPECT_FALSE(boCopyBounded(out, 0, "ab"));
}

}  // namespace
