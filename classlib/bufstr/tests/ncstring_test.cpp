/*
 * Exercises the parsing string: splitting at separators, reading quoted fields, decoding escapes
 * and cutting out parts. A parse keeps a position and a separator set between calls, so the order
 * of calls within a test matters. Most failures go through raised, which records the code, the
 * message and which of the two exception types arrived. The table of UnquoteText cases also checks
 * how many source bytes were consumed.
 */
#include "classlib/bufstr/ncstring.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Raised {
    int code = 0;
    std::string message;
    bool search = false;  // NXSearchString rather than plain NXString
};

template <typename Op>
Raised raised(Op op)
{
    try {
        // The derived type has to be caught first; a handler for NXString placed before it would
        // take both and search would stay false.
        op();
    } catch (const NXSearchString& e) {
        return {e.Code(), e.Message(), true};
    } catch (const NXString& e) {
        return {e.Code(), e.Message(), false};
    }
    return {};
}

// Collects fields until NextField returns false, which with a false second argument marks the end
// of the text instead of throwing.
std::vector<std::string> fields(const char* text, const char* separators, int mode)
{
    NCString s(text);
    s.SetSeparators(separators, 0, mode);
    std::vector<std::string> out;
    NCString field;
    while (s.NextField(field, false))
        out.emplace_back(field.Chars());
    return out;
}

