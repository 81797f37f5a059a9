/*
 * Checks the table-driven CRC-16 for its four supported polynomials against known values for the
 * digits 1 to 9. The order is table, start value, any number of updates, then the finish, which
 * exchanges the bytes for two of them.
 */
#include "nerabell/port/crc16.h"

#include <cstring>

#include <gtest/gtest.h>

namespace nerabell::port {
namespace {

const uint8_t kDigits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

TEST(Crc16Module, PublishedCheckValuesOfTheFourPolynomials) {
    struct Case {
        int32_t polynomial;
        uint16_t beforeFinish, final;
        int entryEqualToPolynomial;
    } cases[] = {
        {0x1021, 0x31C3, 0x31C3, 1},    // CRC-16/XMODEM
        {0x8005, 0xFEE8, 0xFEE8, 1},    // CRC-16/UMTS
        {0x8408, 0x2189, 0x8921, 128},  // CRC-16/KERMIT, bytes exchanged
        {0xA001, 0xBB3D, 0x3DBB, 128},  // CRC-16/ARC, bytes exchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.polynomial);
        Crc16Table table;
        ASSERT_TRUE(Crc16MakeTable(c.polynomial, table));
        EXPECT_EQ(table[0], 0);
        // The entry equal to the polynomial shows the bit order: index 1 when the high bit goes
        // first, 128 when the low bit does.
        EXPECT_EQ(table[c.entryEqualToPolynomial], c.polynomial);

        // Starts non-zero so that a start call that did nothing would spoil the result.
        uint16_t crc = 0xFFFF;
        Crc16Init(&crc);
        ASSERT_TRUE(Crc16Update(&crc, c.polynomial, table, kDigits, 9));
        EXPECT_EQ(crc, c.beforeFinish);
        Crc16Finish(&crc, c.polynomial);
        EXPECT_EQ(crc, c.final);

        // Pieces and empty updates give the same value.
        uint16_t split;
        Crc16Init(&split);
        ASSERT_TRUE(Crc16Update(&split, c.polynomial, table, kDigits, 4));
        ASSERT_TRUE(Crc16Update(&split, c.polynomial, table, kDigits + 4, 0));
        ASSERT_TRUE(Crc16Update(&split, c.polynomial, table, kDigits + 4, 5));
        Crc16Finish(&split, c.polynomial);
        EXPECT_EQ(split, c.final);
    }
}

TEST(Crc16Module, OtherPolynomialsAreRefused) {
    Crc16Table table;
    // A known fill shows that the refused call wrote nothing to the entry checked.
    std::memset(table, 0x55, sizeof table);
    EXPECT_FALSE(Crc16MakeTable(0x1234, table));
    EXPECT_EQ(table[1], 0x5555);
    uint16_t crc = 7;
    EXPECT_FALSE(Crc16Update(&crc, 0x1234, table, kDigits, 9));
    EXPECT_EQ(crc, 7);
}

}  // namespace
}  // namespace nerabell::port
