// The $PASH building blocks without a port: rate codes, reply fields, the
// host-mode header, the names the listings make.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nerabell/hlq/pash.h"

using namespace nerabell::hlq;

// 300 and the two rates outside the table, 230400 and 0, share the code '0', so the code alone
// cannot tell a caller that a rate is unsupported.
TEST(Pash, BaudCodesOfEveryRate) {
    const std::pair<uint32_t, char> cases[] = {{300, '0'},    {600, '1'},    {1200, '2'},   {2400, '3'},
                                               {4800, '4'},   {9600, '5'},   {19200, '6'},  {38400, '7'},
                                               {57600, '8'},  {115200, '9'}, {230400, '0'}, {0, '0'}};
    for (auto [rate, code] : cases)
        EXPECT_EQ(BaudCode(rate), code) << rate;
}

// Field numbers start at 1 with the tag itself. The star in field 4 does not split it, so a
// checksum stays attached to the last field and FieldNumber has to drop it.
TEST(Pash, FieldsSplitAtTheFirstStarOnly) {
    const std::string reply = "$PASHR,FIL,0,NOMATCH*3A";
    struct Case {
        int n;
        std::optional<std::string> field;
    };
    // Asking past the last field and asking for field 0 both give nullopt, not an empty string.
    const Case cases[] = {{1, "$PASHR"}, {2, "FIL"}, {3, "0"}, {4, "NOMATCH*3A"}, {5, std::nullopt}, {0, std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(PashField(c.n, reply), c.field) << c.n;
    // The tag alone ends at "*"; what follows is the next field.
    EXPECT_EQ(PashField(1, "$PASHR*11"), "$PASHR");
    EXPECT_EQ(PashField(2, "$PASHR*11"), "11");
    // The star was used up as a separator, so the reply has just two fields and the third is
    // absent.
    EXPECT_EQ(PashField(3, "$PASHR*11"), std::nullopt);
    // Empty fields count.
    EXPECT_EQ(PashField(3, "$PASHR,A,,B"), "");
    // Skipping empty fields would make B field 3 and shift all that follows. "" means present but
    // empty, nullopt means not there.
    EXPECT_EQ(PashField(4, "$PASHR,A,,B"), "B");
}

TEST(Pash, FieldNumbersTakeATrailingChecksumButNothingElse) {
    EXPECT_EQ(FieldNumber("12345"), 12345u);
    // The star and what follows it are ignored, which suits the last field as PashField returns
    // it.
    EXPECT_EQ(FieldNumber("12345*7F"), 12345u);
    EXPECT_EQ(FieldNumber("12a"), std::nullopt);
    // No digits is no number; it must not be read as 0.
    EXPECT_EQ(FieldNumber(""), std::nullopt);
    EXPECT_EQ(FieldNumber("-1"), std::nullopt);
    // This value does not fit in 32 bits and is refused, not wrapped to a smaller number.
    EXPECT_EQ(FieldNumber("99999999999"), std::nullopt);
}

namespace {

// Builds an 80-byte header with start at 0, length at 4, site at 8, week at 14 and seconds at 16.
// Bytes it does not set stay 0x55, so a decoder reading at a wrong offset gets a visibly wrong
// value.
std::string Header(const char site[4], uint16_t week, uint32_t seconds, uint32_t start = 0x12345, uint32_t length = 1000) {
    std::string h(80, '\x55');
    // Writes the low n bytes of v, highest first: week 2417 is 0x0971 and goes out as 09 71.
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            h[at + i] = static_cast<char>(v >> (8 * (n - 1 - i)));
    };
    put(0, start, 4);
    put(4, length, 4);
    // Copies exactly four characters, so shorter names must be padded by the caller, as in "AB  ".
    h.replace(8, 4, site, 4);
    put(14, week, 2);
    put(16, seconds, 4);
    return h;
}

// The result is dereferenced unchecked, so pass whole headers only; other lengths decode to
// nothing.
HostFileHeader Decode(const std::string& h) {
    return *DecodeHostHeader(reinterpret_cast<const uint8_t*>(h.data()), h.size());
}

}  // namespace

TEST(Pash, HostHeaderFieldsAreBigEndianAndSiteNamesAreCleaned) {
    // The four bytes of start and of length all differ, so a swapped byte order cannot pass.
    const HostFileHeader h = Decode(Header("SITE", 2417, 86400 + 5, 0x01020304, 0x0A0B0C0D));
    EXPECT_EQ(h.start, 0x01020304u);
    EXPECT_EQ(h.length, 0x0A0B0C0Du);
    EXPECT_EQ(h.site, "SITE");
    EXPECT_EQ(h.week, 2417);
    EXPECT_EQ(h.seconds, 86405u);
    EXPECT_EQ(Decode(Header("AB??", 1, 0)).site, "AB$$");
    EXPECT_EQ(Decode(Header("AB  ", 1, 0)).site, "AB");
    // The name ends at its first space, so the B after it is lost too.
    EXPECT_EQ(Decode(Header("A B?", 1, 0)).site, "A");
    // Anything but a whole header is refused.
    const std::string whole = Header("SITE", 1, 0);
    EXPECT_FALSE(DecodeHostHeader(reinterpret_cast<const uint8_t*>(whole.data()), 79));
    EXPECT_FALSE(DecodeHostHeader(reinterpret_cast<const uint8_t*>(whole.data()), 81));
    EXPECT_FALSE(DecodeHostHeader(nullptr, 80));
}

TEST(Pash, ListedNamesCountLettersPerDay) {
    // 2026-05-03 is day 123 (week 2417, Sunday); 1999-05-03 is week 1008 plus a day.
    EXPECT_EQ(HostDayOfYear(2417, 0), 123);
    EXPECT_EQ(HostDayOfYear(1008, 86400), 123);
    // 86399 is the last second of Sunday; one more starts day 124.
    EXPECT_EQ(HostDayOfYear(2417, 86399), 123);
    EXPECT_EQ(HostDayOfYear(2417, 86400), 124);

    HostNamer namer;
    // The count restarts when the day differs from that of the file before. 90000 seconds is
    // Monday, so day 124 starts at A, and going back to Sunday gives A again.
    const std::pair<uint32_t, const char*> files[] = {
        {3600, "SITE123A.HLQ"}, {7200, "SITE123B.HLQ"}, {90000, "SITE124A.HLQ"}, {3600, "SITE123A.HLQ"}};
    for (auto [seconds, name] : files)
        EXPECT_EQ(namer.Next(Decode(Header("SITE", 2417, seconds))), name);
}

TEST(Pash, LettersPastZGoOnWithDigitsThenStop) {
    HostNamer namer;
    std::vector<std::string> names;
    // One file a minute keeps all 37 within day 123, so nothing restarts the count.
    for (int i = 0; i < 37; ++i)
        if (std::optional<std::string> name = namer.Next(Decode(Header("AB  ", 2417, 60u * i))))
            names.push_back(*name);
    // 26 letters and 10 digits make 36 names; the 37th file gets none.
    ASSERT_EQ(names.size(), 36u);
    EXPECT_EQ(names[25], "AB123Z.HLQ");
    EXPECT_EQ(names[26], "AB1230.HLQ");
    EXPECT_EQ(names[35], "AB1239.HLQ");
}

TEST(Pash, SeriesNamesAndFlags) {
    // The first character is dropped, the next four are the site, the sixth is the letter, and the
    // extension goes between site and letter. Shorter names lose the parts they lack.
    const std::pair<const char*, const char*> listedNames[] = {
        {"VSITEA98.123", "SITE123A.HLQ"}, {"VSITEA98.12", "SITE12A.HLQ"}, {"VSITEA98", "SITEA.HLQ"},
        {"VSITE", "SITE.HLQ"},            {"VAB", "AB.HLQ"},              {"V", ".HLQ"},
    };
    for (const auto& [receiverName, listed] : listedNames)
        EXPECT_EQ(SeriesListedName(receiverName, SeriesLetter(receiverName)), listed) << receiverName;
    // The letter passed in wins over the A in the name, which lets a renumbered entry be listed
    // under its new letter.
    EXPECT_EQ(SeriesListedName("VSITEA98.123", 'C'), "SITE123C.HLQ");
    EXPECT_TRUE(IsPlainFileFlags("0000001"));
    EXPECT_TRUE(IsPlainFileFlags("1100001"));
    EXPECT_FALSE(IsPlainFileFlags("0000010"));
    EXPECT_FALSE(IsPlainFileFlags("0010000"));
    EXPECT_FALSE(IsPlainFileFlags("0001"));
    // 0 stands for no suffix, and also for a tail that is not an underscore and a number.
    EXPECT_EQ(DirectorySuffix("DAY123"), 0);
    EXPECT_EQ(DirectorySuffix("DAY123_1"), 1);
    EXPECT_EQ(DirectorySuffix("DAY123_12"), 12);
    EXPECT_EQ(DirectorySuffix("DAY123-1"), 0);
    EXPECT_EQ(DirectorySuffix("DAY123_x"), 0);
}

TEST(Pash, SuffixedDirectoriesContinueTheLetters) {
    std::vector<SeriesEntry> entries = {
        {"DAY123", 'A', 0}, {"DAY123", 'B', 0}, {"DAY123_1", 'A', 1}, {"DAY123_2", 'A', 2},
        {"DAY123_2", 'B', 2}, {"DAY124_1", 'A', 1}, {"DAY125_2", 'A', 2}};
    // Works in place. DAY123 ends at B, so the A of DAY123_1 becomes C, and A and B of DAY123_2
    // become D and E.
    RenumberSeries(entries);
    const std::vector<char> letters = {'A', 'B', 'C', 'D', 'E', 'A', 'A'};
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].letter, letters[i]) << i;
    // Those without a directory before them keep their suffix.
    EXPECT_EQ(entries[5].suffix, 1);
    EXPECT_EQ(entries[6].suffix, 2);
    // A continued entry has its suffix set to 0, as its letter now tells it apart.
    EXPECT_EQ(entries[2].suffix, 0);
}

