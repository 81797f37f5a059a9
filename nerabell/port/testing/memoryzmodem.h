#pragma once
// A ZModem on a link in memory (MemoryPeer) and a manual clock, and the
// frames of a scripted peer.

#include <string>

#include "nerabell/port/testing/memorypeer.h"
#include "nerabell/port/zmodem.h"
#include "platform/os/clock.h"
#include "platform/protocol/checksum.h"

namespace nerabell::port::testing {

class MemoryZModem : public ZModem {
public:
    MemoryPeer peer;
    std::string& output = peer.output;
    // The transfer's waits pass on it at once.
    os::ManualClock clock;

    MemoryZModem() { UseClock(&clock); }

    void Feed(const std::string& bytes) { peer.Feed(bytes); }
    void FeedAfter(const std::string& trigger, const std::string& bytes) { peer.FeedAfter(trigger, bytes); }

protected:
    int32_t LinkRead(uint8_t* buffer, int32_t max, int) override { return peer.Read(buffer, max); }
    int32_t LinkWrite(const uint8_t* data, int32_t length) override { return peer.Write(data, length); }
    bool LinkInputWaiting() override { return peer.Waiting(); }
};

// Frames as a peer sends them; every control character is escaped.
namespace frames {

// ZRINIT flags of a receiver that accepts CRC-32 (CANFC32).
inline constexpr uint32_t kCrc32Flags = 0x20u << 24;

inline std::string Escaped(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if ((c & 0x60) == 0) {
            out += '\x18';
            out += static_cast<char>(c ^ 0x40);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

inline std::string Bytes4(uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
    return s;
}

inline std::string Hex(int type, uint32_t data = 0) {
    std::string b = std::string(1, static_cast<char>(type)) + Bytes4(data);
    uint16_t crc = checksum::Crc16Xmodem(reinterpret_cast<const uint8_t*>(b.data()), b.size());
    b += static_cast<char>(crc >> 8);
    b += static_cast<char>(crc);
    std::string out = "**\x18" "B";
    static const char* hex = "0123456789abcdef";
    for (unsigned char c : b) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out + "\r\x8a\x11";
}

inline std::string Binary(int type, uint32_t data = 0, bool crc32 = true) {
    std::string b = std::string(1, static_cast<char>(type)) + Bytes4(data);
    const auto* p = reinterpret_cast<const uint8_t*>(b.data());
    std::string crc;
    if (crc32) {
        crc = Bytes4(checksum::Crc32(p, b.size()));
    } else {
        uint16_t c = checksum::Crc16Xmodem(p, b.size());
        crc = {static_cast<char>(c >> 8), static_cast<char>(c)};
    }
    return std::string("*\x18") + (crc32 ? 'C' : 'A') + Escaped(b + crc);
}

// A data subpacket ending with 'h' (ZCRCE) .. 'k' (ZCRCW).
inline std::string Subpacket(const std::string& data, char end, bool crc32 = true) {
    std::string covered = data + end;
    const auto* p = reinterpret_cast<const uint8_t*>(covered.data());
    std::string crc;
    if (crc32) {
        crc = Bytes4(checksum::Crc32(p, covered.size()));
    } else {
        uint16_t c = checksum::Crc16Xmodem(p, covered.size());
        crc = {static_cast<char>(c >> 8), static_cast<char>(c)};
    }
    return Escaped(data) + '\x18' + end + Escaped(crc);
}

// The information of a ZFILE: name, NUL, size and the other fields.
inline std::string FileInfo(const std::string& name, size_t size) {
    return name + std::string(1, '\0') + std::to_string(size) + " 0 0 0 0 0" + std::string(1, '\0');
}

// One whole file as a sender streams it (header, information, data, end).
inline std::string WholeFile(const std::string& name, const std::string& data) {
    return Binary(ZFILE) + Subpacket(FileInfo(name, data.size()), 'k') + Binary(ZDATA, 0) + Subpacket(data, 'h') +
           Binary(ZEOF, static_cast<uint32_t>(data.size()));
}

}  // namespace frames

}  // namespace nerabell::port::testing
