/*
 * Checks the number validator with a table that gives two answers for each text, one while typing
 * and one when finished, and runs it again under a locale with a decimal comma. Further tests pin
 * the scanner's outcomes, the limits asserted by the constructors and the wording of the error
 * boxes, which a recording presenter catches. The directory validator and the character sets for
 * names are tested at the end.
 */
#include "win/owlext/validatr/floatval.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "classlib/base/tests/commalocale.h"
#include "indep/except/vxbase.h"
#include "testsupport/realdata.h"
#include "win/owlext/validatr/dirval.h"
#include "win/owlext/validatr/tests/recordedboxes.h"

namespace {

// The two answers are independent: "60" may be typed for 0 to 59 but is refused when finished, and
// a text with too many decimals is the reverse.
struct FloatCase {
    double min, max;
    int decimals;
    const char* text;
    bool input;  // accepted while typing
    bool valid;  // accepted as the finished text
};

void CheckTable(const std::vector<FloatCase>& table) {
    for (const FloatCase& c : table) {
        TFloatValidator v(c.min, c.max, c.decimals);
        // IsValidInput takes a string it may change, so it gets a copy and IsValid is asked about
        // the original text.
        std::string t = c.text;
        EXPECT_EQ(v.IsValidInput(t, false), c.input) << c.min << ".." << c.max << "/" << c.decimals << " '" << c.text << "'";
        EXPECT_EQ(v.IsValid(c.text), c.valid) << c.min << ".." << c.max << "/" << c.decimals << " '" << c.text << "'";
    }
}

// The free-form rows keep the minus sign even with a lower bound of 0, so "-1" can be typed and
// only the range refuses it. In the last two rows the upper bound is 60 - 0.000009999 =
// 59.999990001, just above the largest text with five decimals, so "59.99999" passes and "60" does
// not.
const std::vector<FloatCase> kTable = {
    // Minutes: no sign, no point.
    {0, 59, 0, "-", false, false},
    {0, 59, 0, "5.", false, false},
    {0, 59, 0, "+12", true, true},
    {0, 59, 0, "59", true, true},
    {0, 59, 0, "60", true, false},
    {0, 59, 0, "0", true, true},
    // Latitude with five decimals.
    {-90, 90, 5, "", true, false},
    {-90, 90, 5, "-", true, false},
    {-90, 90, 5, "-4", true, true},
    {-90, 90, 5, "-45.12345", true, true},
    {-90, 90, 5, "-45.123456", false, true},  // refused while typing only
    {-90, 90, 5, "90", true, true},
    {-90, 90, 5, "90.00001", true, false},
    {-90, 90, 5, "5.", true, false},
    {-90, 90, 5, "1-", false, false},
    {-90, 90, 5, "1e3", false, false},
    {-90, 90, 5, "4,5", false, false},
    // Bounds beyond 1e10 switch to free form.
    {0, 1e12, 3, "1.5e-3", true, true},
    {0, 1e12, 3, "1.123456", true, true},
    {0, 1e12, 3, "5e", true, false},
    {0, 1e12, 3, "5.e3", false, false},
    {0, 1e12, 3, "-1", true, false},
    {0, 1e12, 3, "1e12", true, true},
    // Seconds of an angle page with five decimals.
    {0, 60 - 0.9999e-5, 5, "59.99999", true, true},
    {0, 60 - 0.9999e-5, 5, "60", true, false},
};

TEST(FloatValidator, AcceptsAndRefusesByTable) { CheckTable(kTable); }

// The point must stay the decimal separator whatever the locale says: "-45.12345" still passes and
// "4,5" is still refused.
TEST(FloatValidator, SameAnswersUnderACommaDecimalLocale) {
    REQUIRE_COMMA_LOCALE(comma);
    CheckTable(kTable);
}

TEST(FloatValidator, ScannerOutcomes) {
    using S = TFloatValidator::Scan;
    EXPECT_EQ(TFloatValidator::ScanNumber(""), S::Incomplete);
    EXPECT_EQ(TFloatValidator::ScanNumber("5."), S::Incomplete);
    EXPECT_EQ(TFloatValidator::ScanNumber("5e"), S::Incomplete);
    EXPECT_EQ(TFloatValidator::ScanNumber("5e+"), S::Incomplete);
    EXPECT_EQ(TFloatValidator::ScanNumber(".5"), S::Complete);
    // This text walks through every state but Rejected: sign, integer, point, fraction, exponent,
    // its sign and its digits.
    EXPECT_EQ(TFloatValidator::ScanNumber("-5.25E-3"), S::Complete);
    EXPECT_EQ(TFloatValidator::ScanNumber("5.e3"), S::Rejected);
    EXPECT_EQ(TFloatValidator::ScanNumber("1-"), S::Rejected);
    EXPECT_EQ(TFloatValidator::ScanNumber("+-1"), S::Rejected);
}

TEST(FloatValidator, WithoutRangeAnyNumberStartIsValid) {
    // The single argument selects the constructor without a range, where IsValid is content with
    // the beginning of a number.
    TFloatValidator v(0);
    EXPECT_TRUE(v.IsValid(""));
    EXPECT_TRUE(v.IsValid("-"));
    EXPECT_FALSE(v.IsValid("1."));  // the point is not in the set
}

// Each line breaks one condition: bounds in the wrong order, decimals below -1, the largest double
// itself (the comparison is strict) and an infinite bound.
TEST(FloatValidator, ConstructorPreconditions) {
    EXPECT_THROW(TFloatValidator(2, 1, 0), VXAssert);
    EXPECT_THROW(TFloatValidator(0, 1, -2), VXAssert);
    EXPECT_THROW(TFloatValidator(0, std::numeric_limits<double>::max(), 0), VXAssert);
    EXPECT_THROW(TFloatValidator(-std::numeric_limits<double>::infinity(), 0, 0), VXAssert);
}

using ValidatorMessages = RecordedBoxes;

TEST_F(ValidatorMessages, FloatErrorNamesTheBounds) {
    REQUIRE_COMMA_LOCALE(comma);
    TFloatValidator(0, 90, 5).Error(nullptr);
    // Bounds beyond 1e10 drop the two decimals asked for, so the message shows 1e+11 instead of a
    // fixed number. Both texts keep the point in spite of the comma locale.
    TFloatValidator(-1e11, 1e11, 2).Error(nullptr);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].text, "Input value is not between 0.00000 and 90.00000");
    EXPECT_EQ(Boxes()[1].text, "Input value is not between -1e+11 and 1e+11");
    EXPECT_TRUE(Boxes()[0].style & os::MB_ICONWARNING);
}

