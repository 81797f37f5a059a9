#pragma once
// Text fields on fixed-size record images. Numeric fields go through
// classlib/base/bytefield.h; records are never read by laying a struct over
// the bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace binrec {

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
