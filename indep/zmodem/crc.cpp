#include "indep/zmodem/crc.h"

#include <array>

namespace zmodem {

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

constexpr std::array<uint32_t, 256> MakeCrc32Table() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[i] = c;
    }
    return t;
}

constexpr auto kCrc16 = MakeCrc16Table();
constexpr auto kCrc32 = MakeCrc32Table();

}  // namespace

uint16_t Crc16Byte(uint8_t byte, uint16_t crc) {
    return static_cast<uint16_t>((crc << 8) ^ kCrc16[((crc >> 8) ^ byte) & 0xFF]);
}

uint16_t Crc16(const uint8_t* data, size_t n, uint16_t crc) {
    for (size_t i = 0; i < n; ++i)
        crc = Crc16Byte(data[i], crc);
    return crc;
}

uint32_t Crc32(const uint8_t* data, size_t n, uint32_t previous) {
    uint32_t c = ~previous;
    for (size_t i = 0; i < n; ++i)
        c = kCrc32[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}

}  // namespace zmodem
