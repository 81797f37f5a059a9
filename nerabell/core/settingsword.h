#pragma once
// The settings word and the capability word of an instrument model: one bit
// per baud rate, data-bit count, parity, stop-bit count and link kind.

#include <cstdint>

namespace nerabell::settings {

inline constexpr uint32_t kBaud300 = 0x1;
inline constexpr uint32_t kBaud1200 = 0x2;
inline constexpr uint32_t kBaud2400 = 0x4;
inline constexpr uint32_t kBaud4800 = 0x8;
inline constexpr uint32_t kBaud9600 = 0x10;
inline constexpr uint32_t kBaud19200 = 0x20;
inline constexpr uint32_t kBaud38400 = 0x40;
inline constexpr uint32_t kBaud57600 = 0x10000;
inline constexpr uint32_t kBaud115200 = 0x20000;
inline constexpr uint32_t kBaud230400 = 0x100000;
inline constexpr uint32_t kBaudMask = 0x13007F;

inline constexpr uint32_t kParityEven = 0x80;
inline constexpr uint32_t kParityOdd = 0x100;
inline constexpr uint32_t kParityNone = 0x200;
inline constexpr uint32_t kParityMask = 0x380;

inline constexpr uint32_t kStopBits2 = 0x400;
inline constexpr uint32_t kStopBits1 = 0x800;
inline constexpr uint32_t kStopBitsMask = 0xC00;

inline constexpr uint32_t kDataBits7 = 0x1000;
inline constexpr uint32_t kDataBits8 = 0x2000;
inline constexpr uint32_t kDataBitsMask = 0x3000;

inline constexpr uint32_t kLinkIrda = 0x40000;
inline constexpr uint32_t kLinkSerial = 0x80000;
inline constexpr uint32_t kLinkMask = 0xC0000;

}  // namespace nerabell::settings
