/*
 * Checks text matching against picture masks, the validators for pictures and whole-number ranges,
 * and character sets. The mask table runs each input through a fresh TPicture and compares both
 * the result and the text, because matching may fill in or change the case of what was typed. The
 * validator tests keep two questions apart: whether text is acceptable while being typed, and
 * whether it is valid as a finished entry.
 */
#include "platform/ui/pictval.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/ui/filtval.h"

namespace owl {
namespace {

// One row of the mask table; in the rows that expect prError, the text after matching equals the
// input.
struct PictureCase {
    const char* picture;
    const char* input;
    bool autoFill;
    TPicResult result;
    const char* after;  // the text after matching (filled or case-changed)
};

class PictureTable : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureTable, MatchesAndFills) {
    const PictureCase& c = GetParam();
    // Match changes its argument in place, so it works on a copy and the row's input stays
    // available for the messages.
    std::string text = c.input;
    EXPECT_EQ(TPicture(c.picture).Match(text, c.autoFill), c.result) << c.picture << " / " << c.input;
    EXPECT_EQ(text, c.after) << c.picture << " / " << c.input;
}

// With "#[#]:#[#]", "1" is not filled because a second digit may still follow, while "12" can only
// go on with the colon and becomes "12:". Case changes need no auto-fill: "!@" turns "xy" into
// "Xy" with it off. Literals match in either case, and a fill keeps what was typed, so "f" becomes
// "feb", not "Feb". A semicolon makes the next character a literal, so ";#;*#" wants "#*" and then
// a digit.
INSTANTIATE_TEST_SUITE_P(
    Masks, PictureTable,
    ::testing::Values(
        // The date picture.
        PictureCase{"####/#[#]/#[#]", "", false, prEmpty, ""},
        PictureCase{"####/#[#]/#[#]", "2000/2/29", false, prComplete, "2000/2/29"},
        PictureCase{"####/#[#]/#[#]", "2000/02/29", false, prComplete, "2000/02/29"},
        PictureCase{"####/#[#]/#[#]", "2000/2", false, prIncomplete, "2000/2"},
        PictureCase{"####/#[#]/#[#]", "2000/123", false, prError, "2000/123"},
        PictureCase{"####/#[#]/#[#]", "200a", false, prError, "200a"},
        // Auto-fill types the literal that must come next, and only that.
        PictureCase{"*4#/##/##", "2003", true, prIncomplete, "2003/"},
        PictureCase{"*4#/##/##", "2003/05", true, prIncomplete, "2003/05/"},
        PictureCase{"*4#/##/##", "2003/05/17", true, prComplete, "2003/05/17"},
        PictureCase{"*4#/##/##", "2003", false, prIncomplete, "2003"},
        PictureCase{"#[#]:#[#]", "1", true, prIncomplete, "1"},
        PictureCase{"#[#]:#[#]", "12", true, prIncomplete, "12:"},
        PictureCase{"#[#]:#[#]", "1:", true, prIncomplete, "1:"},
        PictureCase{"#[#]:#[#]", "123", true, prError, "123"},
        // Optional tails and open repetition.
        PictureCase{"#[#]:#[#][:[#[#][.[*0#]]]]", "12:30", false, prComplete, "12:30"},
        PictureCase{"#[#]:#[#][:[#[#][.[*0#]]]]", "12:30:15.25", false, prComplete, "12:30:15.25"},
        PictureCase{"#[#]:#[#][:[#[#][.[*0#]]]]", "12:30:15.2555", false, prComplete, "12:30:15.2555"},
        PictureCase{"#[#]:#[#][:[#[#][.[*0#]]]]", "12:30:15.x", false, prError, "12:30:15.x"},
        PictureCase{"[#[#]][:][#[#]][:][#[#]][.]*0#", ":", false, prComplete, ":"},
        PictureCase{"*4[#][/][#[#]][/][#[#]]", "2003/5/", false, prComplete, "2003/5/"},
        PictureCase{"*4[#][/][#[#]][/][#[#]]", "2003/1/2/", false, prError, "2003/1/2/"},
        // Counted repetition of a group, alternatives, literals and case.
        PictureCase{"*3{#,?}", "1a2", false, prComplete, "1a2"},
        PictureCase{"*3{#,?}", "1a", false, prIncomplete, "1a"},
        PictureCase{"*3{#,?}", "1a2b", false, prError, "1a2b"},
        PictureCase{"{Jan,Feb}", "feb", false, prComplete, "feb"},
        PictureCase{"{Jan,Feb}", "f", true, prComplete, "feb"},
        PictureCase{"&&-##", "ab", true, prIncomplete, "AB-"},
        PictureCase{"!@", "xy", false, prComplete, "Xy"},
        PictureCase{";#;*#", "#*5", false, prComplete, "#*5"},
        PictureCase{";#;*#", "5", false, prError, "5"}));

// The constructor itself throws, for an unclosed or stray bracket, an unclosed brace, and an
// escape or repetition with nothing usable after it.
TEST(Picture, RefusesMalformedPictures) {
    for (const char* bad : {"[#", "#]", "{#", "#;", "#*", "*,#"})
        EXPECT_THROW(TPicture{bad}, std::invalid_argument) << bad;
}

TEST(PictureValidator, ValidOnlyWhenCompleteOrEmpty) {
    TPXPictureValidator v("#[#]:##", true);
    std::string typed = "12";
    EXPECT_TRUE(v.IsValidInput(typed, false));
    EXPECT_EQ(typed, "12:");
    // The call above wrote the colon into the string, so it is set again before trying the same
    // input without the fill.
    typed = "12";
    EXPECT_TRUE(v.IsValidInput(typed, true));  // fill suppressed
    EXPECT_EQ(typed, "12");
    // The second digit after the colon is required, so this is a good start but not a finished
    // entry; the empty text passes although the picture asks for digits.
    EXPECT_FALSE(v.IsValid("12:3"));
    EXPECT_TRUE(v.IsValid("12:30"));
    EXPECT_TRUE(v.IsValid(""));
    EXPECT_TRUE(v.HasOption(TValidator::voOnAppend));
}

TEST(RangeValidator, WholeNumbersWithinBounds) {
    // Typing is checked more loosely than the finished value: "10000" and "1+2" may be typed but
    // are not valid. A minus is refused at once here because the range has no negative numbers,
    // and unlike with the picture validator an empty text is not valid.
    TRangeValidator week(0, 9999);
    struct { const char* text; bool input; bool valid; } cases[] = {
        {"", true, false}, {"+", true, false}, {"0", true, true},      {"9999", true, true},
        {"10000", true, false}, {"-1", false, false}, {"12a", false, false}, {"1+2", true, false},
    };
    for (const auto& c : cases) {
        std::string t = c.text;
        EXPECT_EQ(week.IsValidInput(t, false), c.input) << c.text;
        EXPECT_EQ(week.IsValid(c.text), c.valid) << c.text;
    }
    // A lower bound below zero lets the minus be typed.
    TRangeValidator signedRange(-5, 5);
    std::string minus = "-";
    EXPECT_TRUE(signedRange.IsValidInput(minus, false));
    EXPECT_TRUE(signedRange.IsValid("-5"));
}

TEST(CharSet, RangesAndSingleCharacters) {
    // The hyphen makes this a range from space to tilde, which leaves out the tab, rather than
    // three single characters.
    TCharSet set(" -~");
    EXPECT_TRUE(set.Has('~'));
    EXPECT_TRUE(set.Has(' '));
    EXPECT_FALSE(set.Has('\t'));
    // Removes the two characters singly; one slash is then enough to make HasAll fail.
    set -= "/,";
    EXPECT_FALSE(set.HasAll("a/b"));
    EXPECT_TRUE(set.HasAll("Saint Lo"));
}

}  // namespace
}  // namespace owl
