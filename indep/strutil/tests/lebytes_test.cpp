/*
 * Writes three values of different widths as little-endian bytes, compares the exact bytes, and
 * reads them back in the same order.
 */
#include "indep/strutil/lebytes.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(LEBytesTest, WritesLeastSignificantByteFirstAndReadsBack) {
    std::ostringstream out;
    vWriteLE<int16_t>(out, -2);
    vWriteLE<uint32_t>(out, 0x11223344u);
    vWriteLE<double>(out, 1.0);
    EXPECT_EQ(out.str(), std::string("\xFE\xFF\x44\x33\x22\x11\0\0\0\0\0\0\xF0\x3F", 14));
    std::istringstream in(out.str());
    int16_t a = 0;
    uint32_t b = 0;
    double c = 0;
    EXPECT_TRUE(boReadLE(in, a) && boReadLE(in, b) && boReadLE(in, c));
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, 0x11223344u);
    EXPECT_EQ(c, 1.0);
    // All 14 bytes are consumed, so this read fails and must leave a unchanged.
    EXPECT_FALSE(boReadLE(in, a));
    EXPECT_EQ(a, -2);
}

}  // namespace
