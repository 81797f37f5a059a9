#include "platform/protocol/checksum.h"

#include <array>

#include <libdeflate.h>

namespace checksum {

namespace {

constexpr std::array<uint16_t, 256> MakeCrc16Table() {
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t c = static_cast<uint16_t>(i << 8);
        for (int k = 0; k < 8; ++k)
            c = static_cast<uint16_t>((c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1);
        t[i] = c;
    }
    return t;
}

constexpr auto kCrc16 = MakeCrc16Table();

}  // namespace

uint16_t Crc16XmodemByte(uint8_t byte, uint16_t crc) {
    return static_cast<uint16_t>((crc << 8) ^ kCrc16[((crc >> 8) ^ byte) & 0xFF]);
}

uint16_t Crc16Xmodem(const uint8_t* data, size_t n, uint16_t crc) {
    for (size_t i = 0; i < n; ++i)
        crc = Crc16XmodemByte(data[i], crc);
    return crc;
}

uint16_t Crc16ShiftIn(const uint8_t* data, size_t n, uint16_t crc) {
    for (size_t i = 0; i < n; ++i)
        crc = static_cast<uint16_t>(((crc << 8) | data[i]) ^ kCrc16[crc >> 8]);
    return crc;
}

// libdeflate folds with carry-less multiplication where the processor has
// it (every byte of a ZMODEM transfer passes here); it inverts the register
// on the way in and out, which the raw register form undoes.
uint32_t Crc32Register(const uint8_t* data, size_t n, uint32_t reg) {
    return n == 0 ? reg : ~libdeflate_crc32(~reg, data, n);
}

uint32_t Crc32(const uint8_t* data, size_t n, uint32_t previous) { return ~Crc32Register(data, n, ~previous); }

uint8_t Sum8(const uint8_t* data, size_t n, uint8_t start) {
    for (size_t i = 0; i < n; ++i)
        start = static_cast<uint8_t>(start + data[i]);
    return start;
}

uint16_t Sum16(const uint8_t* data, size_t n, uint16_t start) {
    for (size_t i = 0; i < n; ++i)
        start = static_cast<uint16_t>(start + data[i]);
    return start;
}

uint8_t Xor8(const uint8_t* data, size_t n, uint8_t start) {
    for (size_t i = 0; i < n; ++i)
        start = static_cast<uint8_t>(start ^ data[i]);
    return start;
}

}  // namespace checksum
