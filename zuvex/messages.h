#pragma once
// The configuration link's NCMC messages: each message type is a small
// value that builds its frame (Encode) or takes a received payload when the
// sum holds (Decode). The frame layout and the sum are the protocol
// toolkit's (indep/ncmc/ncmc.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "indep/ncmc/ncmc.h"

namespace zuvex {

// The reset message's guard text, the same in every reset.
inline constexpr char kResetGuard[] = "RESET";
inline constexpr size_t kAckFrameSize = 11;

class NCMCMessage {
public:
    virtual ~NCMCMessage() = 0;
    NCMCMessage(const NCMCMessage&) = delete;
    NCMCMessage& operator=(const NCMCMessage&) = delete;

    // Writes the whole frame (Length() + 6 bytes) into `buffer`; its length.
    virtual int Encode(uint8_t* buffer) const;
    // True, and the payload taken, when `checksum` is the sum of this
    // message's header and the Length() bytes at `payload`; else unchanged.
    virtual bool Decode(const uint8_t* payload, uint16_t checksum);

    uint8_t Id() const { return header_[1]; }
    uint8_t Length() const { return header_[3]; }
    const uint8_t* Header() const { return header_.data(); }
    // The payload storage (nullptr for a message without one).
    uint8_t* Payload() { return payload_; }
    const uint8_t* Payload() const { return payload_; }

protected:
    NCMCMessage(uint8_t id, uint8_t length, uint8_t* payload);

private:
    std::array<uint8_t, 4> header_;
    uint8_t* payload_;
};

// The records of message 70: the first payload byte is the sub-id.
class NCMCMessage70 : public NCMCMessage {
public:
    ~NCMCMessage70() override = 0;
    int Encode(uint8_t* buffer) const override;
    bool Decode(const uint8_t* payload, uint16_t checksum) override;
    uint8_t SubId() const { return subId_; }

protected:
    NCMCMessage70(uint8_t subId, uint8_t length, uint8_t* payload);

private:
    uint8_t subId_;
};

template <size_t N>
struct PayloadOf {
    std::array<uint8_t, N> bytes{};
};

class NCMCMsgAck : private PayloadOf<5>, public NCMCMessage {
public:
    NCMCMsgAck() : NCMCMessage(ncmc::kMsgAck, 5, bytes.data()) {}
    // The i-th acknowledged id (0..4).
    uint8_t AckedId(int i) const { return bytes.at(static_cast<size_t>(i)); }
    void SetAckedId(int i, uint8_t id) { bytes.at(static_cast<size_t>(i)) = id; }
};

class NCMCMsgInitLink : private PayloadOf<8>, public NCMCMessage {
public:
    NCMCMsgInitLink() : NCMCMessage(ncmc::kMsgIdentify, 8, bytes.data()) {}
};

// Asks for the message of the same id (49 receiver status, 45 version).
class NCMCDataRequest : public NCMCMessage {
public:
    explicit NCMCDataRequest(uint8_t id) : NCMCMessage(id, 0, nullptr) {}
};

class NCMCMsgRxStatus : private PayloadOf<40>, public NCMCMessage {
public:
    NCMCMsgRxStatus() : NCMCMessage(ncmc::kMsgReceiverStatus, 40, bytes.data()) {}
    uint16_t ElevationMaskHundredths() const;
    void SetElevationMaskHundredths(uint16_t value);
    // Whole degrees, rounded half up.
    int ElevationMaskDegrees() const;
};

class NCMCMsgVersionInfo : private PayloadOf<95>, public NCMCMessage {
public:
    NCMCMsgVersionInfo() : NCMCMessage(ncmc::kMsgInformation, 95, bytes.data()) {}
    // The 14-byte ids, ending earlier at a zero byte.
    std::string SoftwareId() const;
    std::string BootSoftwareId() const;
    void SetIds(const std::string& software, const std::string& boot);
};

class NCMCMsgSetElevMask : private PayloadOf<12>, public NCMCMessage {
public:
    NCMCMsgSetElevMask() : NCMCMessage(ncmc::kMsgSetElevationMask, 12, bytes.data()) {}
    // Stored as the angle in rad, single precision.
    void SetMaskDegrees(int degrees);
    float MaskRadians() const;
};

class NCMCDataRequest70 : private PayloadOf<1>, public NCMCMessage {
public:
    explicit NCMCDataRequest70(uint8_t subId = 3) : NCMCMessage(ncmc::kMsgFileSystem, 1, bytes.data()) { bytes[0] = subId; }
    uint8_t WantedSubId() const { return bytes[0]; }
};

class NCMCMsgStatusConfig : private PayloadOf<32>, public NCMCMessage70 {
public:
    NCMCMsgStatusConfig() : NCMCMessage70(3, 32, bytes.data()) {}
    uint16_t ObservationRate() const;
    uint8_t AlarmVolume() const { return bytes[25]; }
    void SetObservationRate(uint16_t seconds);
    void SetAlarmVolume(uint8_t code) { bytes[25] = code; }
};

class NCMCMsgSetConfig : private PayloadOf<18>, public NCMCMessage70 {
public:
    NCMCMsgSetConfig() : NCMCMessage70(4, 18, bytes.data()) {}
    // The window's rate and alarm code with the values the receiver's
    // configuration status carries over.
    void Fill(int16_t rate, uint8_t alarm, const NCMCMsgStatusConfig& status);
    int16_t ObservationRate() const;
    uint8_t AlarmVolume() const { return bytes[12]; }
};

class NCMCMsgResetCfg : private PayloadOf<8>, public NCMCMessage70 {
public:
    NCMCMsgResetCfg();
    std::string Guard() const;
};

// The sum of `count` bytes, modulo 65536.
uint16_t NCMCSum(const uint8_t* bytes, uint16_t count);
// True when the 4 header bytes and header[3] payload bytes sum to `checksum`.
bool NCMCVerifyChecksum(const uint8_t* header, const uint8_t* payload, uint16_t checksum);
// True when the 11 bytes are a correctly summed acknowledgement (id 126,
// its complement, length 5) naming `id` among its five ids.
bool NCMCIsAckFor(const uint8_t* frame, uint8_t id);

}  // namespace zuvex
