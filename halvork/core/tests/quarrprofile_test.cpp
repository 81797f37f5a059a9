// The INI-style profile: exact section and key matching, the result codes,
// value formats, where writes put their lines, and what reaches the disk.

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "halvork/core/quarrprofile.h"
#include "platform/os/atomicfile.h"
#include "testsupport/realdata.h"

namespace {

using namespace halvork;
using namespace std::string_literals;
namespace fs = std::filesystem;

// Binary mode keeps CR LF, lone LF and zero bytes as given. The stream is a temporary that closes
// with the statement, so the next line may open the file.
void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string FileText(const fs::path& path) { return os::ReadWholeFile(path).value_or("<missing>"); }

std::u16string Wide(const fs::path& path) { return path.u16string(); }

// A profile on no file, holding `text`.
struct TextProfile {
    // The text reaches the profile by way of a file: it is written to the folder, loaded by a
    // second profile, and assigned to the member. That second profile ends without having changed
    // anything, so it writes nothing back.
    explicit TextProfile(const std::string& text) : dir(), profile(nullptr)
    {
        WriteFile(dir / "p.ini", text);
        profile = CQuarrProfile(Wide(dir / "p.ini").c_str());
    }
    void Select(const char16_t* section, const char16_t* key)
    {
        profile.SetBaseSectionName(section);
        profile.SetBaseFieldName(key);
    }
    std::string Text() const { return profile.Buffer().Text(); }
    // Declared before the profile, so the folder is made first and removed last. It still exists
    // when the profile ends and may write its file.
    testsupport::TempDir dir;
    CQuarrProfile profile;
};

// The order of lines matters. The Desc key stands before the [Desc] section, Log10Message before
// Log1Message, and a value holds "[Other]" before the real header, so a search for bare text would
// stop too early. The last line has no CR LF on purpose.
const char kFixture[] =
    "[Settings]\r\n"
    "ComPort=COM3\r\n"
    "Empty=\r\n"
    "Quoted=\"abc\"\r\n"
    "Open=\"abc\r\n"
    "EndQuote=abc\"\r\n"
    "TwoQuotes=\"\"\r\n"
    "OneQuote=\"\r\n"
    "Eq=a=b\r\n"
    "Num= -42xyz\r\n"
    "Big=70000\r\n"
    "Huge=99999999999\r\n"
    "Real=2.5e1m\r\n"
    "NotNum=abc\r\n"
    "Spaced = 1\r\n"
    "Value=[Other]\r\n"
    "Header=[Desc]\r\n"
    "Desc=inside\r\n"
    "[Desc]\r\n"
    "Log10Message=10\r\n"
    "Log1Message=1\r\n"
    "[Other]\r\n"
    "Last=tail";

TEST(QuarrProfile, ReadsTextValuesWithTheirCodes)
{
    struct Case {
        const char16_t* section;
        const char16_t* key;
        // 0 is a value found, 4 no such section, 5 no such key, and 6 a key whose value is empty.
        uint8_t code;
        std::u16string value;  // unchanged ("keep") unless the code is 0
    } const cases[] = {
        {u"Settings", u"ComPort", 0, u"COM3"},
        {u"Settings", u"Empty", 6, u"keep"},
        {u"Settings", u"Missing", 5, u"keep"},
        {u"Nowhere", u"ComPort", 4, u"keep"},
        {u"settings", u"ComPort", 4, u"keep"},   // case counts
        {u"Settings", u"comport", 5, u"keep"},
        {u"Settings", u"Spaced", 5, u"keep"},    // blanks around "=" count
        {u"Settings", u"Quoted", 0, u"abc"},
        {u"Settings", u"Open", 0, u"abc"},
        {u"Settings", u"EndQuote", 0, u"abc\""},
        {u"Settings", u"TwoQuotes", 0, u""},
        {u"Settings", u"OneQuote", 0, u""},
        {u"Settings", u"Eq", 0, u"a=b"},
        {u"Settings", u"Desc", 0, u"inside"},    // "[" in values ends no section
        {u"Desc", u"Log1Message", 0, u"1"},      // not Log10's line
        {u"Desc", u"Log10Message", 0, u"10"},
        {u"Desc", u"Last", 5, u"keep"},          // the next section's key
        {u"Other", u"Last", 6, u"keep"},         // last line without CR LF
        {u"Other", u"ComPort", 5, u"keep"},
    };
    TextProfile p(kFixture);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section, c.section + std::char_traits<char16_t>::length(c.section)));
        p.Select(c.section, c.key);
        // Starts with a known text, so a read that fails but still touches the buffer is noticed.
        char16_t buffer[64] = u"keep";
        // Emptiness is judged before the quotes come off: "Empty=" gives 6, while a value of two
        // quotes gives 0 and an empty text.
        EXPECT_EQ(p.profile.GetProfileStringW(buffer, 64), c.code);
        EXPECT_EQ(std::u16string(buffer), c.value);
    }
}

