/*
 * Tests the helpers that turn bytes into hex text and back, and the one that reverses bytes in
 * place. The buffers are filled with known values first, so a byte written past the count, or one
 * that should have been written and was not, shows up.
 */
#include "classlib/base/hextext.h"

#include <array>
#include <cstring>

#include <gtest/gtest.h>

namespace {

TEST(ReverseBytes, ReversesInPlace)
{
    unsigned char b[] = {1, 2, 3, 4, 5};
    // Only four of the five bytes are reversed; the 5 at the end must stay where it is.
    ReverseBytes(b, 4);
    EXPECT_EQ(std::memcmp(b, "\x04\x03\x02\x01\x05", 5), 0);
    // Nothing to compare here: both calls pass if they return without touching memory.
    ReverseBytes(b, 0);
    ReverseBytes(nullptr, 4);
}

TEST(HexToInt, ReadsUpToEightDigitsOfEitherCase)
{
    // Reading stops at the first character that is not a hex digit, so "7G" gives 7, and after
    // eight digits, so the 9 of "123456789" is left out.
    struct Case {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"2DFD2D88", 0x2DFD2D88u}, {"2dfd2d88", 0x2DFD2D88u}, {"1a", 0x1Au},
        {"ff\r\n", 0xFFu},         {"123456789", 0x12345678u}, {"", 0u},
        {"xyz", 0u},               {"7G", 7u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HexToInt(c.text), c.value) << c.text;
    EXPECT_EQ(HexToInt(nullptr), 0u);
}

TEST(HexToBytes, StopsAtALoneDigitAndZeroesAfterABadOne)
{
    std::array<char, 3> b{'\x11', '\x22', '\x33'};
    HexToBytes("4A7", b.data(), 2);
    EXPECT_EQ(b[0], '\x4A');
    EXPECT_EQ(b[1], '\x22');  // the lone 7 is ignored, the byte untouched

    b = {'\x11', '\x22', '\x33'};
    HexToBytes("4AZZ", b.data(), 3);
    EXPECT_EQ(b, (std::array<char, 3>{'\x4A', 0, 0}));

    b = {'\x11', '\x22', '\x33'};
    HexToBytes("ffEE0102", b.data(), 2);  // never more than count
    EXPECT_EQ(b, (std::array<char, 3>{'\xFF', '\xEE', '\x33'}));

    HexToBytes(nullptr, b.data(), 3);
    EXPECT_EQ(b[0], '\xFF');
}

TEST(BytesToHex, LowerCaseWithTerminator)
{
    const unsigned char bytes[] = {0x00, 0xAB, 0x7F};
    // Two digits for each of three bytes and the terminator. The fill with Q makes a missing
    // terminator visible.
    char text[7];
    std::memset(text, 'Q', sizeof text);
    BytesToHex(bytes, text, 3);
    EXPECT_STREQ(text, "00ab7f");
}

}  // namespace
