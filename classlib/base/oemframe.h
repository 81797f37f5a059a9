#pragma once
// Framing of the two binary receiver-log generations, and the XOR checks of
// the older one. The almanac parsers and the log scanner frame with these:
//   OEM3-style: AA 44 11, a 12-byte header, the message's total length as
//               int32 at offset 8, an XOR byte at offset 3 that makes the
//               XOR of the whole message 0; text lines "$...*hh".
//   OEM4-style: AA 44 12, the header's length at offset 3 (28 or more), the
//               body's length as uint16 at offset 8, a CRC-32 behind the body.
// Lengths read from a header are the sender's word: callers check them
// against the bytes they hold. CheckOem4Log is the one framer of OEM4-style
// logs read from a link: lengths and CRC checked, a refused candidate looked
// at again from behind its sync, so a log that begins inside it is found.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "classlib/base/bytefield.h"

namespace oemframe {

constexpr unsigned char kSync0 = 0xAA;
constexpr unsigned char kSync1 = 0x44;
constexpr unsigned char kOem3Sync2 = 0x11;
constexpr unsigned char kOem4Sync2 = 0x12;
constexpr int kSyncSize = 3;
constexpr int kOem3HeaderSize = 12;
constexpr int kOem4MinHeaderSize = 28;
constexpr int kCrcSize = 4;

// Total length of an OEM3-style message as its header says (int32 at 8).
inline int32_t Oem3Length(const void* header) {
    return bytefield::GetLE<int32_t>(static_cast<const unsigned char*>(header) + 8);
}

// Length of an OEM4-style header (byte 3) and of its body (uint16 at 8).
inline int Oem4HeaderLength(const void* header) { return static_cast<const unsigned char*>(header)[3]; }
inline int Oem4BodyLength(const void* header) {
    return bytefield::GetLE<uint16_t>(static_cast<const unsigned char*>(header) + 8);
}
// Header, body and CRC.
inline int Oem4Length(const void* header) { return Oem4HeaderLength(header) + Oem4BodyLength(header) + kCrcSize; }

// The header's fixed fields, up to the body's length.
constexpr int kOem4FieldsSize = 10;

enum class Oem4Verdict {
    kWhole,       // a whole log whose lengths and CRC hold
    kIncomplete,  // more bytes are needed to judge
    kRefused,     // no log starts here: a header shorter than its fixed
                  // fields, a log longer than the reader takes or a CRC
                  // that fails; look again behind the sync
};
// Judges the `held` bytes at `at`, which begin with an OEM4-style sync, as
// one log of at most `limit` bytes; *length gets a whole log's length.
Oem4Verdict CheckOem4Log(const unsigned char* at, size_t held, size_t limit, size_t* length);

// An OEM4-style binary log: sync, a header of kOem4MinHeaderSize bytes with
// the message id and the body's length, the body and its CRC (what the
// simulated receivers send).
std::string MakeOem4Log(uint16_t id, std::string_view body);

// XOR of count bytes.
inline unsigned char Xor(const void* data, int count) {
    const auto* p = static_cast<const unsigned char*>(data);
    unsigned char x = 0;
    for (int i = 0; i < count; ++i) x ^= p[i];
    return x;
}

// An OEM3-style binary message whose XOR byte is right: the XOR of all its
// bytes, the check byte included, is 0.
inline bool Oem3BinaryXorOk(const void* message, int length) { return length >= 4 && Xor(message, length) == 0; }

// The check of a text line "$<body>*hh": the XOR of the characters between
// the "$" at line[0] and the "*" at `star` against the two hex digits behind
// the star (either case). Which star counts is the caller's choice.
bool TextXorOk(const char* line, const char* star);

}  // namespace oemframe
