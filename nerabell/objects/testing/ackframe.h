#pragma once
// The block format of the scripted ACK/NAK instrument: fixed-size blocks,
// so that a receiver always knows how many bytes to wait for.
//
//   seq (1) | length (1, 0..128) | payload (128, zero-filled) | CRC-16/XMODEM (2, high byte first)
//
// The CRC covers sequence, length and payload. A block of length 0 ends a
// reply. Each side numbers its blocks from 1 for every command and reply, so
// a block sent again after a lost ACK is seen to be a repeat.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace simdev {

inline constexpr size_t kPayload = 128;
inline constexpr size_t kBlockSize = 2 + kPayload + 2;

inline constexpr uint8_t kEot = 0x04;
inline constexpr uint8_t kAck = 0x06;
inline constexpr uint8_t kNak = 0x15;
inline constexpr uint8_t kCan = 0x18;

struct Block {
    uint8_t seq = 0;
    std::string payload;  // at most kPayload bytes
};

// The block's bytes; the payload is cut to kPayload.
std::string EncodeBlock(uint8_t seq, std::string_view payload);
// The block, or nullopt when the size, the length field or the check is wrong.
std::optional<Block> DecodeBlock(std::string_view bytes);

}  // namespace simdev
