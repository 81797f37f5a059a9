// The NCMC messages against the frames the receiver exchanges: encodings,
// the acknowledgement test, payload checks and the elevation mask's forms.

#include <array>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "zuvex/messages.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace zuvex;

// Encode is given no buffer size, so the buffer must be larger than the longest frame encoded
// here, 24 bytes. It returns the frame's length, and the copy keeps just those bytes so that the
// tests can compare whole frames and sizes.
Bytes Encoded(const NCMCMessage& m)
{
    std::array<uint8_t, 256> buffer{};
    const int n = m.Encode(buffer.data());
    return Bytes(buffer.begin(), buffer.begin() + n);
}

TEST(NcmcMessages, RequestsEncodeAsTheReceiverExpects)
{
    // A frame is 0x01, the id, its complement, the payload length, the payload, then a 16-bit byte
    // sum with the low byte first. An id and its complement add up to 0xFF, so a request without
    // payload sums to 0x100 and ends in 00 01 whatever its id.
    EXPECT_EQ(Encoded(NCMCDataRequest(49)), (Bytes{0x01, 0x31, 0xCE, 0x00, 0x00, 0x01}));
    EXPECT_EQ(Encoded(NCMCDataRequest(45)), (Bytes{0x01, 0x2D, 0xD2, 0x00, 0x00, 0x01}));
    // The sub-id 3 travels as a one-byte payload: 0x100 + 1 + 3 = 0x104, sent as 04 01.
    EXPECT_EQ(Encoded(NCMCDataRequest70(3)), (Bytes{0x01, 0x46, 0xB9, 0x01, 0x03, 0x04, 0x01}));
    const Bytes init = Encoded(NCMCMsgInitLink());
    ASSERT_EQ(init.size(), 14u);
    EXPECT_EQ(init[1], 63);
    const Bytes reset = Encoded(NCMCMsgResetCfg());
    ASSERT_EQ(reset.size(), 14u);
    EXPECT_EQ(Bytes(reset.begin() + 4, reset.begin() + 10), (Bytes{5, 'R', 'E', 'S', 'E', 'T'}));
}

