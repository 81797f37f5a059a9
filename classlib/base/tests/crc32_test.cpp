/*
 * Checks the CRC and the two log checks built on it. KnownValues and the zlib comparison pin the
 * CRC values themselves. The helpers asciiLog and shortCrcLog then use Compute to build logs, so
 * the ASCII table mainly tests how the text around the CRC is judged: the leading sign, the last
 * asterisk, the eight digits and the line end. An error in Compute would show in the first group,
 * not in the logs built from it.
 */
#include "classlib/base/crc32.h"

#include <cstdio>
#include <random>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

const unsigned char* bytes(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

TEST(Crc32, KnownValues)
{
    struct Case {
        const char* text;
        uint32_t crc;
    } cases[] = {
        {"123456789", 0x2DFD2D88u},
        {"", 0u},
        // zlib's CRC-32 is this CRC started from and inverted with 0xFFFFFFFF:
        // zlib.crc32(b"a", 0xFFFFFFFF) ^ 0xFFFFFFFF
        {"a", 0x3AB551CEu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nTestCrc32::Compute(bytes(c.text), static_cast<int>(std::strlen(c.text))),
                  c.crc)
            << c.text;
}

// TestBinary answers 0 for a match and 1 for a mismatch. The CRC of "123456789" is 0x2DFD2D88, so
// stored low byte first it is 88 2D FD 2D. Flipping one bit of the body must be noticed.
TEST(Crc32, BinaryLogWithItsLittleEndianCrcChecksToZero)
{
    const unsigned char good[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9',
                                  0x88, 0x2D, 0xFD, 0x2D};
    EXPECT_EQ(nTestCrc32::TestBinary(good, sizeof good), 0);
    unsigned char bad[sizeof good];
    std::memcpy(bad, good, sizeof good);
    bad[3] ^= 0x01;
    EXPECT_EQ(nTestCrc32::TestBinary(bad, sizeof bad), 1);
}

std::string asciiLog(const std::string& body, bool lowerCase = false)
{
    const uint32_t crc =
        nTestCrc32::Compute(bytes(body.c_str()), static_cast<int>(body.size()));
    // Eight digits and the terminator. The zero padding in the format matters, because a shorter
    // field is refused as kBadCrcField.
    char hex[9];
    std::snprintf(hex, sizeof hex, lowerCase ? "%08x" : "%08X", crc);
    // Built by appends: g++ 12 at -O3 warns falsely (-Wrestrict) on "#" + body.
    std::string log = "#";
    log += body;
    log += '*';
    log += hex;
    return log;
}

// A log whose CRC has a leading zero digit, written with seven digits: the value
// matches, the field does not.
std::string shortCrcLog()
{
    // Counts up a number at the end of the body until the CRC is below 0x10000000. About one value
    // in sixteen is, so the loop ends after a few rounds. The unpadded %X then leaves the leading
    // zero out.
    for (int i = 0;; ++i) {
        const std::string body = "VERSIONA,COM1,0,0.0,UNKNOWN,0,0.0,00000000,0000,0;" + std::to_string(i);
        const uint32_t crc =
            nTestCrc32::Compute(bytes(body.c_str()), static_cast<int>(body.size()));
        if (crc >= 0x10000000u)
            continue;
        char hex[9];
        std::snprintf(hex, sizeof hex, "%X", crc);
        std::string log = "#";
        log += body;
        log += '*';
        log += hex;
        return log;
    }
}

TEST(Crc32, AsciiLogResults)
{
    const std::string body = "ALMANACA,COM1,0,0.0,SATTIME,1024,0.0,00000000,0000,0;1";
    const std::string good = asciiLog(body);
    std::string flipped = good;
    // The last digit is replaced by another valid hex digit, so the field stays well formed and
    // the result is kMismatch, not kBadCrcField.
    flipped.back() = flipped.back() == '0' ? '1' : '0';

    struct Case {
        std::string log;
        int result;
    } cases[] = {
        {good, nTestCrc32::kValid},
        {asciiLog(body, true), nTestCrc32::kValid},
        {good + "\r\n", nTestCrc32::kValid},
        {flipped, nTestCrc32::kMismatch},
        {std::string("$").append(good, 1), nTestCrc32::kNoHash},
        {std::string("#").append(body), nTestCrc32::kNoAsterisk},
        {"#*12345678", nTestCrc32::kNoAsterisk},
        // The last asterisk is the one before the CRC.
        {asciiLog("a*b"), nTestCrc32::kValid},
        // The CRC is eight hex digits and ends the line.
        {good + "\n", nTestCrc32::kValid},
        {good + "\r", nTestCrc32::kValid},
        {good + "x", nTestCrc32::kBadCrcField},
        {good + " \r\n", nTestCrc32::kBadCrcField},
        {good + "\r\nx", nTestCrc32::kBadCrcField},
        {good + "0", nTestCrc32::kBadCrcField},
        {good.substr(0, good.size() - 1), nTestCrc32::kBadCrcField},
        {shortCrcLog(), nTestCrc32::kBadCrcField},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nTestCrc32::TestAscii(c.log.c_str()), c.result) << c.log;
    // These two stand outside the table because its std::string field cannot hold a null pointer.
    EXPECT_EQ(nTestCrc32::TestAscii(""), nTestCrc32::kNoHash);
    EXPECT_EQ(nTestCrc32::TestAscii(nullptr), nTestCrc32::kNoHash);
}

TEST(Crc32, AgreesWithZlibOnRandomBuffers)
{
    // zlib inverts before and after; this CRC does neither.
    std::mt19937 random(1234);
    // The sizes run from a single byte to one past 65536, with odd lengths among them.
    for (int size : {1, 3, 64, 1000, 65537}) {
        std::vector<unsigned char> data(static_cast<size_t>(size));
        for (auto& b : data)
            b = static_cast<unsigned char>(random());
        // Passing 0xFFFFFFFF cancels zlib's inversion on entry, so its register starts at 0, and
        // ~z undoes the one on exit. uLong can be 64 bits wide; the cast drops the upper half that
        // ~ has set.
        const uLong z = crc32(0xFFFFFFFFul, data.data(), static_cast<uInt>(data.size()));
        EXPECT_EQ(nTestCrc32::Compute(data.data(), size), static_cast<uint32_t>(~z)) << size;
    }
}

}  // namespace
