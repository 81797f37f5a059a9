#include "classlib/base/bytefield.h"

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
    EXPECT_FALSE(boReadLE(in, a));
    EXPECT_EQ(a, -2);
}

}  // namespace

namespace {

TEST(ByteFieldTest, BufferFieldsKeepTheirByteOrderAtAnyOffset) {
    unsigned char buf[11] = {};
    bytefield::PutLE<int16_t>(buf + 1, -2);
    bytefield::PutBE<uint32_t>(buf + 3, 0x11223344u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 7), std::string("\0\xFE\xFF\x11\x22\x33\x44", 7));
    EXPECT_EQ(bytefield::GetLE<int16_t>(buf + 1), -2);
    EXPECT_EQ(bytefield::GetBE<uint32_t>(buf + 3), 0x11223344u);
    EXPECT_EQ(bytefield::GetLE<uint32_t>(buf + 3), 0x44332211u);
    bytefield::PutLE<float>(buf + 7, -1.5f);
    EXPECT_EQ(bytefield::GetLE<float>(buf + 7), -1.5f);
}

}  // namespace
