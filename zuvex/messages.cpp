/*
 * Builds and checks NCMC frames: a four-byte header, the payload, then a two-byte little-endian
 * sum over both. The base class does the framing through a pointer to storage that the derived
 * message holds, while the field accessors work on fixed offsets in that storage. Records of
 * message 70 also carry a sub-id in the first payload byte, forced on encoding and tested on
 * decoding.
 */
#include "zuvex/messages.h"

#include <cmath>
#include <cstring>

#include "classlib/base/bytefield.h"
#include "indep/ncmc/ncmc.h"

namespace zuvex {

namespace {

// A full field has no terminator, so the scan is bounded at 14 bytes.
std::string IdText(const uint8_t* at)
{
    const char* text = reinterpret_cast<const char*>(at);
    return std::string(text, strnlen(text, 14));
}

}  // namespace

// The third header byte is the id's complement: id 126 gives 129. Only the pointer to the payload
// is kept, so the storage must live as long as the message.
NCMCMessage::NCMCMessage(uint8_t id, uint8_t length, uint8_t* payload)
    : header_{ncmc::kStart, id, static_cast<uint8_t>(255 - id), length}, payload_(payload)
{
}

NCMCMessage::~NCMCMessage() = default;

int NCMCMessage::Encode(uint8_t* buffer) const
{
    const size_t n = Length();
    std::memcpy(buffer, header_.data(), header_.size());
    if (payload_)
        std::memcpy(buffer + 4, payload_, n);
    bytefield::PutLE(buffer + 4 + n, ncmc::FrameSum(buffer, n + 4));
    return static_cast<int>(n + 6);
}

bool NCMCMessage::Decode(const uint8_t* payload, uint16_t checksum)
{
    if (!NCMCVerifyChecksum(header_.data(), payload, checksum))
        return false;
    if (payload_)
        std::memcpy(payload_, payload, Length());
    return true;
}

NCMCMessage70::NCMCMessage70(uint8_t subId, uint8_t length, uint8_t* payload)
    : NCMCMessage(ncmc::kMsgFileSystem, length, payload), subId_(subId)
{
}

NCMCMessage70::~NCMCMessage70() = default;

int NCMCMessage70::Encode(uint8_t* buffer) const
{
    const int length = NCMCMessage::Encode(buffer);
    // The frame carries the object's sub-id whatever the payload holds.
    buffer[4] = subId_;
    // The base call summed the payload's own first byte; with that byte replaced, the sum has to
    // be computed again.
    bytefield::PutLE(buffer + 4 + Length(), ncmc::FrameSum(buffer, Length() + 4u));
    return length;
}

bool NCMCMessage70::Decode(const uint8_t* payload, uint16_t checksum)
{
    // The sub-id is tested before the base copies anything, so another record leaves the payload
    // unchanged.
    return Length() > 0 && payload[0] == subId_ && NCMCMessage::Decode(payload, checksum);
}

uint16_t NCMCMsgRxStatus::ElevationMaskHundredths() const { return bytefield::GetLE<uint16_t>(&bytes[19]); }

void NCMCMsgRxStatus::SetElevationMaskHundredths(uint16_t value) { bytefield::PutLE(&bytes[19], value); }

int NCMCMsgRxStatus::ElevationMaskDegrees() const
{
    const int value = ElevationMaskHundredths();
    // 1049 gives 10 and 1050 gives 11.
    return value / 100 + (value % 100 >= 50 ? 1 : 0);
}

std::string NCMCMsgVersionInfo::SoftwareId() const { return IdText(&bytes[0]); }
std::string NCMCMsgVersionInfo::BootSoftwareId() const { return IdText(&bytes[32]); }

void NCMCMsgVersionInfo::SetIds(const std::string& software, const std::string& boot)
{
    // Zeroed first so that a shorter id ends at a zero byte and no tail of an older one remains;
    // longer ids are cut at 14.
    std::memset(&bytes[0], 0, 14);
    std::memset(&bytes[32], 0, 14);
    std::memcpy(&bytes[0], software.data(), std::min<size_t>(software.size(), 14));
    std::memcpy(&bytes[32], boot.data(), std::min<size_t>(boot.size(), 14));
}

void NCMCMsgSetElevMask::SetMaskDegrees(int degrees)
{
    // Four times atan(1) is pi, so 10 degrees are stored as about 0.1745.
    const double factor = 4.0 * std::atan(1.0) / 180.0;
    bytefield::PutLE(&bytes[0], static_cast<float>(degrees * factor));
}

float NCMCMsgSetElevMask::MaskRadians() const { return bytefield::GetLE<float>(&bytes[0]); }

uint16_t NCMCMsgStatusConfig::ObservationRate() const { return bytefield::GetLE<uint16_t>(&bytes[18]); }

void NCMCMsgStatusConfig::SetObservationRate(uint16_t seconds) { bytefield::PutLE(&bytes[18], seconds); }

void NCMCMsgSetConfig::Fill(int16_t rate, uint8_t alarm, const NCMCMsgStatusConfig& status)
{
    // Bytes 11 to 15 mirror status bytes 24 to 28, with the new alarm code in place of byte 25.
    // The status must have been decoded first, or zeros are carried over.
    const uint8_t* s = status.Payload();
    bytefield::PutLE(&bytes[1], rate);
    std::memcpy(&bytes[3], s + 20, 2);
    bytes[11] = s[24];
    bytes[12] = alarm;
    bytes[13] = s[26];
    bytes[14] = s[27];
    bytes[15] = s[28];
}

int16_t NCMCMsgSetConfig::ObservationRate() const { return bytefield::GetLE<int16_t>(&bytes[1]); }

NCMCMsgResetCfg::NCMCMsgResetCfg() : NCMCMessage70(5, 8, bytes.data())
{
    bytes[0] = 5;
    std::memcpy(&bytes[1], kResetGuard, 5);
}

std::string NCMCMsgResetCfg::Guard() const { return std::string(reinterpret_cast<const char*>(&bytes[1]), 5); }

uint16_t NCMCSum(const uint8_t* bytes, uint16_t count) { return ncmc::FrameSum(bytes, count); }

bool NCMCVerifyChecksum(const uint8_t* header, const uint8_t* payload, uint16_t checksum)
{
    // Both part sums and their total wrap at 65536, so the result equals one sum over the
    // contiguous frame.
    const uint16_t sum = static_cast<uint16_t>(NCMCSum(header, 4) + NCMCSum(payload, header[3]));
    return sum == checksum;
}

bool NCMCIsAckFor(const uint8_t* frame, uint8_t id)
{
    // Only an acknowledgement counts: any other correctly summed frame of
    // length 5 naming the id would pass a test of the sum alone.
    NCMCMsgAck ack;
    // Decode sums the message's own header, not the received one, so the received header has to be
    // compared here.
    if (frame[0] != ncmc::kStart || frame[1] != ack.Id() || frame[2] != static_cast<uint8_t>(255 - frame[1]) ||
        frame[3] != ack.Length())
        return false;
    if (!ack.Decode(frame + 4, bytefield::GetLE<uint16_t>(frame + 9)))
        return false;
    for (int i = 0; i < 5; ++i)
        if (ack.AckedId(i) == id)
            return true;
    return false;
}

}  // namespace zuvex
