/*
 * Tests the framing of OEM3 and OEM4 binary logs: lengths read from the header, a built log that
 * reads back, the framer's three verdicts, and the XOR checks of binary and text forms.
 * MakeOem4Log supplies the valid log that the framer cases then damage in one place each. The
 * calendar day counts are tested at the end.
 */
#include "classlib/base/oemframe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "classlib/base/calendar.h"
#include "classlib/base/crc32.h"

namespace {

TEST(OemFrame, LengthsComeFromTheirHeaderFields) {
    unsigned char oem3[12] = {0xAA, 0x44, 0x11, 0, 18, 0, 0, 0, 0x78, 0, 0, 0};
    EXPECT_EQ(oemframe::Oem3Length(oem3), 120);
    unsigned char oem4[28] = {0xAA, 0x44, 0x12, 28};
    // The body length is stored low byte first: 0x2C + 0x01 * 256 = 300. The whole log is 28 of
    // header, 300 of body and 4 of CRC, 332 bytes.
    oem4[8] = 0x2C;
    oem4[9] = 0x01;  // body 300
    EXPECT_EQ(oemframe::Oem4HeaderLength(oem4), 28);
    EXPECT_EQ(oemframe::Oem4BodyLength(oem4), 300);
    EXPECT_EQ(oemframe::Oem4Length(oem4), 332);
}

TEST(OemFrame, ABuiltOem4LogReadsBackAndPassesItsCheck) {
    const std::string log = oemframe::MakeOem4Log(37, "abcd");
    const auto* bytes = reinterpret_cast<const unsigned char*>(log.data());
    ASSERT_EQ(log.size(), 28u + 4 + 4);
    // Three sync bytes, the header length 0x1C = 28, and the message number 37 = 0x25, low byte
    // first.
    EXPECT_EQ(std::memcmp(bytes, "\xAA\x44\x12\x1C\x25\x00", 6), 0);
    EXPECT_EQ(oemframe::Oem4BodyLength(bytes), 4);
    EXPECT_EQ(oemframe::Oem4Length(bytes), static_cast<int>(log.size()));
    EXPECT_EQ(log.substr(28, 4), "abcd");
    EXPECT_EQ(nTestCrc32::TestBinary(bytes, static_cast<int>(log.size())), 0);
}

// The link framer's verdicts on the bytes at a sync, each held in a buffer
// of its own size so that a look past the held bytes is caught.
TEST(OemFrame, TheFramerTakesOnlyWholeLogsWhoseLengthsAndCrcHold) {
    const std::string good = oemframe::MakeOem4Log(37, "abcdef");
    std::string flipped = good;
    // Byte 30 is the third byte of the body, after the 28 of the header, so the lengths still hold
    // and only the CRC can refuse the log.
    flipped[30] ^= 0x10;
    std::string badCrc = good;
    badCrc.back() ^= 1;
    std::string shortHeader = good;
    shortHeader[3] = 9;
    std::string huge = good;
    huge[8] = '\xFF';
    huge[9] = '\x7F';  // a body of 32767 bytes
    using V = oemframe::Oem4Verdict;
    // kIncomplete means more bytes could still complete the log; kRefused means none can. The
    // announced length is therefore held against the limit before the body has arrived: the huge
    // log is refused with only its header held, instead of waiting for 32767 bytes.
    const struct {
        const char* what;
        std::string bytes;
        size_t limit;
        V verdict;
        size_t length;
    } cases[] = {
        {"whole", good, 2048, V::kWhole, good.size()},
        {"whole, with what follows", good + "\xAA\x44\x12", 2048, V::kWhole, good.size()},
        {"exactly the limit", good, good.size(), V::kWhole, good.size()},
        {"a flipped body byte", flipped, 2048, V::kRefused, 0},
        {"a flipped CRC bit", badCrc, 2048, V::kRefused, 0},
        {"header shorter than its fields", shortHeader, 2048, V::kRefused, 0},
        {"longer than the reader takes", good, good.size() - 1, V::kRefused, 0},
        {"announces more than any buffer, only its header held", huge.substr(0, 28), 2048, V::kRefused, 0},
        {"one byte short", good.substr(0, good.size() - 1), 2048, V::kIncomplete, 0},
        {"before the length field", good.substr(0, 9), 2048, V::kIncomplete, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned char> held(c.bytes.begin(), c.bytes.end());
        // The 99 shows that the length is set to 0 for the verdicts other than kWhole, not left as
        // it was.
        size_t length = 99;
        EXPECT_EQ(oemframe::CheckOem4Log(held.data(), held.size(), c.limit, &length), c.verdict);
        EXPECT_EQ(length, c.length);
    }
}

TEST(OemFrame, XorChecksOfBinaryAndTextForms) {
    unsigned char message[6] = {0xAA, 0x44, 0x11, 0, 0x05, 0x07};
    // The check byte is still 0 when the XOR is taken, so it does not count: AA ^ 44 ^ 11 ^ 05 ^
    // 07 = FD. With FD in place the whole message gives 0.
    message[3] = oemframe::Xor(message, 6);  // the check byte makes the whole XOR 0
    EXPECT_TRUE(oemframe::Oem3BinaryXorOk(message, 6));
    message[5] ^= 1;
    EXPECT_FALSE(oemframe::Oem3BinaryXorOk(message, 6));
    // Three bytes end before the check byte, so there is nothing to pass.
    EXPECT_FALSE(oemframe::Oem3BinaryXorOk(message, 3));

    struct Case {
        const char* line;
        bool ok;
    };
    // "AB" XORs to 0x03.
    for (const Case& c : {Case{"$AB*03", true}, Case{"$AB*04", false}, Case{"$AB*0x", false}, Case{"$AB*", false}}) {
        // TextXorOk gets the start of the line and its asterisk. The sum leaves out the $, and the
        // two characters after the asterisk must both be hex digits, so "0x" and an empty field
        // fail.
        const char* star = std::strchr(c.line, '*');
        EXPECT_EQ(oemframe::TextXorOk(c.line, star), c.ok) << c.line;
    }
}

TEST(Calendar, DayCountsRoundTripAndKnownDays) {
    EXPECT_EQ(calendar::DaysFromCivil(1970, 1, 1), 0);
    EXPECT_EQ(calendar::DaysFromCivil(1980, 1, 6) + calendar::kJulianDayOfUnixEpoch, 2444245);  // the GPS epoch
    EXPECT_EQ(calendar::DaysFromCivil(2009, 10, 0), calendar::DaysFromCivil(2009, 9, 30));       // days carry
    // Converts to a date and back, with days before 1970 as negative counts, where a division that
    // rounds toward zero would go wrong.
    for (int64_t days : {-719468, -1, 0, 3652, 11016, 20801, 2932896}) {
        const calendar::Date d = calendar::CivilFromDays(days);
        EXPECT_EQ(calendar::DaysFromCivil(d.year, d.month, d.day), days);
    }
    // A century year is a leap year only when 400 divides it.
    EXPECT_TRUE(calendar::IsLeapYear(2000));
    EXPECT_FALSE(calendar::IsLeapYear(1900));
}

}  // namespace