TEST(QuarrProfile, ReadsNumbersAsTheCLibraryDoes)
{
    TextProfile p(kFixture);
    const struct {
        const char16_t* key;
        // Leading blanks are skipped and reading stops at the first character that does not fit: "
        // -42xyz" gives -42, and "2.5e1m" gives 2 here but 25 as a double. Values too large are
        // held at the limit.
        int32_t asLong;
        // The short is cut from the long: 70000 - 65536 is 4464, and INT32_MAX has its low 16 bits
        // all set, which reads as -1.
        int16_t asShort;
        double asDouble;
        bool asBool;
    } cases[] = {
        {u"Num", -42, -42, -42.0, true},
        {u"Big", 70000, 4464, 70000.0, true},  // a short keeps the low 16 bits
        {u"Huge", INT32_MAX, -1, 99999999999.0, true},
        {u"Real", 2, 2, 25.0, true},
        {u"NotNum", 0, 0, 0.0, false},
    };
    for (const auto& c : cases) {
        p.Select(u"Settings", c.key);
        // No case expects 7, so an output that was never written cannot pass by chance.
        int32_t l = 7;
        int16_t s = 7;
        double d = 7;
        bool b = false;
        // Text that is no number still gives code 0 with the value 0; only a value that is missing
        // or empty gives an error code.
        EXPECT_EQ(p.profile.GetProfileLong(&l), 0);
        EXPECT_EQ(p.profile.GetProfileShort(&s), 0);
        EXPECT_EQ(p.profile.GetProfileDouble(&d), 0);
        EXPECT_EQ(p.profile.GetProfileBool(&b), 0);
        EXPECT_EQ(l, c.asLong);
        EXPECT_EQ(s, c.asShort);
        EXPECT_DOUBLE_EQ(d, c.asDouble);
        EXPECT_EQ(b, c.asBool);
    }
    p.Select(u"Settings", u"Empty");
    int32_t l = 7;
    EXPECT_EQ(p.profile.GetProfileLong(&l), 6);
    // An empty value leaves the caller's variable as it was, so a default put there beforehand
    // stays.
    EXPECT_EQ(l, 7);
}

TEST(QuarrProfile, NullPointersGiveCode102)
{
    TextProfile p(kFixture);
    // Selects a key that exists, so the null pointer is the only possible reason for the code 102.
    p.Select(u"Settings", u"ComPort");
    EXPECT_EQ(p.profile.GetCurrentFieldStringValue(nullptr), 102);
    EXPECT_EQ(p.profile.GetProfileLong(nullptr), 102);
    EXPECT_EQ(p.profile.GetProfileShort(nullptr), 102);
    EXPECT_EQ(p.profile.GetProfileDouble(nullptr), 102);
    EXPECT_EQ(p.profile.GetProfileBool(nullptr), 102);
    EXPECT_EQ(p.profile.GetProfileStringW(nullptr, 10), 102);
    EXPECT_EQ(p.profile.WriteProfileLong(nullptr), 102);
    EXPECT_EQ(p.profile.WriteProfileShort(nullptr), 102);
    EXPECT_EQ(p.profile.WriteProfileDouble(nullptr), 102);
    EXPECT_EQ(p.profile.WriteProfileBool(nullptr), 102);
    EXPECT_EQ(p.profile.WriteProfileStringW(nullptr), 102);
    EXPECT_EQ(p.profile.GetBaseSectionName(nullptr), nullptr);
    p.profile.SetBaseSectionName(nullptr);  // changes nothing
    char16_t name[64];
    // Still the earlier name, which shows that the null call left it alone.
    EXPECT_EQ(std::u16string(p.profile.GetBaseSectionName(name)), u"Settings");
    const std::u16string longName(100, u's');
    p.profile.SetBaseSectionName(longName.c_str());
    // A name holds at most 63 characters, which with the closing zero fill a buffer of 64. The
    // rest of a longer name is dropped silently.
    EXPECT_EQ(std::u16string(p.profile.GetBaseSectionName(name)), longName.substr(0, 63));
    // Compared with the whole fixture, so none of the refused writes above left a trace.
    EXPECT_EQ(p.Text(), kFixture);
}

