// Z-Bin and feature-code blocks: layouts, listing names and data checks.
#include <gtest/gtest.h>

#include "nerabell/zbin/zbinblocks.h"

namespace nerabell::zbin {
namespace {

// Gives two lowercase digits a byte, high half first, so expected blocks can be written as they
// appear on the wire: 0xC3 becomes "c3".
std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Unsigned, because a negative char shifted right would index before the start of digits.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

TEST(ZBinBlocks, LayoutsOnTheWire) {
    // Numbers travel low byte first: the argument 255 is the closing ff00, and the command is the
    // 4101 before it.
    EXPECT_EQ(Hex(CommandBlock(kCmdDirectory, 255)), "03004101ff00");
    EXPECT_EQ(Hex(CommandBlock(kCmdEnd, 0)), "030048010000");
    EXPECT_EQ(Hex(ReplyBlock(2)), "000000000200");

    const std::string header = FileHeaderBlock({"CODES.FCS", 0x01020304, kTypeFcs});
    ASSERT_EQ(header.size(), kHeaderSize);
    // Sixteen '0' digits are eight zero bytes, which pad the nine-character name to 17. The size
    // has four different bytes, so any wrong byte order would show.
    EXPECT_EQ(Hex(header), "0100" "434f4445532e464353" + std::string(16, '0') + "04030201" "00000000" "0800");
    auto back = ParseFileHeader(header);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "CODES.FCS");
    EXPECT_EQ(back->size, 0x01020304u);
    EXPECT_EQ(back->type, kTypeFcs);

    const std::string n = NegotiationBlock({2199, "Vexmor/31 FCodes (Binary)"});
    ASSERT_EQ(n.size(), kNegotiationSize);
    // 2199 is 0x0897, sent as 97 08 after four zero bytes.
    EXPECT_EQ(Hex(n.substr(0, 6)), "000000009708");
    EXPECT_EQ(ParseNegotiation(n)->packetSize, 2199);
    EXPECT_EQ(ParseNegotiation(n)->modelText, "Vexmor/31 FCodes (Bin");  // cut to its 21 bytes

    for (size_t size : {kZBinEntrySize, kFeatureEntrySize}) {
        SCOPED_TRACE(size);
        auto e = ParseDirectoryEntry(DirectoryEntryBlock({"JOB", 1234, kTypeVmx2, 7, 99}, size));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->name, "JOB");
        EXPECT_EQ(e->size, 1234u);
        EXPECT_EQ(e->type, kTypeVmx2);
        EXPECT_EQ(e->number, 7);
        // Only the larger Z-Bin layout carries a record count; the feature-code entry reads back
        // as 0.
        EXPECT_EQ(e->records, size == kZBinEntrySize ? 99u : 0u);
    }
    EXPECT_FALSE(ParseDirectoryEntry(std::string(40, '\0')));
    // A reply is six bytes, so five are refused.
    EXPECT_FALSE(ParseReply(std::string(5, '\0')));

    // The base is cut to eight characters and the extension kept whole.
    EXPECT_EQ(HeaderNameOf("LONGFILENAME.FCS"), "LONGFILE.FCS");
    EXPECT_EQ(HeaderNameOf("A.XFM"), "A.XFM");
}

TEST(ZBinBlocks, CollectorNamesAreMadeSafe) {
    struct Case {
        const char* sent;
        const char* name;
    } cases[] = {
        {"job", "JOB"},
        {"Road Survey 12", "ROADSURV"},
        {"../../etc/passwd", "ETCPASSW"},
        {"C:\\Windows\\x", "CWINDOWS"},
        {"..", "FILE"},
        {"", "FILE"},
        {"a{b}(c)@'`~", "A{B}(C)@"},
    };
    // "Road Survey 12" loses its spaces, is put in capitals and is cut to eight characters, giving
    // ROADSURV. A name with nothing usable left, such as "..", becomes FILE.
    for (const auto& c : cases) EXPECT_EQ(SanitisedName(c.sent), c.name) << c.sent;
}

