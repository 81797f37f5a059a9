#pragma once
// Little-endian field access on fixed-size record images. Records are always
// read and written as byte images through these helpers, never by laying a
// struct over the bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "indep/parser/bytes/bytefield.h"

namespace binrec {

inline void putI16(unsigned char* p, int16_t v) { bytefield::PutLE(p, v); }
inline int16_t getI16(const unsigned char* p) { return bytefield::GetLE<int16_t>(p); }
inline void putI32(unsigned char* p, int32_t v) { bytefield::PutLE(p, v); }
inline int32_t getI32(const unsigned char* p) { return bytefield::GetLE<int32_t>(p); }
inline void putF64(unsigned char* p, double v) { bytefield::PutLE(p, v); }
inline double getF64(const unsigned char* p) { return bytefield::GetLE<double>(p); }

// A fixed text field: the bytes up to the first NUL, never past the field.
inline std::string getText(const unsigned char* p, std::size_t size) {
    std::size_t n = 0;
    while (n < size && p[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// Copies a NUL-terminated text into a fixed field of `size` bytes (at most
// size - 1 characters); the remaining bytes are zero.
inline void putText(unsigned char* p, std::size_t size, const char* text) {
    std::memset(p, 0, size);
    if (!text) return;
    const std::size_t n = strnlen(text, size - 1);
    std::memcpy(p, text, n);
}

// Copies a text into a char array field, cutting it to fit with its terminator.
template <std::size_t N>
void setField(char (&field)[N], const char* text) {
    std::memset(field, 0, N);
    if (!text) return;
    std::memcpy(field, text, strnlen(text, N - 1));
}

}  // namespace binrec