TEST(QuarrProfile, WritesValuesInTheirFormats)
{
    // Starting from no text, the first write makes both section and line. Each later one replaces
    // that line, so a leftover of a longer value would show in the text.
    TextProfile p("");
    p.Select(u"S", u"D");
    // Doubles are written with nine digits after the point and no exponent, so a third is cut to
    // 0.333333333.
    const double ten = 10.0, third = 1.0 / 3.0, negative = -0.5;
    const int32_t l = -123456;
    const int16_t s = -7;
    const bool yes = true, no = false;
    EXPECT_EQ(p.profile.WriteProfileDouble(&ten), 0);
    EXPECT_EQ(p.Text(), "[S]\r\nD=10.000000000\r\n");
    p.profile.WriteProfileDouble(&third);
    EXPECT_EQ(p.Text(), "[S]\r\nD=0.333333333\r\n");
    p.profile.WriteProfileDouble(&negative);
    EXPECT_EQ(p.Text(), "[S]\r\nD=-0.500000000\r\n");
    p.profile.WriteProfileLong(&l);
    EXPECT_EQ(p.Text(), "[S]\r\nD=-123456\r\n");
    p.profile.WriteProfileShort(&s);
    EXPECT_EQ(p.Text(), "[S]\r\nD=-7\r\n");
    p.profile.WriteProfileBool(&yes);
    EXPECT_EQ(p.Text(), "[S]\r\nD=1\r\n");
    p.profile.WriteProfileBool(&no);
    EXPECT_EQ(p.Text(), "[S]\r\nD=0\r\n");
    // Quotes are written just as given, with none added, and the accented letter becomes the
    // single byte E9 in the stored text.
    p.profile.WriteProfileStringW(u"\"quoted\" \u00e9");
    EXPECT_EQ(p.Text(), "[S]\r\nD=\"quoted\" \xe9\r\n");
}

TEST(QuarrProfile, WritesPutLinesWhereTheyBelong)
{
    // X stands in both sections, so a write that ignored the selected section could change the
    // wrong one.
    TextProfile p("[A]\r\nX=1\r\nY=2\r\n[B]\r\nX=3\r\n");
    p.Select(u"A", u"X");
    p.profile.WriteProfileStringW(u"new");  // an existing key keeps its place
    EXPECT_EQ(p.Text(), "[A]\r\nX=new\r\nY=2\r\n[B]\r\nX=3\r\n");
    p.Select(u"A", u"Z");  // a new key goes to the end of its section
    p.profile.WriteProfileStringW(u"z");
    EXPECT_EQ(p.Text(), "[A]\r\nX=new\r\nY=2\r\nZ=z\r\n[B]\r\nX=3\r\n");
    p.Select(u"C", u"K");  // a new section goes to the end of the text
    p.profile.WriteProfileStringW(u"k");
    EXPECT_EQ(p.Text(), "[A]\r\nX=new\r\nY=2\r\nZ=z\r\n[B]\r\nX=3\r\n[C]\r\nK=k\r\n");
    p.Select(u"C", u"K");  // the last line is read back at once
    char16_t value[8];
    EXPECT_EQ(p.profile.GetProfileStringW(value, 8), 0);
    EXPECT_EQ(std::u16string(value), u"k");
}

TEST(QuarrProfile, KeysThatLookLikeOthersAreWrittenExactly)
{
    // A section named like a key, a header that begins like another, and
    // Log1 beside Log10.
    TextProfile p("[Desc] old]\r\nLog1Message=old\r\n[Desc]\r\nLog10Message=10\r\n[Description test]\r\nDesc=d\r\n");
    // The first line starts like the wanted header but goes on after the bracket, so the "old"
    // value below it must stay. In the real section Log10Message is no match for Log1Message, and
    // a new line is added after it.
    p.Select(u"Desc", u"Log1Message");
    p.profile.WriteProfileStringW(u"1");
    // Neither the section's own header nor the Desc line of the next section may be taken for this
    // key, so it becomes a new line at the end of [Desc].
    p.Select(u"Desc", u"Desc");
    p.profile.WriteProfileStringW(u"x");
    p.Select(u"Description test", u"Desc");
    p.profile.WriteProfileStringW(u"y");
    EXPECT_EQ(p.Text(), "[Desc] old]\r\nLog1Message=old\r\n[Desc]\r\nLog10Message=10\r\nLog1Message=1\r\nDesc=x\r\n"
                        "[Description test]\r\nDesc=y\r\n");
}

TEST(QuarrProfile, LastLineWithoutLineEndIsNotJoined)
{
    TextProfile p("[A]\r\nX=1");
    // A header is only recognised at the start of a line, so the missing CR LF has to be added to
    // "X=1" before "[B]" can follow.
    p.Select(u"B", u"K");
    p.profile.WriteProfileStringW(u"k");
    EXPECT_EQ(p.Text(), "[A]\r\nX=1\r\n[B]\r\nK=k\r\n");
    TextProfile q("[A]\r\nX=1");
    // The same holds for a new key: without the added line end it would become part of the value
    // of X.
    q.Select(u"A", u"Y");
    q.profile.WriteProfileStringW(u"y");
    EXPECT_EQ(q.Text(), "[A]\r\nX=1\r\nY=y\r\n");
    q.Select(u"A", u"X");  // the line without an end is replaced whole
    q.profile.WriteProfileStringW(u"2");
    EXPECT_EQ(q.Text(), "[A]\r\nX=2\r\nY=y\r\n");
}