TEST(ZBinBlocks, ListingNamesKindsAndTheCopyOfADatFile) {
    const std::vector<DirectoryEntry> entries = {
        {"JOB", 10, kTypeVmx2, 1, 5},  {"JOB", 20, kTypeFcs, 2, 0},   {"PROJ", 30, kTypeDat, 3, 0},
        {"job", 40, kTypeText, 4, 0},  {"../x", 50, kTypeText, 5, 0}, {"PS", 60, kTypeQn3, 6, 0},
        {"", 0, 0, 0, 0},              {"AFTER", 1, kTypeFcs, 7, 0},
    };
    // Names are made unique by their base, whatever the extension: the second JOB becomes JOB1.FCS
    // and "job" becomes JOB2. PROJ yields two rows, and the blank entry ends the list before
    // AFTER, so six entries give seven rows.
    const auto listed = ZBinListing(entries);
    struct Want {
        const char* name;
        int32_t kind;
        uint16_t type;
    } want[] = {
        {"JOB.VMX", 2, kTypeVmx2}, {"JOB1.FCS", 4, kTypeFcs}, {"PROJ.DAT", 1, kTypeDat}, {"PROJ.VMX", 7, kTypeVmx64},
        {"JOB2", 5, kTypeText},    {"X", 5, kTypeText},       {"PS.QN3", 8, kTypeQn3},
    };
    // Must hold before the loop, which indexes want by the length of listed.
    ASSERT_EQ(listed.size(), std::size(want));
    for (size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(listed[i].name, want[i].name);
        EXPECT_EQ(listed[i].kind, want[i].kind);
        EXPECT_EQ(listed[i].entry.type, want[i].type);
    }
    EXPECT_EQ(listed[3].entry.number, 3);  // the copy fetches the same file
    // The added row differs from its DAT row in type, and the type picks the command, so one file
    // number can be fetched in two forms.
    EXPECT_EQ(FetchCommandOf(kTypeVmx64), kCmdSendVmx);
    EXPECT_EQ(FetchCommandOf(kTypeDat), kCmdSendDat);
    // The feature-code listing has extensions of its own: this type is .QN3 in the Z-Bin listing
    // above.
    EXPECT_STREQ(FeatureExtensionOf(kTypeQn3), ".PS");
    EXPECT_STREQ(FeatureExtensionOf(kTypeDat), ".VMX");
    EXPECT_STREQ(FeatureExtensionOf(kTypeText), "");
}

TEST(ZBinBlocks, FeatureCodeDataBlocksAndNames) {
    const std::string data = "123456789";
    const std::string header = DataHeaderBlock(data);
    // After the block kind come the length, 9, and the CRC, both low byte first.
    EXPECT_EQ(Hex(header), "02000900c331");  // CRC-16/XMODEM check value 0x31C3
    auto h = ParseDataHeader(header);
    ASSERT_TRUE(h);
    EXPECT_TRUE(DataMatches(*h, data));
    EXPECT_FALSE(DataMatches(*h, "123456788"));   // damaged
    EXPECT_FALSE(DataMatches(*h, "12345678"));    // short
    EXPECT_FALSE(ParseDataHeader("\x03\x00\x09\x00\xc3\x31"));  // not a data block

    std::string record(25, ' ');
    record[0] = 3;
    record[1] = 9;
    record.replace(6, 8, "ROADS   ");
    // These bytes directly follow the eight-byte name field and must never show up in the name.
    record.replace(14, 3, "XYZ");
    EXPECT_EQ(FeatureCodeName(record), "ROADS");
    // A name that fills the field has no padding to stop at, so the field's width has to end it.
    record.replace(6, 8, "FEATURES");
    EXPECT_EQ(FeatureCodeName(record), "FEATURES");
    // A first byte other than 3 gives an empty name, though the name field is still filled.
    record[0] = 4;
    EXPECT_EQ(FeatureCodeName(record), "");
    EXPECT_EQ(FeatureCodeName(std::string("\x03\x40", 2)), "");  // the end lies beyond the bytes
}

}  // namespace
}  // namespace nerabell::zbin
