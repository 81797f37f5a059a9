// The suite's native observation log in its three variants.

#include <gtest/gtest.h>

#include "classlib/log/obsnav/nlogkvobs.h"
#include "classlib/log/obsnav/tests/msgbuild.h"

using namespace obsnavtest;

namespace {

// Builds KVOBS messages byte by byte and checks what nLogKVOBS makes of them. fullRecord and
// msg20001 produce the 93-byte full records, msgL1 the shorter 31-byte L1 records sent under ids
// 10001 and 10000, and oem3Message wraps either body. The tests compare the decoded table and its
// getters with the bytes put in, then try counts that the table or the message cannot hold. Values
// depend on the record index, so a swapped record or a wrong offset shows up.
Bytes fullRecord(int sat, double base)
{
    Bytes r(93, 0);
    r[0] = uint8_t(sat);
    for (int k = 0; k < 6; ++k)
        putF64(r, 1 + 8 * k, base + k);
    r[49] = 0x0C;
    putF64(r, 50, 0.5);
    putF64(r, 58, 0.75);
    // Each of these bytes holds its own offset, none of them zero, so a byte that was shifted or
    // left out can be told from one that was copied.
    for (int k = 66; k < 92; ++k)
        r[k] = uint8_t(k);
    r[92] = 2;
    return r;
}

Bytes msg20001(int count, int records, uint16_t week, int32_t tow)
{
    Bytes body(15, 0);
    // The announced count is independent of the records appended, which lets a test claim three
    // and send two.
    body[0] = uint8_t(count);
    putU16(body, 1, week);
    putI32(body, 3, tow);
    for (int i = 0; i < records; ++i) {
        Bytes r = fullRecord(i + 1, 1000.0 * (i + 1));
        body.insert(body.end(), r.begin(), r.end());
    }
    return oem3Message(20001, body);
}

Bytes msgL1(int32_t id, int count, int32_t tow, uint8_t flags)
{
    Bytes body(7, 0);
    putU16(body, 0, 1530);
    putI32(body, 2, tow);
    body[6] = uint8_t(count);
    for (int i = 0; i < count; ++i) {
        Bytes r(31, 0);
        r[0] = uint8_t(10 + i);
        putF64(r, 1, 2e7 + i);
        putF64(r, 9, -1e8 - i);
        putF32(r, 17, -884.3f);
        r[21] = 0x21;
        r[29] = flags;
        body.insert(body.end(), r.begin(), r.end());
    }
    return oem3Message(id, body);
}

}  // namespace

TEST(Kvobs, FullRecordsAreKeptByteForByteButTheUnreadGap)
{
    nLogKVOBS d;
    nDataMsg m;
    Bytes raw = msg20001(3, 3, 1530, 123456789);
    EXPECT_EQ(d.Decode(m, raw.data()), 1);
    EXPECT_EQ(d.variant, 0);
    ASSERT_EQ(d.count, 3);
    EXPECT_EQ(d.week, 1530);
    EXPECT_EQ(d.timeOfWeek, 123456789);
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 93; ++k) {
            if (k < 66 || k >= 74) {
                // Records start at raw byte 27, after 12 header bytes and the 15-byte body head,
                // so record 1 begins at 27 + 93 = 120.
                ASSERT_EQ(d.records[i][k], raw[27 + 93 * i + k]) << i << " " << k;
            }
        }
    }
    EXPECT_EQ(d.GetSatellite(2), 3);
    // Record 1 has base 2000 and the L2 Doppler is the sixth double, hence 2000 + 5.
    EXPECT_EQ(d.GetL2Doppler(1), 2005.0);
    EXPECT_EQ(d.GetL2RangeStd(0), 0.75);
    EXPECT_EQ(d.GetFrequencyCount(0), 2);
    EXPECT_EQ(d.records[0][66], 0);  // never copied
}

TEST(Kvobs, L1RecordsFillTheFullForm)
{
    nLogKVOBS d;
    nDataMsg m;
    Bytes raw = msgL1(10001, 2, 5000, 4);
    d.Decode(m, raw.data());
    EXPECT_EQ(d.variant, 1);
    ASSERT_EQ(d.count, 2);
    EXPECT_EQ(d.timeOfWeek, 5000);
    EXPECT_EQ(d.GetSatellite(1), 11);
    EXPECT_EQ(d.GetL1Range(1), 2e7 + 1);
    EXPECT_EQ(d.GetL1Phase(1), -1e8 - 1);
    // The value travels as a float, so the expected number has to go through float as well; the
    // double -884.3 would differ.
    EXPECT_EQ(d.GetL1Doppler(0), double(-884.3f));
    EXPECT_EQ(d.GetL2Range(0), 0.0);
    EXPECT_EQ(d.GetL2Phase(0), 0.0);
    EXPECT_EQ(d.GetL2Doppler(0), 0.0);
    EXPECT_EQ(d.GetL1RangeStd(0), 0.0);
    EXPECT_EQ(d.GetFrequencyCount(0), 1);
    EXPECT_EQ(d.records[0][76], 0x21);
    EXPECT_EQ(d.GetFlags(0), 4);

    // The mapping product counts hundredths and sends no flags as 0.
    for (auto [flags, want] : {std::pair<uint8_t, int>{0, 5}, {4, 4}}) {
        Bytes mapping = msgL1(10000, 1, 7, flags);
        d.Decode(m, mapping.data());
        EXPECT_EQ(d.variant, 2);
        // 7 hundredths of a second are 70 ms, the unit the other variants already use.
        EXPECT_EQ(d.timeOfWeek, 70);
        EXPECT_EQ(d.GetFlags(0), want);
    }
}

TEST(Kvobs, CountsOutsideTableOrMessageGiveNoSatellite)
{
    struct Case {
        Bytes raw;
        int reports;
    } cases[] = {
        {msg20001(0, 0, 1530, 1), 0},
        {msg20001(73, 0, 1530, 1), 1},
        {msg20001(3, 2, 1530, 1), 1},  // two records present
        {msgL1(10001, 0, 1, 0), 0},
    };
    for (Case& c : cases) {
        nLogKVOBS d;
        nDataMsg m;
        // A valid message goes first, so a count of 0 afterwards proves that the second one
        // emptied the table.
        Bytes good = msg20001(1, 1, 1530, 1);
        d.Decode(m, good.data());
        EXPECT_EQ(d.Decode(m, c.raw.data()), 1);
        EXPECT_EQ(d.count, 0);
        EXPECT_EQ(m.Count(), c.reports);
    }
    // 72 records are the most the table takes; 73 was refused above.
    Bytes full = msg20001(72, 72, 1530, 1);
    nLogKVOBS d;
    nDataMsg m;
    d.Decode(m, full.data());
    EXPECT_EQ(d.count, 72);

    // Another id, or text, changes nothing.
    Bytes other = msgL1(10002, 1, 9, 0);
    d.Decode(m, other.data());
    EXPECT_EQ(d.count, 72);
    EXPECT_EQ(d.variant, 0);
    Bytes line = text("$KVOBS,1*00\r\n");
    d.Decode(m, line.data());
    EXPECT_EQ(d.count, 72);
}