// A profile keeps its section's place across its own writes; each write must
// land where it lands in a profile that looks for the section afresh.
TEST(QuarrProfile, WritesInARowLandAsWritesThroughFreshProfiles)
{
    struct Write {
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
    };
    // The writes lengthen and shorten lines in A and add others, which moves B when it lies behind
    // A, and they switch between sections. A remembered place that was not adjusted would send a
    // later write to the wrong spot.
    const Write writes[] = {
        {u"A", u"X", u"a much longer value than before"},
        {u"A", u"New1", u"1"},
        {u"A", u"X", u""},
        {u"B", u"Y", u"9"},
        {u"A", u"New2", u"22"},
        {u"A", u"New1", u"one\r\nline"},
        {u"C", u"K", u"new section"},
        {u"C", u"K2", u"k2"},
        {u"B", u"Z", u"last line had no end"},
        {u"A", u"New3", u"3"},
        {u"B", u"Z", u"z"},
    };
    // The first text ends without a line end. The second has a line before any section, B ahead of
    // A, and A twice, where the first A is the one that counts.
    for (const char* start : {"[A]\r\nX=1\r\n[B]\r\nY=2\r\nZ=3", "junk\r\n[B]\r\n[A]\r\nX=1\r\n[A]\r\nX=second\r\n"}) {
        TextProfile kept(start);
        std::string expected = start;
        for (const Write& w : writes) {
            kept.Select(w.section, w.key);
            ASSERT_EQ(kept.profile.WriteProfileStringW(w.value), kProfileOk);
            // The expected text is carried from one fresh profile to the next, so no remembered
            // place can influence it.
            TextProfile fresh(expected);
            fresh.Select(w.section, w.key);
            ASSERT_EQ(fresh.profile.WriteProfileStringW(w.value), kProfileOk);
            expected = fresh.Text();
            // Checked after each write, so the test stops at the first one that goes astray and
            // not at some later result of it.
            ASSERT_EQ(kept.Text(), expected) << start;
        }
        TextProfile fresh(expected);
        for (const Write& w : writes) {
            kept.Select(w.section, w.key);
            fresh.Select(w.section, w.key);
            WideString read, freshRead;
            // The codes are compared as well as the texts: X was last written empty, so both
            // profiles must report the same code for it.
            EXPECT_EQ(kept.profile.GetProfileString(&read), fresh.profile.GetProfileString(&freshRead));
            EXPECT_EQ(read, freshRead);
        }
    }
}

// What a lookup must give, by walking the lines: the first "[section]" line
// (a CR before its LF aside), up to the next line starting with "["; there
// the first line starting with key and "="; its value from the line's first
// "=" up to a CR LF.
std::pair<uint8_t, std::string> ScanLines(const std::string& text, const std::string& section, const std::string& key)
{
    std::vector<std::string> lines;  // each with its LF, if it has one
    // Each pass takes at least one character, so no line in the list is empty and looking at its
    // first character below is always valid.
    for (size_t at = 0; at < text.size();) {
        const size_t lf = text.find('\n', at);
        const size_t next = lf == std::string::npos ? text.size() : lf + 1;
        lines.push_back(text.substr(at, next - at));
        at = next;
    }
    // Takes off one LF and then one CR. A header ending in CR CR LF keeps a CR and so does not
    // match its section.
    const auto body = [](std::string line) {
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    };
    size_t n = 0;
    while (n < lines.size() && body(lines[n]) != "[" + section + "]")
        ++n;
    if (n == lines.size())
        return {kProfileNoSection, ""};
    // A line starting with "[" ends the section even when it is no proper header: "[B]x" ends A
    // without opening B. With a blank before the bracket it ends nothing.
    for (++n; n < lines.size() && lines[n][0] != '['; ++n) {
        const std::string& line = lines[n];
        // The key may itself hold an equals sign: "Eq=a" matches the line "Eq=a=b".
        if (line.compare(0, key.size() + 1, key + "=") != 0)
            continue;
        // A line ended by LF alone, or by nothing, counts as having no value, so "K=lf only" and
        // its LF give the empty code although text follows the sign.
        if (line.size() < 2 || line.substr(line.size() - 2) != "\r\n")
            return {kProfileEmptyValue, ""};
        // The value starts after the first equals sign of the line, not after the matched key. For
        // the key "Eq=a" and the line "Eq=a=b" it is therefore "a=b".
        const std::string value = line.substr(line.find('=') + 1, line.size() - 2 - (line.find('=') + 1));
        return {value.empty() ? kProfileEmptyValue : kProfileOk, value};
    }
    return {kProfileNoKey, ""};
}

