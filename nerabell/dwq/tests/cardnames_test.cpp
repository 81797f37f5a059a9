/*
 * Pins down how card file names, kinds, result codes and numbers are converted. The cases run from
 * a path to an eight-character card name, then back from such a name to its parts, and on to the
 * tables that tie letters, extensions and kinds together. The tests share no state, so they can
 * run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "nerabell/dwq/cardbase.h"

namespace {

// A card name is seven characters, upper-cased and padded with '*', followed by the kind letter.
// "SURVEYDATA.TXT" is cut to "SURVEYD" and gets 'P', with one flag for the cut and one for the
// extension. In "AB.C.DWQ" only the last dot starts the extension.
TEST(CardNames, NamesFromPathsCarryKindAndFlags) {
    struct Case {
        const char* path;
        const char* card;
        int32_t flags;
    };
    const Case cases[] = {
        {"JOB.DWQ", "JOB****A", 0},
        {"/home/u/site.qnt", "SITE***Z", 0},
        {"c:\\data\\Base.Qn2", "BASE***Y", 0},
        {"SURVEYDATA.TXT", "SURVEYDP", dwq::kNameTooLong | dwq::kNameOtherExtension},
        {"NOEXT", "NOEXT**P", dwq::kNameNoExtension},
        {"job 1.plk", "JOB.1**P", 0},
        {"AB.C.DWQ", "AB.C***A", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string card;
        EXPECT_EQ(dwq::CardNameFromPath(c.path, &card), c.flags);
        EXPECT_EQ(card, c.card);
    }
    EXPECT_EQ(dwq::CardMakeName("field-book1", 'A'), "FIELD-BA");
    EXPECT_EQ(dwq::CardMakeName("job 1", 'A'), "JOB.1**A");
    // Conversion goes byte by byte: both UTF-8 bytes of each accented letter become dots, giving
    // five characters before the padding.
    EXPECT_EQ(dwq::CardMakeName("\xC3\xA9t\xC3\xA9", 'P'), "..T..**P");
}

TEST(CardNames, SplitValidateAndSanitise) {
    std::string name = "JOB.1**A";
    // The split works in place: it returns the letter and leaves the name without its padding.
    EXPECT_EQ(dwq::CardSplitName(&name), 'A');
    EXPECT_EQ(name, "JOB.1");
    name = "ABCDEFGZ";
    EXPECT_EQ(dwq::CardSplitName(&name), 'Z');
    EXPECT_EQ(name, "ABCDEFG");

    for (const char* good : {"JOB", "a_b-&.1", "ABCDEFG"})
        EXPECT_TRUE(dwq::CardNameIsValid(good)) << good;
    // Eight characters are too many because the eighth place belongs to the kind letter.
    for (const char* bad : {"", "ABCDEFGH", "A B", "a/b", "..\\x"})
        EXPECT_FALSE(dwq::CardNameIsValid(bad)) << bad;
    // Names from the card never carry path separators or control bytes.
    EXPECT_EQ(dwq::CardNameSanitize("../etc"), "...etc");
    // The literal is in two pieces because the hex escape would otherwise swallow the letters c to
    // f as further digits.
    EXPECT_EQ(dwq::CardNameSanitize("ab\x01" "cdefgh"), "ab.cdef");
}

TEST(CardNames, KindsAndTheirLists) {
    EXPECT_EQ(dwq::KindOfExtension(".qnt"), dwq::kKindQnt);
    EXPECT_EQ(dwq::KindOfExtension(".TXT"), 0);
    EXPECT_STREQ(dwq::KindExtension(dwq::KindOfLetter('Y')), ".QN2");
    EXPECT_EQ(dwq::KindOfLetter('Q'), dwq::kKindDwq);
    const int32_t qntOnly[] = {17, 0};
    const int32_t any[] = {15, 31, 0};
    EXPECT_TRUE(dwq::KindListAllows(nullptr, 21));
    EXPECT_TRUE(dwq::KindListAllows(qntOnly, 17));
    EXPECT_FALSE(dwq::KindListAllows(qntOnly, 15));
    EXPECT_TRUE(dwq::KindListAllows(any, 21));
}

TEST(CardNames, ResultMapAndNumbers) {
    struct Case {
        int32_t code, mapped;
    };
    // Zero, -1 and 2092 pass through unchanged, while 0x6F, 112 and 1999 all end at 2000.
    const Case cases[] = {{0, 0},       {1, 2000},    {-1, -1},     {0x11, 2001}, {0x12, 2002}, {0x13, 2003},
                          {0x15, 2004}, {0x58, 2004}, {0x21, 2005}, {0x26, 2005}, {0x41, 2005}, {0x25, 2006},
                          {0x52, 2007}, {0x5A, 2007}, {0x53, 2008}, {0x64, 2008}, {0x56, 2009}, {0x57, 2010},
                          {0x6F, 2000}, {112, 2000},  {1999, 2000}, {2092, 2092}};
    for (const auto& c : cases)
        EXPECT_EQ(dwq::CardMapResult(c.code), c.mapped) << c.code;
    EXPECT_EQ(dwq::CardParseNumber("00B00", 16), 0xB00u);
    EXPECT_EQ(dwq::CardParseNumber("129", 10), 129u);
    // One digit outside the base makes the whole number 0; the leading 12 is not kept.
    EXPECT_EQ(dwq::CardParseNumber("12A", 10), 0u);
    EXPECT_EQ(dwq::RecordChecksum("HELLO"), 0x60);
}

}  // namespace