TEST(NCString, NextFieldSplitsByMode)
{
    using V = std::vector<std::string>;
    // A separator at the end is followed by one more, empty field, but an empty text has no fields
    // at all. Skipping runs merges the two blanks inside "one  two"; a run at the end still leaves
    // one empty field.
    struct Case {
        const char* text;
        const char* separators;
        int mode;
        V fields;
    } cases[] = {
        {"a", ",", 0, V{"a"}},
        {"a,", ",", 0, V{"a", ""}},
        {"a,,b,", ",", 0, V{"a", "", "b", ""}},
        {"", ",", 0, V{}},
        {"x;y,z", ",;", 0, V{"x", "y", "z"}},
        {"one  two", " ", NCString::kSkipSeparatorRuns, V{"one", "two"}},
        {"one  two  ", " ", NCString::kSkipSeparatorRuns, V{"one", "two", ""}},
        {"one  two", " ", 0, V{"one", "", "two"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fields(c.text, c.separators, c.mode), c.fields) << c.text;
}

TEST(NCString, NextFieldFailures)
{
    NCString s("a");
    NCString out("stale");
    // Having no separators throws even though the second argument is false, and the output field
    // has been emptied by then.
    EXPECT_EQ(raised([&] { s.NextField(out, false); }).code, 108);  // no separators yet
    EXPECT_TRUE(out.IsEmpty());

    s.SetSeparators(",");
    EXPECT_STREQ(s.NextField(true), "a");
    // Running out of fields must not move the position, whether the call throws or returns null.
    const int position = s.Position();
    const Raised r = raised([&] { s.NextField(true); });
    EXPECT_EQ(r.code, 109);
    EXPECT_TRUE(r.search);
    EXPECT_EQ(r.message, "not enough fields");
    EXPECT_EQ(s.Position(), position);
    EXPECT_EQ(s.NextField(false), nullptr);
    EXPECT_EQ(raised([&] { s.SetSeparators(nullptr); }).code, 102);
}

TEST(NCString, AssignmentResetsTheParse)
{
    NCString s("a,b");
    s.SetSeparators(",");
    EXPECT_STREQ(s.NextField(true), "a");
    s = "c,d";
    EXPECT_EQ(s.Position(), 0);
    EXPECT_STREQ(s.NextField(true), "c");  // separators stay
    // Unlike assignment, which resets the position and keeps the separators, copy construction
    // takes over neither.
    NCString copy(s);
    EXPECT_EQ(copy.Position(), 0);
    EXPECT_EQ(raised([&] { copy.NextField(true); }).code, 108);  // a copy starts afresh
}

TEST(NCString, QuotedFields)
{
    // The opening quote is at offset 2, the escapes take up 4 to 7 and the closing quote is at 9,
    // hence position 10 below.
    const char* source = "  \"a\\t\\\"b\",rest";
    NCString s(source);
    EXPECT_STREQ(s.NextQuotedField(true, true), "a\t\"b");
    EXPECT_EQ(s.Position(), 10);  // just past the closing quote; the comma stays
    EXPECT_STREQ(s.Rest().Chars(), ",rest");

    NCString raw(source);
    NCString out;
    EXPECT_TRUE(raw.NextQuotedField(out, true, false));
    // With escapes off both pairs keep their backslash, yet the escaped quote still does not close
    // the field.
    EXPECT_EQ(out, "a\\t\\\"b");
}

TEST(NCString, QuotedFieldFailures)
{
    struct Case {
        const char* text;
        int code;
        const char* message;
        bool search;
    } cases[] = {
        {"abc", 111, "not a quote wrapped string", true},
        {"\"abc", 111, "ending quote is missing", false},
        {"\"\\q\"", 110, "invalid special character", true},
        {"\"\\x00\"", 110, "special HEX character cannot be NULL", true},
        {"\"\\xG1\"", 110, "invalid special HEX character", true},
        {"\"\\x1G\"", 110, "invalid special HEX character", true},
        {"\"ab\\", 110, "invalid special character", true},
    };
    for (const auto& c : cases) {
        NCString s(c.text);
        const Raised r = raised([&] { s.NextQuotedField(true, true); });
        EXPECT_EQ(r.code, c.code) << c.text;
        EXPECT_EQ(r.message, c.message) << c.text;
        EXPECT_EQ(r.search, c.search) << c.text;
        // The same text with a false first argument gives null instead of an exception and leaves
        // the position at the start.
        NCString quiet(c.text);
        EXPECT_EQ(quiet.NextQuotedField(false, true), nullptr) << c.text;
        EXPECT_EQ(quiet.Position(), 0) << c.text;
    }
    NCString empty;
    // An empty string counts as having no field left, not as bad quoting.
    EXPECT_EQ(raised([&] { empty.NextQuotedField(true, true); }).code, 109);
}

TEST(UnquoteText, EscapesAndModes)
{
    struct Case {
        const char* source;
        bool quoted, escapes;
        std::string target;
        int consumed;
    } cases[] = {
        {"\\x41\\n\\\\", false, true, "A\n\\", 8},
        {"\\a\\b\\f\\r\\v", false, true, "\a\b\f\r\v", 10},
        {"\\x4a", false, true, "J", 4},
        {"a\\\"b", false, false, "a\\\"b", 4},
        {"\t\"x\" tail", true, true, "x", 4},
    };
    for (const auto& c : cases) {
        // Sized for the longest possible result; the filler makes sure that the terminator is one
        // UnquoteText wrote.
        std::vector<char> target(std::strlen(c.source) + 1, '#');
        EXPECT_EQ(UnquoteText(c.source, target.data(), c.quoted, c.escapes), c.consumed)
            << c.source;
        EXPECT_EQ(std::string(target.data()), c.target) << c.source;
    }
}

TEST(UnescapeHexText, DecodesOnlyHexEscapes)
{
    char target[16];
    EXPECT_EQ(UnescapeHexText("a\\x41\\x00b", target), 4);
    // Four bytes are compared explicitly, as a C string comparison would stop at the decoded NUL.
    EXPECT_EQ(std::string(target, 4), std::string("aA\0b", 4));
    EXPECT_EQ(raised([&] { UnescapeHexText("\\n", target); }).message,
              "invalid special character");
    EXPECT_EQ(raised([&] { UnescapeHexText("\\xZ0", target); }).message,
              "invalid special HEX character");
    // The text ends after one digit, and its NUL is rejected as the second.
    EXPECT_EQ(raised([&] { UnescapeHexText("\\x0", target); }).message,
              "invalid special HEX character");

    NCString s("x\\x42y");
    EXPECT_STREQ(s.UnescapeHex(), "xBy");
    NCString e("tab\\there");
    EXPECT_STREQ(e.Unescape(), "tab\there");
}

TEST(NCString, MidRestAndRemoveEnds)
{
    NCString s("[abc]");
    // A count reaching past the end is cut, and position 5, the terminator, gives an empty text; 6
    // is out of range.
    EXPECT_STREQ(s.Mid(1, 2), "ab");
    EXPECT_STREQ(s.Mid(3, 99), "c]");
    EXPECT_STREQ(s.Mid(5, -1), "");
    EXPECT_EQ(raised([&] { s.Mid(6, 1); }).code, 101);
    EXPECT_EQ(s.RemoveEnds(), "abc");
    // A single character is both ends at once and leaves nothing, whereas an empty string has no
    // end to remove and throws.
    EXPECT_EQ(NCString("x").RemoveEnds(), "");
    NCString empty;
    EXPECT_EQ(raised([&] { empty.RemoveEnds(); }).code, 101);

    NCString r("a,b,c");
    r.SetSeparators(",", 99);
    EXPECT_EQ(r.Rest(), "");  // the position is first limited to the length
    EXPECT_EQ(r.Position(), 5);
}

}  // namespace