// Key lookups go through an index of the section's lines that writes keep up
// to date: whether the profile was read fresh or written to, every name reads
// as walking the lines finds it, duplicates, odd lines and line ends included.
TEST(QuarrProfile, LookupsFindWhatWalkingTheLinesFinds)
{
    const char* const files[] = {
        "",
        "[A]",
        "[A]\r\nK=1",
        "[A]\r\nK=1\r\nK=2\r\n[A]\r\nK=3\r\nL=4\r\n",                 // the first of a name wins
        "[A]\nK=lf only\nL=\r\nM=x\r\r\n\r\n",                          // lines ending in LF alone
        "x=before any section\r\n[a]\r\nK=lower\r\n[A]\r\nk=lower key\r\nK=upper\r\n",
        "[A]\r\n K=blank before\r\nK =blank after\r\nK=\r\nK=late\r\n", // the empty one is found first
        "[A]\r\nno equals sign\r\n=no name\r\n;K=comment\r\nK\r\nKK=2\r\nK=1\r\n",
        "[A]\r\nLog10Message=10\r\nLog1Message=1\r\nLog1=0\r\nEq=a=b\r\nEq=a=c\r\n[B]\r\nLog1=b\r\n",
        "[A]\r\nV=[B]\r\n[B]x\r\nK=in B]x\r\n [B]\r\nK=in A still\r\n[B]\r\nK=b\r\n",
        "[A]\r\nK=\xe9t\xe9\r\n\xe9=accent\r\n\r\n\r\n[C]\r\r\n",
    };
    // Names that are prefixes of others, differ in case, start with a blank or hold an equals
    // sign, and "New", which stands in no text until it is written.
    const std::string names[] = {"K", "k", "L", "M", "KK", "Log1", "Log1Message", "Log10Message", "Eq", "Eq=a",
                                 "V", "\xe9", "x", "New", " K"};
    const std::string sections[] = {"A", "a", "B", "B]x", "C", "Z"};
    // A write of each kind: a longer and a shorter line replaced, a new key,
    // a new section, a key of another section.
    const std::pair<std::string, std::string> writes[] = {{"A", "K"}, {"A", "New"}, {"B", "Log1"}, {"A", "L"},
                                                          {"Z", "K"}, {"A", "K"}, {"A", "Eq=a"}, {"C", "M"}};
    const auto wide = [](const std::string& ansi) { return AnsiToWide(ansi); };
    // Looks up all 15 names in all 6 sections, 90 lookups over the present text, and holds each
    // against the line walk. A failed ASSERT leaves only this lambda, so the loops around it go
    // on.
    const auto readAll = [&](CQuarrProfile& p) {
        const std::string& text = p.Buffer().Text();
        for (const std::string& section : sections)
            for (const std::string& name : names) {
                SCOPED_TRACE("[" + section + "] " + name + " in:\n" + text);
                p.SetBaseSectionName(wide(section).c_str());
                p.SetBaseFieldName(wide(name).c_str());
                std::string value = "unread";
                const uint8_t code = p.GetCurrentFieldStringValue(&value);
                const auto [expectedCode, expectedValue] = ScanLines(text, section, name);
                ASSERT_EQ(code, expectedCode);
                // The value is compared only after a successful read, since with other codes the
                // variable may still hold its starting text.
                if (code == kProfileOk) {
                    ASSERT_EQ(value, expectedValue);
                }
            }
    };
    for (const char* start : files) {
        TextProfile kept(start);
        // Reading before the first write means that the writes below meet a profile already used
        // for lookups and have to keep it correct.
        readAll(kept.profile);
        int n = 0;
        for (const auto& [section, key] : writes) {
            kept.profile.SetBaseSectionName(wide(section).c_str());
            kept.profile.SetBaseFieldName(wide(key).c_str());
            ++n;
            // Odd writes get a long value and even ones a short one: the first gives "a much
            // longer value 1", the second "v2". K in section A is written first and sixth, so its
            // line grows and then shrinks. There are eight writes, so one digit is enough for n.
            const std::u16string value = (n % 2 ? u"a much longer value " : u"v") + std::u16string(1, char16_t(u'0' + n));
            ASSERT_EQ(kept.profile.WriteProfileStringW(value.c_str()), kProfileOk);
            readAll(kept.profile);
            // A profile loaded from the same text must agree with the walk too. If only the kept
            // one fails, the fault came with its writes and not with the text.
            TextProfile fresh(kept.Text());
            readAll(fresh.profile);
        }
    }
}

