/*
 * Pins the checksum functions to known values over one nine-digit text, then tests the properties
 * callers build on: running values continue across pieces, the shift-in form needs two zero bytes,
 * and a message with its CRC appended gives zero.
 */
#include "platform/protocol/checksum.h"

#include <string>

#include <gtest/gtest.h>

namespace {

const auto* kCheck = reinterpret_cast<const uint8_t*>("123456789");

// The published check values over "123456789".
TEST(Checksum, PublishedCheckValues) {
    EXPECT_EQ(checksum::Crc16Xmodem(kCheck, 9), 0x31C3);
    EXPECT_EQ(checksum::Crc32(kCheck, 9), 0xCBF43926u);
    EXPECT_EQ(checksum::Crc32Register(kCheck, 9, checksum::kCrc32JamStart), 0x340BC6D9u);
    EXPECT_EQ(checksum::Crc32Register(kCheck, 9, 0), 0x2DFD2D88u);
    EXPECT_EQ(checksum::Sum8(kCheck, 9), 0xDD);
    // The digits 0x31 to 0x39 add up to 477, which is 0x01DD; the 8-bit sum above keeps only 0xDD.
    EXPECT_EQ(checksum::Sum16(kCheck, 9), 0x01DD);
    EXPECT_EQ(checksum::Xor8(kCheck, 9), 0x31);
}

TEST(Checksum, RunningValuesContinue) {
    // Continuing works only if the final inversion of the first piece is undone before the second
    // is fed.
    EXPECT_EQ(checksum::Crc32(kCheck + 4, 5, checksum::Crc32(kCheck, 4)), 0xCBF43926u);
    EXPECT_EQ(checksum::Crc16Xmodem(kCheck + 4, 5, checksum::Crc16Xmodem(kCheck, 4)), 0x31C3);
    uint16_t byteWise = 0;
    for (int i = 0; i < 9; ++i)
        byteWise = checksum::Crc16XmodemByte(kCheck[i], byteWise);
    EXPECT_EQ(byteWise, 0x31C3);
    EXPECT_EQ(checksum::Sum8(kCheck + 1, 8, checksum::Sum8(kCheck, 1)), 0xDD);
}

// The shift-in form equals CRC-16/XMODEM only once two zero bytes follow.
TEST(Checksum, ShiftInFormNeedsTwoZeroBytes) {
    // The zeros are added by count because a string literal would end at the first of them.
    const std::string augmented = std::string("123456789") + std::string(2, '\0');
    const auto* bytes = reinterpret_cast<const uint8_t*>(augmented.data());
    EXPECT_EQ(checksum::Crc16ShiftIn(bytes, augmented.size()), 0x31C3);
    EXPECT_NE(checksum::Crc16ShiftIn(kCheck, 9), 0x31C3);
}

// A receiver's message followed by its CRC (least significant byte first)
// gives 0 over the whole; any flipped bit does not.
TEST(Checksum, ReceiverMessageWithItsCrcGivesZero) {
    std::string message = "\xAA\x44\x12\x1C" "LOG COMMAND";
    uint32_t crc = checksum::Crc32Register(reinterpret_cast<const uint8_t*>(message.data()), message.size(), 0);
    // A CRC of 0x11223344 is appended as 44 33 22 11, the order in which the reflected register
    // cancels itself out.
    for (int i = 0; i < 4; ++i)
        message += static_cast<char>(crc >> (8 * i));
    const auto* bytes = reinterpret_cast<const uint8_t*>(message.data());
    EXPECT_EQ(checksum::Crc32Register(bytes, message.size(), 0), 0u);
    // Turns the "O" of "LOG" into "G" while the appended CRC stays as it was.
    message[5] ^= 0x08;
    EXPECT_NE(checksum::Crc32Register(bytes, message.size(), 0), 0u);
}

}  // namespace
