#pragma once
// The two checks of ZMODEM frames: CRC-16/XMODEM (polynomial 0x1021, start 0,
// no inversion) and the standard reflected CRC-32, both continuable.

#include <cstddef>
#include <cstdint>

namespace zmodem {

uint16_t Crc16(const uint8_t* data, size_t n, uint16_t crc = 0);
uint16_t Crc16Byte(uint8_t byte, uint16_t crc);
// Pass the previous result to continue a running CRC-32.
uint32_t Crc32(const uint8_t* data, size_t n, uint32_t previous = 0);

}  // namespace zmodem