TEST(QuarrProfile, LineBreaksNeverForgeLines)
{
    TextProfile p("");
    // In section and key names both CR and LF become blanks, hence the two blanks after A. In the
    // value only the LF does. Without this the value would bring in a [C] section with a key of
    // its own.
    p.Select(u"A\r\n[B]", u"K\nL");
    p.profile.WriteProfileStringW(u"v\r\n[C]\r\nX=1");
    // A carriage return alone ends no line: the value keeps it.
    EXPECT_EQ(p.Text(), "[A  [B]]\r\nK L=v\r [C]\r X=1\r\n");
    char16_t read[32];
    // The names still selected hold the line breaks, yet they find the line: lookups must treat
    // the names as the write did.
    ASSERT_EQ(p.profile.GetProfileStringW(read, 32), kProfileOk);
    EXPECT_EQ(std::u16string(read), u"v\r [C]\r X=1");
}

TEST(QuarrProfile, WriteWithoutSectionOrKeyChangesNothing)
{
    TextProfile p("[A]\r\n");
    // The codes are those of a failed lookup: 4 when the section name is empty, 5 when the key
    // cannot be used.
    p.Select(u"", u"K");
    EXPECT_EQ(p.profile.WriteProfileStringW(u"v"), 4);
    p.Select(u"A", u"");
    EXPECT_EQ(p.profile.WriteProfileStringW(u"v"), 5);
    p.Select(u"A", u"[K");  // would read as a section header
    EXPECT_EQ(p.profile.WriteProfileStringW(u"v"), 5);
    EXPECT_EQ(p.Text(), "[A]\r\n");
}

TEST(QuarrProfile, LongLinesAndValuesFit)
{
    TextProfile p("");
    const std::u16string value(1000, u'v');
    for (int i = 0; i < 300; ++i) {
        // The keys share their first 603 characters and differ only in the last two, so a key cut
        // short anywhere would make them overwrite each other. Each line takes 605 + 1 + 1000 + 2
        // = 1608 bytes, and 300 of them far exceed the starting capacity of 131072.
        const std::u16string key = u"Key" + std::u16string(600, u'k') + std::u16string(1, char16_t(u'A' + i % 26)) +
                                   std::u16string(1, char16_t(u'A' + i / 26));
        p.Select(u"S", key.c_str());
        ASSERT_EQ(p.profile.WriteProfileStringW(value.c_str()), 0);
        // After every write at least 255 bytes must be spare behind the text, however often the
        // buffer has had to grow.
        ASSERT_GE(p.profile.Buffer().GetCapacity(), p.profile.Buffer().GetLength() + 255);
    }
    std::u16string read(1024, u'\0');
    // The last key written is still selected. Its 1000 characters and the closing zero fit in the
    // 1024 given.
    EXPECT_EQ(p.profile.GetProfileStringW(read.data(), 1024), 0);
    EXPECT_EQ(std::u16string(read.c_str()), value);
}

TEST(QuarrProfile, AssignmentCopiesTheText)
{
    TextProfile p("[A]\r\nX=1\r\n");
    p.Select(u"A", u"X");
    CQuarrProfile copy(nullptr);
    copy = p.profile;
    // Nothing was selected on the copy itself, so the write landing on X in A shows that section
    // and key names are copied along with the text.
    copy.WriteProfileStringW(u"2");
    EXPECT_EQ(copy.Buffer().Text(), "[A]\r\nX=2\r\n");
    // The two buffers are separate: a write to the copy does not reach the source.
    EXPECT_EQ(p.Text(), "[A]\r\nX=1\r\n");
    EXPECT_EQ(copy.Buffer().GetCapacity(), p.profile.Buffer().GetCapacity());
    EXPECT_EQ(copy.FileName(), p.profile.FileName());
    // Assigning a profile to itself must not clear the text it is about to copy.
    copy = copy;
    EXPECT_EQ(copy.Buffer().Text(), "[A]\r\nX=2\r\n");
}

TEST(QuarrProfile, MissingFileIsCreatedEmptyAtTheEnd)
{
    // The file is written when a profile ends, so each profile has a block of its own and the disk
    // is looked at after the closing brace.
    testsupport::TempDir dir;
    { CQuarrProfile p(Wide(dir / "new.ini").c_str()); }
    EXPECT_EQ(FileText(dir / "new.ini"), "");
    {
        CQuarrProfile p(Wide(dir / "new.ini").c_str());
        p.SetBaseSectionName(u"Settings");
        p.SetBaseFieldName(u"ComPort");
        p.WriteProfileStringW(u"COM2");
        // Closing writes the file at once, which is why the check that follows can read it while
        // the profile still exists.
        p.CloseProfile();
        EXPECT_EQ(FileText(dir / "new.ini"), "[Settings]\r\nComPort=COM2\r\n");
        p.WriteProfileStringW(u"COM4");  // still usable, written again at the end
    }
    EXPECT_EQ(FileText(dir / "new.ini"), "[Settings]\r\nComPort=COM4\r\n");
}

