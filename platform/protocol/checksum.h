#pragma once
// The checks of the instrument protocols and transfers, one home each. All
// continue a running value: pass the previous result (or the start value).
// Check values over "123456789": CRC-16/XMODEM 0x31C3, CRC-32 0xCBF43926,
// CRC-32/JAMCRC 0x340BC6D9, the receivers' CRC-32 (start 0) 0x2DFD2D88,
// 8-bit sum 0xDD, 16-bit sum 0x01DD, XOR 0x31.

#include <cstddef>
#include <cstdint>

namespace checksum {

// CRC-16/XMODEM: polynomial 0x1021, most significant bit first, start 0, no
// final XOR (also ZMODEM's).
uint16_t Crc16Xmodem(const uint8_t* data, size_t n, uint16_t crc = 0);
uint16_t Crc16XmodemByte(uint8_t byte, uint16_t crc);
// The same polynomial in the shift-in form: per byte crc = ((crc << 8) |
// byte) ^ table[crc >> 8]. Fed two zero bytes more it equals Crc16Xmodem.
uint16_t Crc16ShiftIn(const uint8_t* data, size_t n, uint16_t crc = 0);

// The register of the reflected CRC-32 (polynomial 0xEDB88320) without any
// inversion: started from 0 it is the CRC-32 of the receivers' binary logs
// and commands (a message followed by its CRC gives 0); started from
// 0xFFFFFFFF it is CRC-32/JAMCRC.
uint32_t Crc32Register(const uint8_t* data, size_t n, uint32_t reg);
inline constexpr uint32_t kCrc32JamStart = 0xFFFFFFFFu;
// The common CRC-32 (start and final inversion 0xFFFFFFFF, as in ZMODEM and
// zip); pass the previous result to continue.
uint32_t Crc32(const uint8_t* data, size_t n, uint32_t previous = 0);

// Sums and XOR of the bytes, wrapping.
uint8_t Sum8(const uint8_t* data, size_t n, uint8_t start = 0);
uint16_t Sum16(const uint8_t* data, size_t n, uint16_t start = 0);
uint8_t Xor8(const uint8_t* data, size_t n, uint8_t start = 0);

}  // namespace checksum