TEST(NcmcMessages, AcknowledgementTest)
{
    const Bytes ack63 = {0x01, 0x7E, 0x81, 0x05, 0x3F, 0, 0, 0, 0, 0x44, 0x01};
    // One acknowledgement can name two messages: 0x46 is 70 and 0x51 is 81, and either must be
    // found.
    const Bytes ack70and81 = {0x01, 0x7E, 0x81, 0x05, 0x46, 0x51, 0, 0, 0, 0x9C, 0x01};
    // Another id with its complement, length 5 and a right sum: not an
    // acknowledgement, though its sum is the same.
    const Bytes otherId = {0x01, 0x50, 0xAF, 0x05, 0x3F, 0, 0, 0, 0, 0x44, 0x01};
    Bytes damaged = ack63;
    // The id 63 still stands first in the payload, so only the sum, now 0x145 against the stored
    // 0x144, rules this frame out.
    damaged[5] = 1;
    Bytes badComplement = ack63;
    badComplement[2] = 0x80;
    const struct {
        const char* what;
        const Bytes& frame;
        uint8_t id;
        bool ack;
    } cases[] = {
        {"names 63", ack63, 63, true},          {"does not name 70", ack63, 70, false},
        {"names 70", ack70and81, 70, true},     {"names 81", ack70and81, 81, true},
        {"other id", otherId, 63, false},       {"payload changed", damaged, 63, false},
        {"bad complement", badComplement, 63, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NCMCIsAckFor(c.frame.data(), c.id), c.ack) << c.what;
}

TEST(NcmcMessages, ChecksumWrapsAndDecodeChecksIt)
{
    // The header sums to 511 and the payload to 255 * 255 = 65025, together 65536, which wraps to
    // 0 in 16 bits.
    const std::array<uint8_t, 4> header = {0x01, 0x10, 0xEF, 0xFF};
    const Bytes payload(255, 0xFF);
    EXPECT_TRUE(NCMCVerifyChecksum(header.data(), payload.data(), 0x0000));
    EXPECT_EQ(NCMCSum(payload.data(), 255), static_cast<uint16_t>(255 * 255));

    // A receiver status with mask 1049: sum of its header and payload.
    Bytes status(40, 0);
    // The mask is held in hundredths of a degree, low byte first: 1049 is 0x0419, so 0x19 goes
    // before 0x04.
    status[19] = 1049 & 0xFF;
    status[20] = 1049 >> 8;
    NCMCMsgRxStatus rx;
    const uint16_t sum = static_cast<uint16_t>(NCMCSum(rx.Header(), 4) + NCMCSum(status.data(), 40));
    // The refused decode has to come first: the mask still being 0 shows that a wrong sum leaves
    // the object untouched, which could not be seen once 1049 was stored.
    EXPECT_FALSE(rx.Decode(status.data(), static_cast<uint16_t>(sum + 1)));
    EXPECT_EQ(rx.ElevationMaskHundredths(), 0);
    ASSERT_TRUE(rx.Decode(status.data(), sum));
    EXPECT_EQ(rx.ElevationMaskDegrees(), 10);
}

TEST(NcmcMessages, MaskRoundsHalfUp)
{
    const struct {
        uint16_t hundredths;
        int degrees;
    } cases[] = {{1049, 10}, {1050, 11}, {0, 0}, {49, 0}, {9000, 90}};
    for (const auto& c : cases) {
        NCMCMsgRxStatus rx;
        rx.SetElevationMaskHundredths(c.hundredths);
        EXPECT_EQ(rx.ElevationMaskDegrees(), c.degrees) << c.hundredths;
    }
}

TEST(NcmcMessages, ElevationMaskGoesAsRadiansInSinglePrecision)
{
    const struct {
        // Floats go low byte first: 10 degrees is about 0.174533 radians, 0x3E32B8C2, and 90
        // degrees is 0x3FC90FDB.
        int degrees;
        Bytes bytes;
    } cases[] = {{0, {0, 0, 0, 0}}, {10, {0xC2, 0xB8, 0x32, 0x3E}}, {90, {0xDB, 0x0F, 0xC9, 0x3F}}};
    for (const auto& c : cases) {
        NCMCMsgSetElevMask m;
        m.SetMaskDegrees(c.degrees);
        const Bytes frame = Encoded(m);
        ASSERT_EQ(frame.size(), 18u);
        EXPECT_EQ(Bytes(frame.begin() + 4, frame.begin() + 8), c.bytes) << c.degrees;
    }
}

TEST(NcmcMessages, Message70ChecksItsSubId)
{
    Bytes payload(32, 0);
    payload[0] = 3;
    payload[18] = 30;
    payload[25] = 2;
    NCMCMsgStatusConfig config;
    // The sum is computed afresh for each payload, so the one with sub-id 4 has a right sum and is
    // refused for its sub-id alone.
    const auto sumOf = [&](const Bytes& p) {
        return static_cast<uint16_t>(NCMCSum(config.Header(), 4) + NCMCSum(p.data(), 32));
    };
    Bytes wrongSub = payload;
    wrongSub[0] = 4;
    EXPECT_FALSE(config.Decode(wrongSub.data(), sumOf(wrongSub)));
    EXPECT_EQ(config.ObservationRate(), 0);
    ASSERT_TRUE(config.Decode(payload.data(), sumOf(payload)));
    EXPECT_EQ(config.ObservationRate(), 30);
    EXPECT_EQ(config.AlarmVolume(), 2);
}

TEST(NcmcMessages, SetConfigurationCarriesTheStatusValues)
{
    Bytes payload(32, 0);
    payload[0] = 3;
    payload[20] = 0x34;
    payload[21] = 0x12;
    // Distinct values show where each status byte lands: 20 and 21 go to 3 and 4, 24 to 11, and 26
    // to 28 to 13 to 15. Byte 25, the alarm volume, is left 0 because Fill takes it as an
    // argument.
    payload[24] = 0xA4;
    payload[26] = 0xA6;
    payload[27] = 0xA7;
    payload[28] = 0xA8;
    NCMCMsgStatusConfig status;
    ASSERT_TRUE(status.Decode(payload.data(), static_cast<uint16_t>(NCMCSum(status.Header(), 4) +
                                                                     NCMCSum(payload.data(), 32))));
    NCMCMsgSetConfig set;
    set.Fill(600, 1, status);
    set.Payload()[0] = 9;  // the frame carries the sub-id whatever the payload holds
    const Bytes frame = Encoded(set);
    ASSERT_EQ(frame.size(), 24u);
    // Sub-id 4 replaces the 9 written above, 600 is 0x0258 with its low byte first, and the volume
    // 1 sits at index 12, between the copied bytes.
    const Bytes expected = {4, 0x58, 0x02, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0xA4, 1, 0xA6, 0xA7, 0xA8, 0, 0};
    EXPECT_EQ(Bytes(frame.begin() + 4, frame.end() - 2), expected);
    // The sum covers the 4 header and 18 payload bytes, leaving out its own two.
    const uint16_t sum = NCMCSum(frame.data(), 22);
    EXPECT_EQ(frame[22], sum & 0xFF);
    EXPECT_EQ(frame[23], sum >> 8);
}

TEST(NcmcMessages, VersionIdsEndAtAZeroByte)
{
    NCMCMsgVersionInfo v;
    // The second id is longer than its field and is cut to 14 characters, while the first reads
    // back without padding.
    v.SetIds("ABCDEF", "BOOT-ID-FOURTEEN-AND-MORE");
    EXPECT_EQ(v.SoftwareId(), "ABCDEF");
    EXPECT_EQ(v.BootSoftwareId(), "BOOT-ID-FOURTE");
}

}  // namespace