TEST_F(ValidatorMessages, DirectoryValidatorNeedsAListableFolder) {
    testsupport::TempDir dir;
    // The temporary stream closes at the end of the statement, so the file exists before the
    // checks start.
    std::ofstream(dir / "file.txt") << "x";
    VDirectoryValidator v;
    EXPECT_TRUE(v.IsValid(dir.path().string()));
    EXPECT_FALSE(v.IsValid((dir / "missing").string()));
    EXPECT_FALSE(v.IsValid((dir / "file.txt").string()));
    EXPECT_FALSE(v.IsValid(""));
    // Error gets no text, so it can only name a path kept from an earlier check; checking the
    // missing folder last settles which one it is.
    v.IsValid((dir / "missing").string());
    v.Error(nullptr);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, (dir / "missing").string() + " is not a valid directory");
    // Typing is not filtered, even for characters that serve as wildcards.
    std::string anything = "?*";
    EXPECT_TRUE(v.IsValidInput(anything, false));
}

// The two sets differ: parentheses are allowed in a city name but not in a site name.
TEST(NameCharSets, CitiesAndSitesRefuseTheirSeparators) {
    EXPECT_TRUE(CityNameCharSet().HasAll("Saint-Lo (Manche)"));
    EXPECT_FALSE(CityNameCharSet().HasAll("a,b"));
    EXPECT_FALSE(SiteNameCharSet().HasAll("Site (2)"));
    EXPECT_TRUE(SiteNameCharSet().HasAll("Site 2 ~ north"));
    EXPECT_FALSE(SiteNameCharSet().HasAll("tab\there"));
}

}  // namespace
