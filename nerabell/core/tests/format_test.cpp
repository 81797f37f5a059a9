/*
 * Checks the printf-like formatter for BSTRs and the loading of texts by number. Each formatting
 * call writes its result through a BSTR pointer, replacing the string held there, and returns the
 * length in characters, so a test frees only the last string. A table covers the conversions one
 * by one; further tests cover %n, the length limit and the text table behind Module().
 */
#include <functional>

#include <gtest/gtest.h>

#include "nerabell/core/bstrformat.h"
#include "nerabell/core/strings.h"

namespace {

using nerabell::BstrFormat;

// One row: a label for failure messages, the expected text, and the call wrapped in a function,
// because argument lists differ from row to row.
struct Case {
    const char* name;
    std::u16string want;
    std::function<int(BSTR*)> format;
};

std::string Show(const std::u16string& s) { return com::WideToUtf8(s); }

TEST(Format, ConversionsOfTheSubset)
{
    // Several rows differ from standard printf and must stay so: %#x of 0 keeps its prefix, %.0s
    // prints the whole string, a negative * width pads with zeros instead of aligning left, and
    // %lf without a precision prints no decimals (1.75 gives 2). 2.5 rounds to 3, not to the even
    // 2. A skipped conversion takes no argument: in [%e]%d the 7 goes to %d. %c keeps the low 16
    // bits, 0x100E9 giving 0xE9, and %hu likewise turns 0x1FFFF into 65535.
    const Case cases[] = {
        {"d", u"42", [](BSTR* o) { return BstrFormat(o, u"%d", 42); }},
        {"width", u"   42", [](BSTR* o) { return BstrFormat(o, u"%5d", 42); }},
        {"left", u"42   |", [](BSTR* o) { return BstrFormat(o, u"%-5d|", 42); }},
        {"zeros", u"00042", [](BSTR* o) { return BstrFormat(o, u"%05d", 42); }},
        {"plus", u"+42", [](BSTR* o) { return BstrFormat(o, u"%+d", 42); }},
        {"negative zeros", u"-0042", [](BSTR* o) { return BstrFormat(o, u"%05d", -42); }},
        {"i min", u"-2147483648", [](BSTR* o) { return BstrFormat(o, u"%i", INT32_MIN); }},
        {"x", u"ff", [](BSTR* o) { return BstrFormat(o, u"%x", 255); }},
        {"#X", u"0XFF", [](BSTR* o) { return BstrFormat(o, u"%#X", 255); }},
        {"#x of 0", u"0x0", [](BSTR* o) { return BstrFormat(o, u"%#x", 0); }},
        {"o", u"377", [](BSTR* o) { return BstrFormat(o, u"%o", 255); }},
        {"#o", u"0377", [](BSTR* o) { return BstrFormat(o, u"%#o", 255); }},
        {"u of -1", u"4294967295", [](BSTR* o) { return BstrFormat(o, u"%u", -1); }},
        {"hd", u"-1", [](BSTR* o) { return BstrFormat(o, u"%hd", 65535); }},
        {"hu", u"65535", [](BSTR* o) { return BstrFormat(o, u"%hu", 0x1FFFF); }},
        {"precision", u"007", [](BSTR* o) { return BstrFormat(o, u"%.3d", 7); }},
        {"c", u"[\u00e9]", [](BSTR* o) { return BstrFormat(o, u"[%c]", 0x100E9); }},
        {"s cut", u"ab", [](BSTR* o) { return BstrFormat(o, u"%.2s", u"abcd"); }},
        {"s .0 whole", u"abcd", [](BSTR* o) { return BstrFormat(o, u"%.0s", u"abcd"); }},
        {"s null", u"<>", [](BSTR* o) { return BstrFormat(o, u"<%s>", static_cast<const char16_t*>(nullptr)); }},
        {"s plus", u"+ab", [](BSTR* o) { return BstrFormat(o, u"%+s", u"ab"); }},
        {"* width", u"   7", [](BSTR* o) { return BstrFormat(o, u"%*d", 4, 7); }},
        {"* negative", u"0007", [](BSTR* o) { return BstrFormat(o, u"%*d", -4, 7); }},
        {"* precision", u"xy", [](BSTR* o) { return BstrFormat(o, u"%.*s", 2, u"xyz"); }},
        {"0.0lf", u"3", [](BSTR* o) { return BstrFormat(o, u"%0.0lf", 2.5); }},
        {".2lf", u"3.14", [](BSTR* o) { return BstrFormat(o, u"%.2lf", 3.14159); }},
        {"#.0lf", u"2.", [](BSTR* o) { return BstrFormat(o, u"%#.0lf", 2.0); }},
        {"lf", u"2", [](BSTR* o) { return BstrFormat(o, u"%lf", 1.75); }},
        {"f reads a double", u"0.10", [](BSTR* o) { return BstrFormat(o, u"%.2f", 0.1); }},
        {"Lf", u"12.500", [](BSTR* o) { return BstrFormat(o, u"%.3Lf", 12.5L); }},
        {"f power of ten", u"10", [](BSTR* o) { return BstrFormat(o, u"%.0f", 9.5); }},
        {"f negative", u"-1.5", [](BSTR* o) { return BstrFormat(o, u"%.1f", -1.46); }},
        {"f width", u"  104", [](BSTR* o) { return BstrFormat(o, u"%5.0lf", 104.2); }},
        {"f infinite", u"inf", [](BSTR* o) { return BstrFormat(o, u"%f", HUGE_VAL); }},
        {"e skipped", u"[]7", [](BSTR* o) { return BstrFormat(o, u"[%e]%d", 7); }},
        {"unknown skipped", u"ab", [](BSTR* o) { return BstrFormat(o, u"a%yb"); }},
        {"percent", u"50%", [](BSTR* o) { return BstrFormat(o, u"%d%%", 50); }},
        {"ends at a bare %", u"ab", [](BSTR* o) { return BstrFormat(o, u"ab%-5"); }},
        {"estimate", u"Total = 104 Seconds.  Remaining = 3 Seconds.",
         [](BSTR* o) { return nerabell::BstrFormatResource(o, nerabell::Module(), nerabell::kTextEstimate, 104.2, 2.6); }},
    };
    for (const auto& c : cases) {
        BSTR out = SysAllocString(u"old");  // replaced and freed
        int n = c.format(&out);
        EXPECT_EQ(std::u16string(out), c.want) << c.name << ": " << Show(out);
        EXPECT_EQ(n, static_cast<int>(c.want.size())) << c.name;
        // The text comparison stops at the first zero; the stored length shows whether the BSTR
        // holds more than that.
        EXPECT_EQ(SysStringLen(out), c.want.size()) << c.name;
        SysFreeString(out);
    }
}

TEST(Format, CountStoresAndLimitsHold)
{
    // A null BSTR is a valid start; there is then nothing to replace.
    BSTR out = nullptr;
    int32_t count = -1;
    // %n stores the count of characters written so far, 3 for abc, and adds none to the output.
    BstrFormat(&out, u"abc%n%d", &count, 5);
    EXPECT_EQ(std::u16string(out), u"abc5");
    EXPECT_EQ(count, 3);

    // Widths, precisions and strings beyond the limit are cut, not overrun.
    std::u16string longText(5000, u'x');
    // 5000 characters are more than kFormatLimit; the length after the cut is what is returned.
    EXPECT_EQ(BstrFormat(&out, u"%s", longText.c_str()), nerabell::kFormatLimit);
    EXPECT_EQ(SysStringLen(out), static_cast<uint32_t>(nerabell::kFormatLimit));
    // The width is the largest int32_t, so adding to it before it is limited would overflow.
    EXPECT_EQ(BstrFormat(&out, u"%2147483647d", 1), nerabell::kFormatLimit);
    EXPECT_EQ(BstrFormat(&out, u"%.100000f", 1.0), nerabell::kFormatLimit);
    // INT32_MIN has no positive counterpart in 32 bits, so a plain negation of the width would
    // overflow.
    EXPECT_EQ(BstrFormat(&out, u"%*d", INT32_MIN, 1), nerabell::kFormatLimit);
    SysFreeString(out);
}

TEST(Format, LoadsTextsByNumber)
{
    BSTR holder = nullptr;
    BSTR got = nerabell::BstrLoadString(&holder, nerabell::Module(), nerabell::kTextModuleFailure);
    EXPECT_EQ(got, holder);
    EXPECT_EQ(std::u16string(holder), u"Failure in the Communications module");
    // Number 99999 is not in the table, and the text loaded before must not survive.
    nerabell::BstrLoadString(&holder, nerabell::Module(), 99999);
    ASSERT_NE(holder, nullptr) << "a missing text is an empty string";
    EXPECT_EQ(SysStringLen(holder), 0u);
    SysFreeString(holder);

    BSTR line = nullptr;
    // The argument for %s is wide although the table's texts are narrow.
    nerabell::BstrFormatResource(&line, nerabell::Module(), nerabell::kTextDownloadingFile, u"a.dat");
    EXPECT_EQ(std::u16string(line), u"Downloading a.dat");
    SysFreeString(line);
}

}  // namespace
