/*
 * Tests the little-endian and big-endian field functions for streams and buffers. Two tests
 * compare with byte strings written out by hand; another runs lists of values through
 * ExpectAgreesByteForByte, which takes its expected bytes from BytesByShifts and so does not
 * depend on the host's order. The last checks that NaN bit patterns survive.
 */
#include "classlib/base/bytefield.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(LEBytesTest, WritesLeastSignificantByteFirstAndReadsBack) {
    std::ostringstream out;
    vWriteLE<int16_t>(out, -2);
    vWriteLE<uint32_t>(out, 0x11223344u);
    vWriteLE<double>(out, 1.0);
    // The length 14 (2 + 4 + 8) is given because the text holds NULs, which would end a plain
    // literal early. 1.0 has the bits 0x3FF0000000000000, so F0 3F come last.
    EXPECT_EQ(out.str(), std::string("\xFE\xFF\x44\x33\x22\x11\0\0\0\0\0\0\xF0\x3F", 14));
    std::istringstream in(out.str());
    int16_t a = 0;
    uint32_t b = 0;
    double c = 0;
    EXPECT_TRUE(boReadLE(in, a) && boReadLE(in, b) && boReadLE(in, c));
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, 0x11223344u);
    EXPECT_EQ(c, 1.0);
    // All 14 bytes are used up, so this read must fail and leave the earlier value in place.
    EXPECT_FALSE(boReadLE(in, a));
    EXPECT_EQ(a, -2);
}

}  // namespace

namespace {

TEST(ByteFieldTest, BufferFieldsKeepTheirByteOrderAtAnyOffset) {
    // Room for the fields at offsets 1, 3 and 7, with 2, 4 and 4 bytes; byte 0 must stay zero.
    unsigned char buf[11] = {};
    bytefield::PutLE<int16_t>(buf + 1, -2);
    bytefield::PutBE<uint32_t>(buf + 3, 0x11223344u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 7), std::string("\0\xFE\xFF\x11\x22\x33\x44", 7));
    EXPECT_EQ(bytefield::GetLE<int16_t>(buf + 1), -2);
    EXPECT_EQ(bytefield::GetBE<uint32_t>(buf + 3), 0x11223344u);
    // Reading the big-endian field in the other order must give the bytes reversed.
    EXPECT_EQ(bytefield::GetLE<uint32_t>(buf + 3), 0x44332211u);
    bytefield::PutLE<float>(buf + 7, -1.5f);
    EXPECT_EQ(bytefield::GetLE<float>(buf + 7), -1.5f);
}

}  // namespace

namespace {

// The fields as built one byte at a time from their numeric value: what every
// reader must agree with whatever the host's order.
template <class T>
std::string BytesByShifts(T value, bool little) {
    // Shifts need an integer, so floating-point values are taken by their bit pattern.
    auto bits = std::bit_cast<bytefield::Bits<T>>(value);
    std::string bytes(sizeof(T), '\0');
    // For 0x1234 the first pass yields 0x34, placed at index 0 in little-endian order and at index
    // 1 in big-endian order.
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[little ? i : sizeof(T) - 1 - i] = static_cast<char>(bits >> (8 * i));
    return bytes;
}

template <class T>
void ExpectAgreesByteForByte(const std::vector<T>& values) {
    for (const T value : values) {
        for (const bool little : {true, false}) {
            // The unary plus promotes one-byte types to int, so a failure shows a number and not a
            // character.
            SCOPED_TRACE(testing::Message() << sizeof(T) << "-byte " << +value << (little ? " LE" : " BE"));
            const std::string want = BytesByShifts(value, little);
            // Odd offsets: the fields of a record are rarely aligned.
            unsigned char buf[sizeof(T) + 3] = {};
            if (little)
                bytefield::PutLE(buf + 3, value);
            else
                bytefield::PutBE(buf + 3, value);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(buf + 3), sizeof(T)), want);
            // Reads from the expected bytes, not from buf, so that a writer and a reader with the
            // same mistake cannot cancel out.
            const T back = little ? bytefield::GetLE<T>(want.data()) : bytefield::GetBE<T>(want.data());
            // Compared as bits because -0.0 == 0.0 would hide a lost sign.
            EXPECT_EQ(std::bit_cast<bytefield::Bits<T>>(back), std::bit_cast<bytefield::Bits<T>>(value));
        }
    }
}

TEST(ByteFieldTest, EveryTypeAndOrderAgreesWithTheFieldBuiltByteByByte) {
    ExpectAgreesByteForByte<uint8_t>({0, 1, 0x7F, 0x80, 0xFF});
    ExpectAgreesByteForByte<int8_t>({0, -1, 127, -128});
    // 0x00FF and 0xFF00 turn into each other when swapped, which exposes a wrong order; 0 and
    // 0xFFFF look the same both ways.
    ExpectAgreesByteForByte<uint16_t>({0, 1, 0x00FF, 0xFF00, 0x1234, 0xFFFF});
    ExpectAgreesByteForByte<int16_t>({0, -1, -2, 0x7FFF, -0x8000, 0x1234});
    ExpectAgreesByteForByte<char16_t>({u'A', u'\u20AC', u'\xFFFF'});
    ExpectAgreesByteForByte<uint32_t>({0, 1, 0x11223344u, 0x80000000u, 0xFFFFFFFFu});
    ExpectAgreesByteForByte<int32_t>({0, -1, 0x7FFFFFFF, INT32_MIN, -123456789});
    ExpectAgreesByteForByte<uint64_t>({0, 1, 0x0102030405060708ull, 0x8000000000000000ull, ~0ull});
    ExpectAgreesByteForByte<int64_t>({0, -1, INT64_MIN, 0x0102030405060708ll});
    // 1e-45f here and 5e-324 below round to the smallest subnormals, where just the lowest bit is
    // set.
    ExpectAgreesByteForByte<float>({0.0f, -0.0f, 1.0f, -1.5f, 3.4e38f, 1e-45f,
                                    std::numeric_limits<float>::infinity()});
    ExpectAgreesByteForByte<double>({0.0, -0.0, 1.0, -1.5, 1e308, 5e-324, 6378137.0,
                                     -std::numeric_limits<double>::infinity()});
}

TEST(ByteFieldTest, NaNPayloadsSurviveTheRoundTrip) {
    // The first pattern is a quiet NaN with a payload, the second a negative signalling one.
    for (const uint64_t bits : {0x7FF8000000000001ull, 0xFFF4000000000000ull}) {
        unsigned char buf[8];
        bytefield::PutBE(buf, std::bit_cast<double>(bits));
        // A NaN never equals itself, so the check has to be on the bits.
        EXPECT_EQ(std::bit_cast<uint64_t>(bytefield::GetBE<double>(buf)), bits);
        bytefield::PutLE(buf, std::bit_cast<double>(bits));
        EXPECT_EQ(std::bit_cast<uint64_t>(bytefield::GetLE<double>(buf)), bits);
    }
}

}  // namespace
