/*
 * Checks how the 12-byte header of an OEM3-style binary log is read, from memory with Parse and
 * from a file with Read. Both fill the id and the length of the header object, and both raise
 * NXBinaryLogHeader with a code on failure. The cases cover good headers, refused ones, a file
 * that ends too early and a real recording.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "classlib/log/nbinhdr.h"
#include "testsupport/realdata.h"

namespace {

// Turns the outcome of Parse into a number, with 0 for an accepted header, so that refusals can be
// compared in one line. It also checks that the exception carries no source line and no compile
// date.
int codeOf(const unsigned char* raw)
{
    try {
        NBinaryLogHeader h;
        h.Parse(raw);
    } catch (const NXBinaryLogHeader& e) {
        EXPECT_EQ(e.Line(), -1);
        EXPECT_STREQ(e.CompileDate(), "Compile date not set.");
        return e.Code();
    }
    return 0;
}

TEST(NBinaryLogHeader, Parse)
{
    // Id and length are little-endian: 0x0E is 14 and 0x20 is 32. Parse returns the address just
    // behind the header.
    const unsigned char raw[] = {0xAA, 0x44, 0x11, 0x00, 0x0E, 0, 0, 0, 0x20, 0, 0, 0};
    NBinaryLogHeader h;
    EXPECT_EQ(h.Parse(raw), raw + 12);
    EXPECT_EQ(h.id, 14);
    EXPECT_EQ(h.length, 32);
}

TEST(NBinaryLogHeader, Rejects)
{
    const unsigned char oem4[] = {0xAA, 0x44, 0x12, 0x1C, 0, 0, 0, 0, 0, 0, 0, 0};
    const unsigned char negId[] = {0xAA, 0x44, 0x11, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    const unsigned char zeroId[] = {0xAA, 0x44, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // 0x80 is the top byte of the little-endian length and sets its sign bit. An id of 0, in
    // contrast to a negative one, is accepted.
    const unsigned char negLen[] = {0xAA, 0x44, 0x11, 0, 1, 0, 0, 0, 0, 0, 0, 0x80};
    EXPECT_EQ(codeOf(oem4), NXBinaryLogHeader::kBadSync);
    EXPECT_EQ(codeOf(negId), NXBinaryLogHeader::kNegativeId);
    EXPECT_EQ(codeOf(zeroId), 0);
    EXPECT_EQ(codeOf(negLen), NXBinaryLogHeader::kNegativeLength);
}

TEST(NBinaryLogHeader, ReadNearTheEnd)
{
    testsupport::TempDir dir;
    {
        std::ofstream out(dir / "h.bin", std::ios::binary);
        // The size is given because the data contains a zero byte. Five bytes end inside the id.
        out.write("\xAA\x44\x11\x00\x0E", 5);
    }
    NCBinaryFile f((dir / "h.bin").c_str(), NCFile::ModeOf(std::ios::in));
    NBinaryLogHeader h;
    try {
        h.Read(f);
        FAIL();
    } catch (const NXBinaryLogHeader& e) {
        EXPECT_EQ(e.Code(), NXBinaryLogHeader::kReadFailed);
    }
}

// The first log of the real OEM3-style file read straight from the file.
TEST(NBinaryLogHeader, ReadOnRealFile)
{
    ORBELLE_REAL_DATA(path, "rcvraw/oem3_20090410.gps");
    NCBinaryFile f(path.c_str(), NCFile::ModeOf(std::ios::in));
    f.SeekRead(7, 0);  // after the "Com1>" prompt line
    NBinaryLogHeader h;
    h.Read(f);
    EXPECT_EQ(h.id, 32);
    EXPECT_EQ(h.length, 912);
    // 7 bytes of prompt and 12 of header: Read leaves the file at the first byte of the body.
    EXPECT_EQ(f.tellg(), 19);
}

}  // namespace