TEST(QuarrProfile, WritesBackOnlyWhatItChanged)
{
    testsupport::TempDir dir;
    const fs::path file = dir / "p.ini";
    WriteFile(file, "[A]\r\nX=1\r\n");
    {
        CQuarrProfile p(Wide(file).c_str());
        // Changes the file behind the open profile, which still holds X=1. Were that copy written
        // at the end, this newer text would be lost.
        WriteFile(file, "[A]\r\nX=changed by another\r\n");
    }  // unchanged: the other writer's text stays
    EXPECT_EQ(FileText(file), "[A]\r\nX=changed by another\r\n");
}

TEST(QuarrProfile, NeverWritesOverAFileItCouldNotReadWhole)
{
    testsupport::TempDir dir;
    // The s suffix keeps the length of the literal. As a plain C string it would end at the zero
    // byte, and the [B] section would never reach the file.
    const std::string withZero = "[A]\r\nX=1\r\n\0[B]\r\nY=2\r\n"s;
    WriteFile(dir / "zero.ini", withZero);
    // A folder under the file's name exists but cannot be read as a file, so it must count as a
    // failed load and not as a missing file.
    fs::create_directory(dir / "folder.ini");
    for (const char* name : {"zero.ini", "folder.ini"}) {
        CQuarrProfile p(Wide(dir / name).c_str());
        EXPECT_TRUE(p.LoadFailed()) << name;
        p.SetBaseSectionName(u"A");
        p.SetBaseFieldName(u"X");
        // The buffer may take the write; what matters is that neither the close here nor the end
        // of the profile brings it to disk.
        p.WriteProfileStringW(u"2");
        p.CloseProfile();
    }
    EXPECT_EQ(FileText(dir / "zero.ini"), withZero);
    EXPECT_TRUE(fs::is_directory(dir / "folder.ini"));
}

// Where a profile's file lies: in a folder, or in memory.
struct FolderFile {
    void Put(const std::optional<std::string>& bytes)
    {
        // An empty optional stands for no file at all, which differs from a file with no bytes.
        // Removing a file that is not there is no error.
        if (bytes)
            WriteFile(dir / "p.ini", *bytes);
        else
            fs::remove(dir / "p.ini");
    }
    std::optional<std::string> Bytes() const { return os::ReadWholeFile(dir / "p.ini"); }
    // The profile is built directly in the caller's variable, so no temporary copy ends here and
    // writes the file early.
    CQuarrProfile Open() const { return CQuarrProfile(Wide(dir / "p.ini").c_str()); }
    testsupport::TempDir dir;
};

// Offers the same three calls as the folder version, so one session can run over either. The
// profile works on the member here, so this object has to outlive it.
struct FileInMemory {
    void Put(const std::optional<std::string>& bytes) { file.bytes = bytes; }
    std::optional<std::string> Bytes() const { return file.bytes; }
    CQuarrProfile Open() { return CQuarrProfile(file); }
    MemoryFile file;
};

// What reads, writes and closes over a file holding `text` show: codes,
// values and the file after each close (while another writer changes it).
template <class Where>
std::vector<std::string> Session(const std::optional<std::string>& text)
{
    // Declared outside the blocks below, so it is still there to be read after each profile has
    // ended.
    Where where;
    std::vector<std::string> seen;
    const auto file = [&] { return where.Bytes().value_or("<no file>"); };
    where.Put(text);
    {
        CQuarrProfile p = where.Open();
        seen.push_back(p.LoadFailed() ? "load failed" : "loaded");
        p.SetBaseSectionName(u"A");
        p.SetBaseFieldName(u"X");
        WideString value;
        // Code and value go into one entry. After a failed read the value is still empty, so the
        // entry is the code and a blank.
        seen.push_back(std::to_string(p.GetProfileString(&value)) + " " + WideToAnsi(value));
        where.Put("changed by another"s);
    }
    seen.push_back(file());
    where.Put(text);
    {
        // The second half writes, closes, and writes again after the close. The file is recorded
        // after the close and again after the profile ends, so the two kinds of file must agree on
        // when bytes are stored as well as on which.
        CQuarrProfile p = where.Open();
        p.SetBaseSectionName(u"A");
        p.SetBaseFieldName(u"X");
        seen.push_back(std::to_string(p.WriteProfileStringW(u"new")));
        p.CloseProfile();
        seen.push_back(file());
        p.SetBaseFieldName(u"Z");
        seen.push_back(std::to_string(p.WriteProfileStringW(u"more")));
    }
    seen.push_back(file());
    return seen;
}

