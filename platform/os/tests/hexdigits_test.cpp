/*
 * Checks the hex digit helpers both ways: characters to values, where -1 stands for a character
 * that is no digit, and bytes to two digits of text in upper or lower case.
 */
#include "platform/os/hexdigits.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// The characters either side of each digit range are no digits.
TEST(HexDigits, ValuesAndTheirEdges) {
    struct Case {
        char c;
        int value;
    } cases[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15}, {'/', -1}, {':', -1},
                 {'@', -1}, {'G', -1}, {'`', -1}, {'g', -1}, {'\0', -1}, {'\xB0', -1}, {'\xE1', -1}};
    for (const Case& c : cases) {
        // Through unsigned char, '\xB0' is traced as 176, not as a negative number where char is
        // signed.
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.c)));
        EXPECT_EQ(os::HexValue(c.c), c.value);
    }
    EXPECT_EQ(os::HexByte('7', 'f'), 0x7F);
    EXPECT_EQ(os::HexByte('F', '0'), 0xF0);
    EXPECT_EQ(os::HexByte('0', 'x'), -1);
    EXPECT_EQ(os::HexByte('x', '0'), -1);
}

TEST(HexDigits, BytesSpelledInEitherCase) {
    std::string upper, lower;
    for (int b : {0x00, 0x0A, 0x9F, 0xFF}) {
        os::AppendHexByte(upper, static_cast<uint8_t>(b));
        os::AppendHexByte(lower, static_cast<uint8_t>(b), os::HexCase::Lower);
    }
    EXPECT_EQ(upper, "000A9FFF");
    EXPECT_EQ(lower, "000a9fff");
    // 0x1C & 0x0F is 12, so 'C'.
    EXPECT_EQ(os::HexDigit(0x1C), 'C') << "only the low four bits";
}

}  // namespace
