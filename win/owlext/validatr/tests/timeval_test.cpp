/*
 * Checks the date, time and short-time validators on finished texts and on simulated typing. The
 * typing helper hands ever longer candidates to IsValidInput and keeps what comes back, so its
 * results show the separators that filling adds, the typed ones that are absorbed and the
 * keystrokes that are dropped.
 */
#include "win/owlext/validatr/timeval.h"

#include <gtest/gtest.h>

#include "classlib/base/tests/commalocale.h"
#include "win/owlext/validatr/tests/recordedboxes.h"

namespace {

// Types the text one character at a time as an edit does: a keystroke the
// validator refuses is dropped, one it accepts may be completed by it.
std::string Type(owl::TValidator& v, const std::string& keys) {
    std::string text;
    for (char k : keys) {
        std::string candidate = text + k;
        if (v.IsValidInput(candidate, false))
            text = candidate;
    }
    return text;
}

TEST(DateValidator, CalendarDays) {
    // 2000 is a leap year because 400 divides it, while 1900 is not; "03/12/31" fails because the
    // picture wants four digits for the year.
    TDateValidator v(true);
    struct { const char* text; bool valid; } cases[] = {
        {"2000/2/29", true},  {"1900/2/29", false}, {"2004/02/29", true}, {"2003/2/29", false},
        {"2003/13/1", false}, {"2003/0/1", false},  {"2003/4/31", false}, {"2003/12/31", true},
        {"2003/12", false},   {"", false},          {"03/12/31", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(v.IsValid(c.text), c.valid) << c.text;
    EXPECT_FALSE(v.HasOption(owl::TValidator::voOnAppend));
}

TEST(DateValidator, TypingFillsTheSeparators) {
    TDateValidator fill(true);
    EXPECT_EQ(Type(fill, "20030517"), "2003/05/17");
    // The typed slash after "2003/" is absorbed into the filled one. "2003/5/" then no longer fits
    // the filling picture, and the looser one lets the single-digit month stand.
    EXPECT_EQ(Type(fill, "2003/5/17"), "2003/5/17");
    EXPECT_EQ(Type(fill, "2003x/05"), "2003/05/");
    TDateValidator plain(false);
    EXPECT_EQ(Type(plain, "2003/5/17"), "2003/5/17");
    EXPECT_EQ(Type(plain, "20030517"), "20030517");  // typed so, it is no valid date
    EXPECT_FALSE(plain.IsValid("20030517"));
}

TEST(TimeValidator, TwoDecimalsSecondsOptional) {
    TTimeValidator v(true, 2, true);
    struct { const char* text; bool valid; } cases[] = {
        {"12:30", true},     {"12:30:15.25", true}, {"12:30:15", true}, {"24:00", false},
        {"23:60", false},    {"0:0", true},         {"12:30:60", false}, {"12:30:59.99", true},
        {"12", false},       {"12:30:15.255", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(v.IsValid(c.text), c.valid) << c.text;
    std::string third = "12:30:15.255";
    EXPECT_FALSE(v.IsValidInput(third, false));
    // Filling supplies both colons and the point; the last 5 would be a third decimal and is
    // dropped.
    EXPECT_EQ(Type(v, "123015255"), "12:30:15.25");
}

TEST(TimeValidator, SameAnswersUnderACommaDecimalLocale) {
    REQUIRE_COMMA_LOCALE(comma);
    TTimeValidator v(true, 2, true);
    EXPECT_TRUE(v.IsValid("12:30:15.25"));
    // The comma is refused even where the locale uses it as the decimal separator.
    EXPECT_FALSE(v.IsValid("12:30:15,25"));
    EXPECT_TRUE(v.IsValid("12:30:59.99"));
}

TEST(TimeValidator, WholeSecondsAndRequiredSeconds) {
    TTimeValidator whole(true, 0, true);
    EXPECT_TRUE(whole.IsValid("12:30:15"));
    EXPECT_FALSE(whole.IsValid("12:30:15.5"));
    // With no decimals allowed the point itself is refused, before any digit follows it.
    std::string point = "12:30:15.";
    EXPECT_FALSE(whole.IsValidInput(point, false));
    TTimeValidator required(false, 0, false);
    EXPECT_FALSE(required.IsValid("12:30"));
    // Required seconds mean a required second colon; the digits after it may be absent.
    EXPECT_TRUE(required.IsValid("12:30:"));
    EXPECT_TRUE(required.IsValid("12:30:05"));
}

using ShortTime = RecordedBoxes;

TEST_F(ShortTime, BoundsAndMessage) {
    TShortTimeValidator day("00:00", "23:59", true);
    EXPECT_TRUE(day.IsValid("23:59"));
    EXPECT_FALSE(day.IsValid("24:00"));
    EXPECT_EQ(Type(day, "0830"), "08:30");
    EXPECT_EQ(Type(day, "08:30"), "08:30");
    TShortTimeValidator office(8, 0, 17, 30, false);
    EXPECT_TRUE(office.IsValid("17:30"));
    // Times are compared in minutes, so the one-digit hour equals the bound "08:00". Both bounds
    // are allowed, and one minute beyond either is not.
    EXPECT_TRUE(office.IsValid("8:00"));
    EXPECT_FALSE(office.IsValid("17:31"));
    EXPECT_FALSE(office.IsValid("7:59"));
    office.Error(nullptr);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "The time must be between 08:00 and 17:30");
}

}  // namespace
