// The 8-bit texts of files and the receiver link are Windows-1252.

#include <gtest/gtest.h>

#include "halvork/core/ansi.h"

namespace {

using namespace halvork;

TEST(AnsiText, Windows1252BothWays)
{
    struct Case {
        std::u16string wide;
        std::string ansi;
    };
    const Case cases[] = {
        {u"", ""},
        {u"Base 1", "Base 1"},
        {std::u16string(u"a\0\x7f\r\n", 5), std::string("a\0\x7f\r\n", 5)},  // controls and NUL as they are
        {u"Base 1 \u00b0", "Base 1 \xb0"},  // one character past ASCII converts the whole text
        {u"Gr\u00fcn \u00e9t\u00e9", "Gr\xfc" "n \xe9t\xe9"},
        {u"\u20ac 5", "\x80 5"},           // the euro sign is 0x80, not Latin-1
        {u"\u2019s \u2026", "\x92s \x85"},  // quote and ellipsis of the 0x80-0x9F row
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideToAnsi(c.wide), c.ansi);
        EXPECT_EQ(AnsiToWide(c.ansi), c.wide);
    }
}

TEST(AnsiText, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    EXPECT_EQ(WideToAnsi(u"a\u0416b"), "a?b");         // Cyrillic
    EXPECT_EQ(WideToAnsi(u"x\U0001F600y"), "x?y");     // a pair of surrogates is one character
    EXPECT_EQ(WideToAnsi(std::u16string(1, char16_t(0xD800)) + u"z"), "?z");  // a lone half
}

TEST(AnsiText, EveryByteSurvivesARoundTrip)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(WideToAnsi(AnsiToWide(all)), all);
}

TEST(AnsiText, ConvertsAtMost1024Units)
{
    EXPECT_EQ(WideToAnsi(std::u16string(1500, u'a')).size(), 1024u);
    EXPECT_EQ(AnsiToWide(std::string(1500, 'a')).size(), 1024u);
}

}  // namespace
