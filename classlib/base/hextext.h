#pragma once
// Byte order reversal and hexadecimal text conversions.

#include <cstdint>

// Reverses the order of `count` bytes in place (big-endian fields).
void ReverseBytes(void* data, int count);

// Value of at most the first 8 hexadecimal digits (either case); reading stops
// at the first other character; no digit gives 0.
uint32_t HexToInt(const char* text);

// Pairs of hexadecimal digits become bytes, at most `count`. At the first
// character that is not a digit the remaining bytes up to `count` are zeroed;
// a lone digit at the end of the text is ignored. A null text does nothing.
void HexToBytes(const char* text, char* bytes, int count);

// Two lower-case digits per byte and a NUL: `text` holds 2 * count + 1.
void BytesToHex(const unsigned char* bytes, char* text, int count);
