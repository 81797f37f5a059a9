/*
 * Checks the decoder of packed observation blocks against blocks that the fixture writes bit by
 * bit. The first test sends one epoch through writer and decoder in both block kinds and compares
 * the fields. The second feeds wrong lengths, counts and kinds and expects an NXAshVFile with a
 * particular code, then checks the count read from the first two bytes alone.
 */
#include <gtest/gtest.h>

#include "classlib/io/ashtech/ashtpacked.h"
#include "classlib/io/ashtech/tests/packedfixture.h"

namespace kestrova {
namespace {

using namespace ashtechtest;

TEST(AshtechPackedBlock, DecodesWhatTheLayoutHolds)
{
    AshtechPackedBlock in = Epoch(3, 345600123, "PIER");
    in.sat[2].prn = 32;  // 5-bit field 31
    in.sat[1].caStatus = 0xC0;
    in.sat[1].l1Sign = 1;
    in.sat[0].p2Status = 0x08;
    for (int kind : {1, 2}) {
        const Bytes bytes = PackedBlock(in, kind);
        EXPECT_EQ(static_cast<int>(bytes.size()), kind == 1 ? 182 : 184);
        AshtechPackedBlock out;
        // A preset that no block contains: if it is still there after decoding, the decoder did
        // not write the week.
        out.week = 1;
        DecodeAshtechPackedBlock(bytes.data(), static_cast<int>(bytes.size()), 3, kind, out);
        ASSERT_EQ(out.count, 3);
        EXPECT_EQ(out.week, kind == 2 ? 907 : 1) << "the week is read by kind 2 only";
        EXPECT_EQ(out.msOfWeek, 345600123u);
        EXPECT_EQ(std::string(out.site, 4), "PIER");
        EXPECT_EQ(out.x, 123456789);
        EXPECT_EQ(out.y, -98765432);
        EXPECT_EQ(out.z, 45678901);
        for (int i = 0; i < 3; ++i) {
            const AshtechPackedSat &a = in.sat[i], &b = out.sat[i];
            EXPECT_EQ(b.prn, a.prn);
            EXPECT_EQ(b.caStatus, a.caStatus);
            EXPECT_EQ(b.transitTime, a.transitTime);
            EXPECT_EQ(b.doppler, a.doppler);
            EXPECT_EQ(b.l1Sign, a.l1Sign);
            EXPECT_EQ(b.l1Cycles, a.l1Cycles);
            EXPECT_EQ(b.l1Fraction, a.l1Fraction);
            EXPECT_EQ(b.p1Offset, a.p1Offset);
            EXPECT_EQ(b.p2Status, a.p2Status);
            EXPECT_EQ(b.p2Offset, a.p2Offset);
            EXPECT_EQ(b.l2Cycles, a.l2Cycles);
            EXPECT_EQ(b.l2Fraction, a.l2Fraction);
        }
        // The entry behind the last decoded satellite must stay as it was built.
        EXPECT_EQ(out.sat[3].prn, 0);
    }
}

TEST(AshtechPackedBlock, CountsAndKindsItCannotRead)
{
    // A count field of 20 is no multiple of 3, yet it is accepted here because the caller expects
    // 6 satellites and the division drops the remainder.
    const Bytes six = PackedBlock(Epoch(6, 1000), 2, 20);  // 20 / 3 = 6
    AshtechPackedBlock b;
    EXPECT_NO_THROW(DecodeAshtechPackedBlock(six.data(), static_cast<int>(six.size()), 6, 2, b));
    EXPECT_EQ(b.count, 6);

    const Bytes three = PackedBlock(Epoch(3, 1000), 2);
    const struct {
        int length, expected, kind, code;
    } cases[] = {
        {640, 4, 2, NXAshVFile::kCountMismatch},
        {184, 3, 0, NXAshVFile::kUndecodable},  // no kind-0 layout
        {183, 3, 2, NXAshVFile::kUndecodable},
        {184, 13, 2, NXAshVFile::kUndecodable},
        {184, -1, 2, NXAshVFile::kUndecodable},
    };
    for (const auto& c : cases) {
        Bytes padded = three;
        // The decoder is told c.length, but the buffer really has 640 bytes, the largest length in
        // the table, so no case hands over a length beyond the memory behind it.
        padded.resize(640);
        try {
            DecodeAshtechPackedBlock(padded.data(), c.length, c.expected, c.kind, b);
            // Reached only when the decoder did not throw.
            ADD_FAILURE() << c.expected << " " << c.kind;
        } catch (const NXAshVFile& e) {
            EXPECT_EQ(e.Code(), c.code) << c.expected << " " << c.kind;
        }
    }
    // The first four bits are the mark 1100 and the next six hold three times the count. 0xC0 0xC0
    // carries 000011 = 3, one satellite. 0xC2 0x80 carries 001010 = 10, which does not divide by 3
    // and gives -1, as a wrong mark does.
    const unsigned char marks[][2] = {{0xC0, 0xC0}, {0xB0, 0xC0}, {0xC2, 0x80}};
    const int counts[] = {1, -1, -1};  // 3, wrong mark, 10
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(AshtechPackedCount(marks[i]), counts[i]) << i;
}

}  // namespace
}  // namespace kestrova