// A name too short to hold a letter gives none to continue from.
TEST(Pash, SeriesWithoutALetterAreNotContinued) {
    std::vector<SeriesEntry> entries = {{"DAY126", '\0', 0}, {"DAY126_1", 'A', 1}, {"DAY127", '\0', 0},
                                        {"DAY127", 'B', 0},  {"DAY127_1", '\0', 1}};
    RenumberSeries(entries);
    EXPECT_EQ(entries[1].letter, 'A');
    EXPECT_EQ(entries[1].suffix, 1) << "nothing before it to continue";
    // DAY127 has one entry without a letter and one with B; the B is what counts, so the next is
    // C.
    EXPECT_EQ(entries[4].letter, 'C');
    EXPECT_EQ(entries[4].suffix, 0);
}

TEST(Pash, OnlyPlainNamesGoIntoCommandLines) {
    for (const char* good : {"VSITEA98.123", "DAY123_1", "ALM98.123", "A$B-C"})
        EXPECT_TRUE(IsCommandSafeName(good)) << good;
    // A comma would add a field, a star would begin a checksum, and a line break would end the
    // command and send the rest as a second one.
    for (const char* bad : {"", "A,B", "A\r\n$PASHS,CLM", "A*B", "..\\X", "A B"})
        EXPECT_FALSE(IsCommandSafeName(bad)) << bad;
}