TEST(QuarrProfile, FileInMemoryReadsAndWritesAsTheFile)
{
    // Covers no file, an empty one, lines without CR LF, a header as the very last text, zero
    // bytes that make the load fail, and a section that appears twice. The expected results are
    // not spelled out: the real file sets them.
    const std::optional<std::string> texts[] = {
        std::nullopt,
        "",
        "[A]\r\nX=1\r\n",
        "[A]\nX=1",
        "X=1\r\n[B]\r\n[A]",
        "[A]\r\nX=1\r\n\0[B]\r\nY=2\r\n"s,
        "\0"s,
        "[A]\r\nX=\"\xE9\x81\"\r\n[A]\r\nX=2\r\n",
    };
    for (const auto& text : texts)
        EXPECT_EQ(Session<FileInMemory>(text), Session<FolderFile>(text)) << text.value_or("<no file>");
}

TEST(BufferManagement, CapacityFollowsTheText)
{
    testsupport::TempDir dir;
    CBufferManagement b;
    EXPECT_EQ(b.GetCapacity(), 131072);
    EXPECT_EQ(b.GetLength(), 0);
    // 0x1FC00 is 130048, exactly 1024 below the starting capacity, and is the longest text loaded
    // without a larger buffer.
    WriteFile(dir / "small", std::string(0x1FC00, 'a'));
    EXPECT_EQ(b.LoadFile(dir / "small"), CBufferManagement::LoadResult::Read);
    EXPECT_EQ(b.GetCapacity(), 131072);
    WriteFile(dir / "big", std::string(0x1FC01, 'a'));
    b.LoadFile(dir / "big");
    // One byte more, and the capacity becomes twice the length of the text: 2 * 130049 = 260098.
    EXPECT_EQ(b.GetCapacity(), 2 * 0x1FC01);
    EXPECT_EQ(b.LoadFile(dir / "none"), CBufferManagement::LoadResult::Missing);
    // A missing file leaves an empty buffer at its starting capacity; nothing of the big text
    // remains.
    EXPECT_EQ(b.GetLength(), 0);
    EXPECT_EQ(b.GetCapacity(), 131072);
    b.Append(std::string(131072 - 255, 'x'));  // just fits with its 255 spare bytes
    EXPECT_EQ(b.GetCapacity(), 131072);
    b.Append("y");
    // One byte past the limit adds a single step of 10240.
    EXPECT_EQ(b.GetCapacity(), 131072 + 10240);
    b.Append(std::string(50000, 'z'));  // one insertion longer than a step
    // The length is now 130818 + 50000 = 180818, so 181073 bytes are needed with the spare ones.
    // One further step from 141312 would reach only 151552, so the growth has to follow the size
    // of the insertion.
    EXPECT_GE(b.GetCapacity(), b.GetLength() + 255);
}

TEST(BufferManagement, FindAndLineEdits)
{
    CBufferManagement b;
    // Positions used below: "ab" starts at 0, "cd" at 4 and "ef" at 8, and the text ends at 10.
    b.Append("ab\r\ncd\r\nef");
    EXPECT_EQ(b.Find("cd", 0), 4);
    EXPECT_EQ(b.Find("cd", 5), -1);
    EXPECT_EQ(b.Find("cd", 0, 5), -1);  // wholly before the end
    // The match covers positions 4 and 5, so the end given must be at least 6, the position just
    // after it.
    EXPECT_EQ(b.Find("cd", 0, 6), 4);
    // The line is returned without its LF but with its CR, so callers have to allow for the CR
    // themselves.
    EXPECT_EQ(b.GetLineAt(4), "cd\r");
    EXPECT_EQ(b.GetLineAt(8), "ef");
    EXPECT_EQ(b.GetLineAt(10), "");
    // The old line goes together with its line end, so the new text must bring its own CR LF or
    // the next line would be joined to it.
    b.ReplaceLineAt("XY\r\n", 4);
    EXPECT_EQ(b.Text(), "ab\r\nXY\r\nef");
    b.ReplaceLineAt("Z", 8);
    EXPECT_EQ(b.Text(), "ab\r\nXY\r\nZ");
    b.InsertAt("-", 0);
    // Inserting or appending nothing is allowed and leaves the text alone.
    b.InsertAt("", 0);
    b.Append("");
    EXPECT_EQ(b.Text(), "-ab\r\nXY\r\nZ");
}

}  // namespace
