/*
 * Pins down the behaviour of the string class: its capacity rule, checked positions, edits that
 * read from the string's own buffer, searching, comparison, formatting, scanning and stream input.
 * Many tests are tables of cases run through one loop. For edits that reuse a buffer, a
 * std::string model or a freshly built string supplies the expected state, and expectAsNew
 * compares length, text, capacity and the zeros behind the text. Failure codes come through
 * codeOf. CaseSensitive is shared by all strings, so the test that changes it has to put it back.
 */
#include "classlib/bufstr/nstring.h"

#include <cstring>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "classlib/base/tests/commalocale.h"

namespace {

// Runs `op` and returns the NXString code it raised (0 when none).
template <typename Op>
int codeOf(Op op)
{
    try {
        op();
    } catch (const NXString& e) {
        // Besides the code, the exception has to carry a line number and name the string's own
        // source file.
        EXPECT_NE(e.Line(), 0);
        EXPECT_STREQ(e.Source(), "classlib/bufstr/nstring.cpp");
        return e.Code();
    }
    return 0;
}

TEST(NString, CapacityGrowsInStepsOf128)
{
    // Capacities are 31 + 128 * k with the smallest k that fits: 159 characters still fit in 31 +
    // 128, while 160 need 31 + 256 = 287.
    struct Case {
        int length, capacity;
    } cases[] = {{0, 31}, {31, 31}, {32, 159}, {159, 159}, {160, 287}, {288, 415}};
    for (const auto& c : cases) {
        NString s(c.length, 'x');
        EXPECT_EQ(s.Capacity(), c.capacity) << c.length;
        EXPECT_EQ(s.Length(), c.length);
    }
    NString s(31, 'a');
    s += 'b';
    EXPECT_EQ(s.Capacity(), 159);
    EXPECT_EQ(s.Length(), 32);
    EXPECT_EQ(NString().Capacity(), 31);
    s.Clear();
    EXPECT_EQ(s.Capacity(), 31);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(NString, Construction)
{
    const NString abcdef("abcdef");
    // A count past the end is cut to what is there, a terminator that does not occur takes the
    // whole text, and position 6, equal to the length, gives an empty string.
    struct Case {
        NString s;
        const char* text;
    } cases[] = {
        {NString("abcdef", 3), "abc"},  {NString("abc", 10), "abc"},
        {NString("abc", -1), "abc"},    {NString("key=value", '='), "key"},
        {NString("novalue", '='), "novalue"},
        {NString(abcdef, 2), "cdef"},   {NString(abcdef, 2, 2), "cd"},
        {NString(abcdef, 6), ""},       {NString(abcdef, 1, 99), "bcdef"},
        {NString(3, 'z'), "zzz"},       {NString('q'), "q"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(c.s.Chars()), c.text);
    EXPECT_EQ(codeOf([] { NString(static_cast<const char*>(nullptr)); }), 102);
    // Position 7 is one past the terminating NUL. For a fill, the count -1 below cannot mean "all"
    // and has its own code, 100, while -2 counts as out of range.
    EXPECT_EQ(codeOf([&] { NString(abcdef, 7); }), 101);
    EXPECT_EQ(codeOf([] { NString(-1, 'x'); }), 100);
    EXPECT_EQ(codeOf([] { NString("abc", -2); }), 101);
}

TEST(NString, PositionChecksAllowTheTerminatorOnly)
{
    NString s("abc");
    EXPECT_EQ(s[3], '\0');
    EXPECT_EQ(codeOf([&] { (void)s[4]; }), 101);
    EXPECT_EQ(codeOf([&] { (void)s[-1]; }), 101);
    EXPECT_EQ(codeOf([&] { s.WritePtr(4); }), 101);
    EXPECT_EQ(codeOf([&] { s.Assign(-1, 'x'); }), 100);
    EXPECT_EQ(codeOf([&] { s.Append(-4, 'x'); }), 100);  // resulting length -1
    // Position 3 is checked against the source "xy", whose last valid position is 2, not against
    // s.
    EXPECT_EQ(codeOf([&] { s.Append(NString("xy"), 3); }), 101);
    EXPECT_EQ(codeOf([&] { s = static_cast<const char*>(nullptr); }), 102);
    EXPECT_EQ(s, "abc");  // failed checks leave the string as it was
}

TEST(NString, WritePtrTextIsCountedOnTheNextQuery)
{
    NString s("abc");
    char* p = s.WritePtr(1);
    // Five characters and their NUL go in from position 1, so the recount finds 1 + 5 = 6.
    std::strcpy(p, "xyz12");
    EXPECT_EQ(s.Length(), 6);
    EXPECT_EQ(s, "axyz12");
}

TEST(NString, AppendingAndConcatenation)
{
    NString s("ab");
    s.Append(NString("wxyz"), 1, 2).Append("123", 2).Append(2, '-').Append('!');
    EXPECT_EQ(s, "abxy12--!");
    s += s;  // appending itself survives the reallocation
    EXPECT_EQ(s, "abxy12--!abxy12--!");
    s.Assign("0123456789");
    // The source is the tail of the string itself, and its NUL sits where the first appended byte
    // goes. The length must therefore be known before copying; looking for the end while writing
    // would not find it.
    s.Append(s.Chars(5));
    EXPECT_EQ(s, "012345678956789");
    EXPECT_EQ(NString("a") + "b" + 'c' + NString("d"), "abcd");
    EXPECT_EQ('x' + NString("y"), "xy");
    EXPECT_EQ("x" + NString("y"), "xy");
}

// Assigning a text of the same capacity keeps the buffer: a text taken from
// the string itself still arrives whole, and nothing of the longer old text
// shows past the new end.
TEST(NString, AssigningInPlaceFromItsOwnText)
{
    NString s("0123456789");
    // Source and destination overlap in one buffer: five characters from offset 3 move to the
    // front.
    s.Assign(s, 3, 5);
    EXPECT_EQ(s, "34567");
    EXPECT_EQ(s.Capacity(), 31);
    s = s.Chars(1);
    EXPECT_EQ(s, "4567");
    s.Assign(s.Chars(), 2);
    EXPECT_EQ(s, "45");
    EXPECT_EQ(s.Length(), 2);
    // Reading three bytes shows that a NUL directly follows the two characters, where the longer
    // text used to be.
    EXPECT_EQ(std::string(s.Chars(), 3), std::string("45\0", 3));
    NString longer(200, 'x');
    longer = "short";
    EXPECT_EQ(longer.Capacity(), 31) << "a shorter text still shrinks the buffer";
}

TEST(NString, Find)
{
    const NString abc("abcabc");
    // An empty pattern is found at the start position itself, up to and including the length 6.
    // Positions out of range, such as 7 or -3, give -1 here, whereas FindChar below throws for 7.
    struct Case {
        const char* pattern;
        int position, result;
    } cases[] = {
        {"bc", 0, 1}, {"bc", 2, 4}, {"x", 0, -1}, {"x", 10, -1}, {"", 1, 1},
        {"", 6, 6},   {"", 7, -1},  {"abcabcd", 0, -1}, {"c", 5, 5}, {"bc", -3, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(abc.Find(c.pattern, c.position), c.result) << c.pattern << " @" << c.position;
    EXPECT_EQ(NString("abc").Find("x", 10), -1);
    EXPECT_EQ(abc.FindChar('c', 3), 5);
    EXPECT_EQ(abc.FindChar('z', 0), -1);
    EXPECT_EQ(codeOf([&] { abc.FindChar('a', 7); }), 101);
    EXPECT_EQ(codeOf([&] { abc.Find(static_cast<const char*>(nullptr)); }), 102);
}

TEST(NString, CompareAtAndCaseSetting)
{
    // A count of 0 compares the whole of text, so "efg" at 4 fails because the string ends first.
    // A count of 2 looks at "cd" alone and ignores the x.
    struct Case {
        const char* s;
        const char* text;
        int position, count;
        bool result;
    } cases[] = {
        {"", "", 0, 0, true},          {"abc", "", 0, 0, false},   {"", "a", 0, 0, false},
        {"abcdef", "cde", 2, 0, true}, {"abcdef", "cdx", 2, 2, true},
        {"abcdef", "cdx", 2, 3, false}, {"abcdef", "ef", 4, 0, true},
        {"abcdef", "efg", 4, 0, false}, {"abcdef", "ABC", 0, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NString(c.s).CompareAt(c.text, c.position, c.count), c.result)
            << c.s << " / " << c.text;
    EXPECT_EQ(codeOf([] { NString("abc").CompareAt("a", 4); }), 101);
    // The count may not exceed the length of the text compared with: 3 against the two characters
    // of "ab".
    EXPECT_EQ(codeOf([] { NString("abc").CompareAt("ab", 0, 3); }), 101);

    NString::CaseSensitive = false;
    EXPECT_TRUE(NString("abcdef").CompareAt("ABC", 0));
    EXPECT_TRUE(NString("Hello") == "hELLO");
    // 'H' is 0x48 and 'a' is 0x61; with case ignored, h would sort after a.
    EXPECT_TRUE(NString("Hello") < NString("a"));  // ordering stays case-exact
    // The setting is static, so leaving it false would change the result of later comparisons in
    // the same process.
    NString::CaseSensitive = true;
    EXPECT_FALSE(NString("Hello") == "hELLO");
}

TEST(NString, ComparisonOperators)
{
    const NString a("abc"), b("abd"), e;
    EXPECT_TRUE(a == NString("abc"));
    EXPECT_TRUE(e == "");
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a < b && b > a && a <= b && b >= a && a <= "abc" && "abc" >= a);
    EXPECT_TRUE(NString("\xE9") > "z");  // bytes compare unsigned
    // Ordering against a null text is false from either side, but equality with one throws.
    EXPECT_FALSE(a < static_cast<const char*>(nullptr));
    EXPECT_FALSE(static_cast<const char*>(nullptr) > a);
    EXPECT_EQ(codeOf([&] { (void)(a == static_cast<const char*>(nullptr)); }), 102);
}

TEST(NString, Token)
{
    // Leading separators are skipped and a run counts as one, so index 1 of "a,,b" is b. An index
    // that is negative or beyond the last token gives an empty string.
    struct Case {
        const char* text;
        int index;
        const char* separators;
        const char* token;
    } cases[] = {
        {"a,,b", 1, ",", "b"},    {"a", 3, ",", ""},         {",,a,b", 0, ",", "a"},
        {"x y\tz", 2, " \t", "z"}, {"", 0, ",", ""},         {"a,b", -1, ",", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Token(c.text, c.index, c.separators), c.token) << c.text << " #" << c.index;
    EXPECT_EQ(codeOf([] { Token("a", 0, ""); }), 103);
}

TEST(NString, FormatBoundsTheTextByTheFormat)
{
    NString s("old");
    // For the format "%s" a text of 255 characters is accepted and one of 300 is refused, leaving
    // the old contents in place.
    EXPECT_EQ(s.Format("%s", std::string(255, 'x').c_str()), 255);
    EXPECT_EQ(s.Length(), 255);
    s = "old";
    EXPECT_EQ(codeOf([&] { s.Format("%s", std::string(300, 'x').c_str()); }), 106);
    EXPECT_EQ(s, "old");
    // The result is the length written: 4 + 1 + 5 + 1 + 2 = 13.
    EXPECT_EQ(s.Format("%04d|%.3f|%x", 42, 1.5, 255), 13);
    EXPECT_EQ(s, "0042|1.500|ff");
    EXPECT_EQ(s.Format(NString("<%s>"), "n"), 3);
    EXPECT_EQ(s, "<n>");
}

TEST(NString, ScanCountsConvertedFields)
{
    int i = 0;
    double d = 0;
    char word[8] = {};
    // The width 7 leaves room for the NUL in the 8 bytes of word.
    EXPECT_EQ(NString("12 2.5 abc").Scan("%d %lf %7s", &i, &d, word), 3);
    EXPECT_EQ(i, 12);
    EXPECT_EQ(d, 2.5);
    EXPECT_STREQ(word, "abc");
    // The standard sscanf returns EOF, a negative value, when input ends before the first
    // conversion; Scan gives 0 instead.
    EXPECT_EQ(NString("").Scan("%d", &i), 0);  // input failure reads as 0
    EXPECT_EQ(NString("x").Scan("%d", &i), 0);
}

TEST(NString, NumbersIgnoreTheProcessLocale)
{
    REQUIRE_COMMA_LOCALE(comma);
    // The printf and scanf families take the decimal mark from the locale. With a comma in force
    // they would write 1,50 and stop reading 2.75 after the 2.
    NString s;
    s.Format("%.2f", 1.5);
    EXPECT_EQ(s, "1.50");
    double d = 0;
    EXPECT_EQ(NString("2.75").Scan("%lf", &d), 1);
    EXPECT_EQ(d, 2.75);
}

TEST(NString, Transformations)
{
    // The literal "\xA0" "a\xA0" is written in two parts because a hex escape takes in all hex
    // digits that follow, and the a would become one of them.
    struct Case {
        const char* text;
        NString& (NString::*op)();
        const char* result;
    } cases[] = {
        {"aB\xE9z", &NString::ToUpper, "AB\xE9Z"},
        {"aB\xC9Z", &NString::ToLower, "ab\xC9z"},
        {" \t\r\n ab c \v\f", &NString::Trim, "ab c"},
        {" \t ", &NString::Trim, ""},
        {"\xA0" "a\xA0", &NString::Trim, "\xA0" "a\xA0"},  // bytes above 127 are not blanks
        {"a \t\n b  c ", &NString::CompactBlanks, "a b c "},
        {"  hello \t world ", &NString::Normalize, "HELLO WORLD"},
    };
    for (const auto& c : cases) {
        NString s(c.text);
        EXPECT_EQ((s.*c.op)(), c.result) << c.text;
    }
    EXPECT_EQ(NString("abc").Reversed(), "cba");
    EXPECT_TRUE(NString("12a").HasLetter());
    // 0xE9 is a letter in some 8-bit character sets, but just ASCII letters count here.
    EXPECT_FALSE(NString("12 \xE9").HasLetter());
}

// The blank rules written plainly over std::string, to hold the string's
// own passes against.
std::string compacted(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A blank is written for the first white character of a run; the neighbour is looked up in
        // the input, since the output already has the run replaced.
        const bool white = NString::IsWhite(text[i]);
        if (!white)
            out += text[i];
        else if (i == 0 || !NString::IsWhite(text[i - 1]))
            out += ' ';
    }
    return out;
}

std::string normalized(const std::string& text)
{
    // Compacting first turns tabs and line ends into plain blanks, so the trimming below has to
    // look for ' ' alone. If nothing else is left, the erase removes the whole text.
    std::string out = compacted(text);
    out.erase(0, out.find_first_not_of(' ') == std::string::npos ? out.size() : out.find_first_not_of(' '));
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    // Plain ASCII arithmetic keeps bytes above 127 unchanged and does not depend on the locale.
    for (char& c : out)
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return out;
}

// What Capacity() and the bytes up to it read as for a string holding `text`.
void expectAsNew(const NString& s, const std::string& text)
{
    // A fatal check, because the comparisons after it read text.size() bytes from the buffer and
    // would make no sense with a wrong length.
    ASSERT_EQ(s.Length(), static_cast<int>(text.size()));
    EXPECT_EQ(std::string(s.Chars(), text.size()), text);
    const NString fresh(text.c_str());
    EXPECT_EQ(s.Capacity(), fresh.Capacity()) << text.size();
    // The tail runs from the terminator through the final NUL at Capacity(): for "hi" that is 31 -
    // 2 + 1 = 30 bytes, all expected to be zero.
    const std::string tail(s.Chars() + text.size(), static_cast<size_t>(s.Capacity()) - text.size() + 1);
    EXPECT_EQ(tail, std::string(tail.size(), '\0')) << "past the text as in a new buffer";
}

TEST(NString, BlankPassesOnAwkwardTexts)
{
    // Each round adds 14 bytes that compact to 8, so 1260 bytes shrink to 720 and the capacity has
    // to drop from 1311 to 799.
    std::string longMixed;
    for (int i = 0; i < 90; ++i)
        longMixed += "ab \t\r\n  c\v\fD\xE9 ";
    const std::string texts[] = {
        "",
        " ",
        std::string(400, ' '),
        " \t\n\v\f\r",
        "word",
        "  lead and trail  ",
        "a\t\tb\n\nc",
        "\xA0x\xA0 \xFF",  // bytes above 127 are not blanks
        std::string(300, 'q') + std::string(200, '\t') + "z",
        std::string(160, ' ') + "x",  // shrinks across a capacity step
        longMixed,
    };
    for (const std::string& text : texts) {
        NString compact(text.c_str());
        compact.CompactBlanks();
        expectAsNew(compact, compacted(text));
        NString normal(text.c_str());
        normal.Normalize();
        expectAsNew(normal, normalized(text));
        NString chained(text.c_str());
        // Normalize has to give the same as compacting, trimming and upper-casing one after the
        // other.
        chained.CompactBlanks().Trim().ToUpper();
        EXPECT_EQ(normal, chained) << text.size();
    }
}

// The buffer behind a string outlives changes of its length, yet every
// change reads as a string made afresh: the capacity rule, and zeros past
// the text up to the capacity.
TEST(NString, BufferKeptAcrossLengthChangesReadsAsNew)
{
    NString s;
    std::string model;
    for (int i = 0; i < 700; ++i) {
        s += static_cast<char>('a' + i % 26);
        model += static_cast<char>('a' + i % 26);
        // Checks at 0, 97, 194 and so on up to 679; the call after the loop covers the full 700.
        if (i % 97 == 0)
            expectAsNew(s, model);
    }
    expectAsNew(s, model);

    // Each step starts from the result of the one before. The lengths run 300, 500, 5, 250, 120,
    // 422, 0, 0, 600; a keep of 40 on an empty string keeps nothing, in the string as in the
    // model.
    struct Step {
        int keep, add;
    } steps[] = {{300, 0}, {300, 200}, {5, 0}, {5, 245}, {120, 0}, {2, 420}, {0, 0}, {40, 0}, {40, 600}};
    for (const Step& step : steps) {
        s.Assign(s, 0, step.keep);
        s.Append(step.add, '+');
        model = model.substr(0, static_cast<size_t>(step.keep)) + std::string(static_cast<size_t>(step.add), '+');
        expectAsNew(s, model);
    }

    // Text WritePtr left behind the NUL goes once the string outgrows its
    // capacity.
    s.Assign(std::string(250, 'y').c_str());
    // The NUL now sits at 2 with old y characters still behind it. Appending 300 gives 302
    // characters, more than the capacity 287, and the tail must read as zeros; the second round
    // does the same with 422 against 415.
    std::strcpy(s.WritePtr(0), "ab");
    s.Append(std::string(300, 'z').c_str());
    expectAsNew(s, "ab" + std::string(300, 'z'));
    std::strcpy(s.WritePtr(0), "cd");
    s.Append(std::string(420, 'v').c_str());
    expectAsNew(s, "cd" + std::string(420, 'v'));
}

// However a string came to be empty, it reads as a new one and takes
// every kind of write as a new one would.
TEST(NString, EmptyStringsReadAndTakeWritesAsNew)
{
    // Static, so that the lambdas below can use it without a capture; a lambda that captures does
    // not convert to a function pointer.
    static const std::string longText(300, 'w');
    NString (*const ways[])() = {
        [] { return NString(); },
        [] { return NString(""); },
        [] { return NString("abc", 0); },
        [] { return NString(NString(), 0); },
        [] { return NString(0, 'x'); },
        [] { return NString(NString("abc"), 3); },
        [] {
            NString s(longText.c_str());
            return NString(s.Assign(""));
        },
        [] {
            NString s("short");
            s.Clear();
            return s;
        },
        [] {
            NString s(longText.c_str());
            s.Clear();
            return s;
        },
        [] {
            NString s(longText.c_str());
            s.Resize(0);
            return s;
        },
        [] {
            NString s(std::string(200, ' ').c_str());
            s.Trim();
            return s;
        },
        [] {
            NString s(" \t ");
            s.Normalize();
            return s;
        },
        [] {
            NString s;
            s.CompactBlanks().ToUpper().ToLower();
            return s;
        },
        [] {
            NString s(longText.c_str());
            s.Format("%s", "");
            return s;
        },
    };
    for (size_t way = 0; way < std::size(ways); ++way) {
        // Adds the index of the way to failure messages, as the table entries have no names.
        SCOPED_TRACE(way);
        const NString empty = ways[way]();
        expectAsNew(empty, "");
        EXPECT_EQ(empty[0], '\0');
        EXPECT_TRUE(empty.IsEmpty());
        EXPECT_EQ(empty, NString());

        // Each kind of write below starts from a newly made empty string, since the previous write
        // has filled the last one.
        NString written = ways[way]();
        std::strcpy(written.WritePtr(0), "hi");
        expectAsNew(written, "hi");

        NString indexed = ways[way]();
        // Position 0 of an empty string is its terminator. Overwriting it makes a string of one
        // character, provided the next byte is zero and the length is counted again.
        indexed[0] = 'q';
        EXPECT_EQ(indexed, "q");

        NString appended = ways[way]();
        appended.Append("xyz");
        expectAsNew(appended, "xyz");
        appended = ways[way]();
        appended += longText.c_str();
        expectAsNew(appended, longText);

        // The reverse direction: a string that held "hi" takes over an empty one and must keep
        // nothing of its old text.
        NString copy(written);
        copy.Assign(ways[way]());
        expectAsNew(copy, "");
    }
}

TEST(NString, ResizePadsWithBlanksOrCuts)
{
    NString s("abc");
    EXPECT_EQ(s.Resize(5), "abc  ");
    EXPECT_EQ(s.Resize(2), "ab");
    // 200 characters need 31 + 2 * 128 = 287.
    EXPECT_EQ(s.Resize(200).Capacity(), 287);
    EXPECT_EQ(codeOf([&] { s.Resize(-1); }), 100);
}

TEST(NString, AppendEscaped)
{
    // A count of 0 stops at the NUL, while a count of 4 goes through the one inside "ab\0c" and
    // writes it as \x00. Control characters without a letter escape, such as 0x1B, become two
    // upper-case hex digits.
    struct Case {
        const char* text;
        int count;
        const char* result;
    } cases[] = {
        {"\t\"\xE9", 0, "\\t\\\"\\xE9"},
        {"a\\b", 0, "a\\b"},  // a backslash is printable and not doubled
        {"\a\b\n\v\f\r\x1B", 0, "\\a\\b\\n\\v\\f\\r\\x1B"},
        {"ab\0c", 4, "ab\\x00c"},
        {"abc", 2, "ab"},
    };
    for (const auto& c : cases) {
        NString s(">");
        s.AppendEscaped(c.text, c.count);
        EXPECT_EQ(s, (std::string(">") + c.result).c_str()) << c.result;
    }
}

TEST(NString, ClassifyValue)
{
    // The end is the offset where reading stopped: the exponent of "3.5e2" is not taken in, so it
    // is 3. For the quoted case it lies past the closing quote at 6 and the two blanks after it,
    // at 9. The start value -7 shows where end is left untouched, as for "abc".
    struct Case {
        const char* text;
        int kind, end;
    } cases[] = {
        {"", NString::kEmpty, 0},      {"  ", NString::kInteger, 2},
        {"+", NString::kInteger, 1},   {"12", NString::kInteger, 2},
        {"-12x", NString::kInteger, 3}, {"12.5", NString::kReal, 4},
        {"12 ", NString::kReal, 3},    {"3.5e2", NString::kReal, 3},
        {"  \"abc\"  x", NString::kQuoted, 9}, {"\"open", NString::kText, 5},
        {"abc", NString::kText, -7},   {"12 x", NString::kText, -7},
    };
    for (const auto& c : cases) {
        int end = -7;
        EXPECT_EQ(NString(c.text).ClassifyValue(&end), c.kind) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
    }
    EXPECT_EQ(NString("1").ClassifyValue(nullptr), NString::kInteger);
}

TEST(NString, ReadLine)
{
    std::istringstream in("first\n\nlong line here\nlast");
    NString s("keep");
    EXPECT_TRUE(s.ReadLine(in, 80));
    EXPECT_EQ(s, "first");
    EXPECT_FALSE(s.ReadLine(in, 80));  // a blank line keeps the contents
    EXPECT_EQ(s, "first");
    // A maximum of 5 leaves room for 4 characters; what remains of the line stays in the stream
    // for the next call.
    EXPECT_TRUE(s.ReadLine(in, 5));  // longer than the room: the start, then the rest
    EXPECT_EQ(s, "long");
    EXPECT_TRUE(s.ReadLine(in, 80));
    EXPECT_EQ(s, " line here");
    // The last line ends with the stream instead of a delimiter. The "&& false" drops the returned
    // value, so this step checks just the contents.
    EXPECT_FALSE(s.ReadLine(in, 80) && false);
    EXPECT_EQ(s, "last");
    EXPECT_FALSE(s.ReadLine(in, 80));
    EXPECT_EQ(s, "last");
}

TEST(NString, Streams)
{
    std::ostringstream out;
    out << NString("ab") << NString();
    // An empty string is written as a single NUL byte, which makes the output three bytes long.
    EXPECT_EQ(out.str(), std::string("ab\0", 3));
    std::istringstream in("  one two");
    NString s("x");
    in >> s;
    EXPECT_EQ(s, "xone");
    in >> s;
    EXPECT_EQ(s, "xonetwo");
    // No word is left after "two", so this extraction throws instead of leaving the string quietly
    // unchanged.
    EXPECT_EQ(codeOf([&] { in >> s; }), 104);
}

}  // namespace
