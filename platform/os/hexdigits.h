#pragma once
// Hexadecimal digits, the one conversion behind every text and wire form
// that spells bytes or numbers in hex. ASCII only, never the locale.

#include <cstdint>
#include <string>

namespace os {

enum class HexCase : uint8_t { Upper, Lower };

// 0-15 for a hexadecimal digit of either case, else -1.
constexpr int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The byte that two digits spell, high first; -1 when either is no digit.
constexpr int HexByte(char high, char low) {
    const int h = HexValue(high), l = HexValue(low);
    return h < 0 || l < 0 ? -1 : h * 16 + l;
}

// The digit of the low four bits of `value`.
constexpr char HexDigit(unsigned value, HexCase letters = HexCase::Upper) {
    return (letters == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef")[value & 0x0F];
}

// Appends the two digits of a byte, high first.
inline void AppendHexByte(std::string& out, uint8_t byte, HexCase letters = HexCase::Upper) {
    out += HexDigit(byte >> 4, letters);
    out += HexDigit(byte, letters);
}

}  // namespace os
