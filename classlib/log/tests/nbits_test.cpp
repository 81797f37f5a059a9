/*
 * Checks the readers that take bit fields out of a byte block, most significant bit first, and the
 * SearchLog splitter that hands out the fields of an ASCII line one by one. Bit fields are read
 * either at a given bit offset or through a cursor that moves on with each read. The edge cases
 * are widths of 0 and above 32, blocks that end with the field, and calls after the last field.
 */
#include <gtest/gtest.h>

#include "classlib/log/nbits.h"
#include "classlib/log/ndata.h"

namespace {

TEST(BitReaders, AbsoluteOffset)
{
    const unsigned char d[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
    // Skipping the first 4 bits leaves 0x23456789, which is 591751049. The field touches five
    // bytes although it is only 32 bits wide.
    EXPECT_EQ(nGetBitsMsb(d, 4, 32), 591751049u);
    EXPECT_EQ(nGetBitsMsb(d, 12, 20), 0x45678u);
    EXPECT_EQ(nGetBitsMsb(d, 0, 8), 0x12u);
    EXPECT_EQ(nGetBitsMsb(d, 0, 0), 0u);
    EXPECT_EQ(nGetBitsMsb(d, 0, 33), 0u);
}

TEST(BitReaders, SignedAbsolute)
{
    // The field is the upper 14 bits, and its first bit is the sign: 0x2000 is 8192, less 16384
    // gives -8192.
    const unsigned char neg[] = {0x80, 0x00};  // 14-bit field 0x2000
    const unsigned char pos[] = {0x7F, 0xFC};  // 14-bit field 0x1FFF
    EXPECT_EQ(nGetSignedBitsMsb(neg, 0, 14), -8192);
    EXPECT_EQ(nGetSignedBitsMsb(pos, 0, 14), 8191);
    EXPECT_EQ(nGetSignedBitsMsb(pos, 0, 0), 0);
    EXPECT_EQ(nGetSignedBitsMsb(pos, 0, 33), 0);
}

TEST(BitReaders, ReadsOnlyTheFieldsBytes)
{
    // A field at the very end of a block: only its own byte may be touched
    // (AddressSanitizer catches a read past the allocation).
    auto* d = new unsigned char[1]{0xA5};
    EXPECT_EQ(nGetBitsMsb(d, 4, 4), 0x5u);
    delete[] d;
}

TEST(BitReaders, Cursor)
{
    const unsigned char d[] = {0xA5, 0xC0};
    nBitCursor c{d, 8};
    EXPECT_EQ(nReadBitsMsb(c, 4), 0xAu);
    // The bytes are 10100101 11000000. After 1010 the next six bits are 010111, or 0x17, taken
    // from both bytes, which leaves 6 bits unread in the second.
    EXPECT_EQ(nReadBitsMsb(c, 6), 0x17u);
    EXPECT_EQ(c.byte, d + 1);
    EXPECT_EQ(c.bitsLeft, 6);
    const unsigned char s[] = {0xA0};  // 101
    nBitCursor sc{s, 8};
    // The bits 101 are 5, less 8 gives -3.
    EXPECT_EQ(nReadSignedBitsMsb(sc, 3), -3);
}

// Two commas in a row give an empty field, and the checksum stays attached to the last one.
// Callers thus cannot tell an empty field from the end of the line.
TEST(SearchLog, FieldsThenEmptyForever)
{
    SearchLog s;
    s.SetText("$A,1,,3*1F");
    for (const char* want : {"$A", "1", "", "3*1F", "", "", ""})
        EXPECT_STREQ(s.NextField(), want);
}

TEST(SearchLog, LongLineAndManyCallsStayInside)
{
    std::string line = "$RGEA";
    for (int i = 0; i < 900; ++i)
        line += ",12345678.123";
    SearchLog s;
    s.SetText(line.c_str());
    EXPECT_STREQ(s.NextField(), "$RGEA");
    for (int i = 0; i < 900; ++i)
        EXPECT_STREQ(s.NextField(), "12345678.123");
    for (int i = 0; i < 5000; ++i)
        EXPECT_STREQ(s.NextField(), "");
}

// The constructor arguments choose what NextField does when it has nothing to return: raise
// nSearchExcept, return a null pointer or return an empty string.
TEST(SearchLog, Errors)
{
    SearchLog none;
    try {
        none.NextField();
        FAIL();
    } catch (const nSearchExcept& e) {
        EXPECT_EQ(e.Message(), "can't search from null pointer");
    }
    SearchLog zero(0, 0);
    zero.SetText("$A,1");
    try {
        zero.NextField();
        FAIL();
    } catch (const nSearchExcept& e) {
        EXPECT_EQ(e.Message(), "no data block");
    }
    SearchLog nullAtEnd(0, 0, ',', 1, 1);
    nullAtEnd.SetText("$A,1");
    EXPECT_EQ(nullAtEnd.NextField(), nullptr);
    // No text was set here, yet these arguments give an empty string where the default object
    // raises.
    SearchLog disabled(0, 1, ',', 0, 0);
    EXPECT_STREQ(disabled.NextField(), "");
}

}  // namespace
