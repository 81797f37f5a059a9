#pragma once
// NCMC message frames, as receivers of the Pellion family and their
// configuration links exchange them: 0x01, message id, its complement
// (255 - id), payload length n, n payload bytes, then the 16-bit byte sum of
// everything before it, low byte first.
//
// NcmcReader is the one reader of these frames on a link. It cuts them with
// the protocol framer, whose resync rule is theirs: a candidate whose header
// or sum is wrong, or that is longer than the caller takes, is read again
// from its next 0x01 on (its sum bytes too, so a frame that begins there is
// not lost).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/protocol/framer.h"

namespace os {
class Clock;
}

namespace ncmc {

// Message ids of the receivers' links (the communications library's
// Pellion model and the configuration library).
inline constexpr uint8_t kMsgInformation = 45;     // version information
inline constexpr uint8_t kMsgReceiverStatus = 49;
inline constexpr uint8_t kMsgIdentify = 63;        // link initialisation
inline constexpr uint8_t kMsgFileSystem = 70;      // records with a sub-id
inline constexpr uint8_t kMsgSetElevationMask = 81;
inline constexpr uint8_t kMsgAck = 126;

inline constexpr uint8_t kStart = 0x01;
inline constexpr size_t kHeaderSize = 4;
inline constexpr size_t kSumSize = 2;
inline constexpr size_t kMaxPayload = 255;
// The longest frame without its sum.
inline constexpr size_t kMaxFrame = kHeaderSize + kMaxPayload;
// The most bytes a reader holds to read again.
inline constexpr size_t kPushbackSize = 300;

// The sum that follows a frame.
uint16_t FrameSum(const uint8_t* frame, size_t length);

// Start, id, complement, length and payload, followed by the sum. An empty
// vector for a payload longer than kMaxPayload.
std::vector<uint8_t> Encode(uint8_t id, std::span<const uint8_t> payload);

// Fills byte 3 of a frame whose first `length` bytes are laid out (start,
// id, complement, payload) and appends the sum; false for a length below 4
// or above kMaxFrame.
bool Seal(std::vector<uint8_t>& frame);

// One whole frame at the start of `bytes`: its length without the sum when
// the header is sound, the length fits and the sum holds; 0 otherwise (also
// when bytes are missing).
size_t FrameAt(std::span<const uint8_t> bytes);

class NcmcReader {
public:
    enum class Status { kOk, kReadFailed, kCancelled, kSyncTimeout };
    struct Source {
        // One byte of the link; false on a time-out or an error.
        std::function<bool(uint8_t*)> readByte;
        // Polled at the start and after each refused candidate; true ends
        // the read.
        std::function<bool()> cancelled;
        // The sync bound's clock; the process's current one when none.
        os::Clock* clock = nullptr;
    };
    explicit NcmcReader(Source source);
    // The framer's check refers to this reader.
    NcmcReader(const NcmcReader&) = delete;
    NcmcReader& operator=(const NcmcReader&) = delete;

    // One verified frame of at most limit + 2 bytes (`frame` gets it without
    // its sum). Bytes of a rejected candidate from its next 0x01 on are read
    // again first; no 0x01 within `syncBound` of the clock is kSyncTimeout.
    Status ReadFrame(std::vector<uint8_t>& frame, size_t limit,
                     std::chrono::milliseconds syncBound = std::chrono::milliseconds(2000));
    // Forgets bytes kept to read again (each operation starts clean).
    void Clear() { framer_.Clear(); }
    size_t Pending() const { return framer_.Pending(); }

private:
    Source source_;
    size_t limit_ = kMaxFrame - 2;  // of the read under way
    bool wholeRefused_ = false;     // a whole candidate failed since the last look
    protocol::Framer framer_;
};

}  // namespace ncmc
