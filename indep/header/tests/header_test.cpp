/*
 * Checks the header class against stored fixture files and against byte offsets spelled out by
 * hand, so that a mistake made alike in reading and writing still shows. The remaining tests cover
 * validity, default titles, revision and checksum directly on header objects.
 */
#include "indep/header/header.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "indep/except/vxbase.h"
#include "testsupport/realdata.h"

namespace {

std::string fixture(const char* name) {
    std::ifstream in(testsupport::testdataRoot() / "header" / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The stream operator throws for an invalid header, and that exception passes through to the
// caller.
std::string written(const VFileHeader& header) {
    std::ostringstream out;
    out << header;
    return out.str();
}

TEST(FileHeaderTest, WrittenBytesMatchTheLayout) {
    EXPECT_EQ(written(VFileHeader(16, nullptr)), fixture("type16.bin"));
    // The 60th character differs from the rest, so a title cut one place too early would lose its
    // Z.
    std::string sixty(59, 'T');
    sixty += 'Z';
    EXPECT_EQ(written(VFileHeader(22, (sixty + "cut off").c_str())), fixture("title60.bin"));
    std::string bytes = written(VFileHeader(16, nullptr));
    ASSERT_EQ(bytes.size(), 128u);
    EXPECT_EQ(bytes.substr(0, 10), "Time Zones");
    EXPECT_EQ(bytes.substr(10, 50), std::string(50, '\0'));
    // 0x1A at byte 60, the tag at 61 to 67, then type 16 as 0x10 and the default revision 2.1: 1 +
    // 7 + 3 = 11 bytes.
    EXPECT_EQ(bytes.substr(60, 11), std::string("\x1AVELMORA\x10\x02\x01", 11));
    EXPECT_EQ(bytes.substr(71), std::string(57, '\0'));
}

TEST(FileHeaderTest, ReadingFixtures) {
    // A null title means that the title is compared separately below. The short file expects an
    // empty title because reading stops before any text is copied.
    struct Case {
        const char* file;
        unsigned char type;
        const char* title;
        bool valid;
    } cases[] = {
        {"type16.bin", 16, "Time Zones", true},
        {"title60.bin", 22, nullptr, true},
        {"lowertag.bin", 7, "GPS Orbits", false},
        {"short100.bin", 255, "", false},
    };
    for (const Case& c : cases) {
        std::istringstream in(fixture(c.file));
        VFileHeader header;
        in >> header;
        EXPECT_EQ(header.GetType(), c.type) << c.file;
        if (c.title) {
            EXPECT_STREQ(header.GetTitle(), c.title) << c.file;
        }
        EXPECT_EQ(header.IsValid(0), c.valid) << c.file;
    }
    std::istringstream in(fixture("title60.bin"));
    VFileHeader header;
    in >> header;
    EXPECT_EQ(std::string(header.GetTitle()), std::string(59, 'T') + "Z");
    // Reading exactly 128 bytes from a 128-byte stream does not touch its end, so the state stays
    // good.
    EXPECT_TRUE(header.IsStreamGood());
}

TEST(FileHeaderTest, ValidityTypesAndRevision) {
    VFileHeader header(0, "x");
    EXPECT_TRUE(header.IsValid(0));
    header.SetType(6);
    EXPECT_FALSE(header.IsValid(5));
    EXPECT_TRUE(header.IsValid(6));
    // The title given here is lost when SetType puts in the default of type 14.
    VFileHeader named(3, "My file");
    named.SetType(14);
    EXPECT_STREQ(named.GetTitle(), "Navigation Data File");
    EXPECT_STREQ(VFileHeader(99, nullptr).GetTitle(), "");
    // 37 is the first number past kLastType, and writing such a header must throw.
    EXPECT_FALSE(VFileHeader(37, "x").IsValid(0));
    EXPECT_THROW(written(VFileHeader(37, "x")), VXAssert);

    unsigned char major = 0, minor = 0;
    named.GetRevision(major, minor);
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 1);
    named.SetRevision(3, 0);
    EXPECT_TRUE(named.IsRevision(3));
    EXPECT_FALSE(named.IsRevision(2));
}

TEST(FileHeaderTest, Checksum) {
    VFileHeader header(1, "A");
    // 1 ^ 0x1A ^ 2 ^ 1 ^ 'A' ^ the tag's letters
    int expected = 1 ^ 0x1A ^ 2 ^ 1 ^ 'A';
    // The tag is plain ASCII, so the int never grows past 8 bits and can be compared with the
    // checksum as it is.
    for (const char* p = "VELMORA"; *p; ++p)
        expected ^= *p;
    EXPECT_EQ(header.GetChecksum(), expected);
    EXPECT_THROW(VFileHeader(0, "x").GetChecksum(), VXAssert);
}

}  // namespace
