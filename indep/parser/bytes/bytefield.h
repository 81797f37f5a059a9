/*
 * Converts values of up to eight bytes to and from raw memory by way of an unsigned integer of the
 * same size. The bytes are moved one at a time with shifts, so the host's order does not matter
 * and the address needs no alignment. The caller must provide sizeof(T) bytes.
 */
#pragma once
// Fixed-width values read from and written to byte buffers in an explicit
// byte order, whatever the host's order and alignment. (Streams use
// indep/strutil/lebytes.h.)

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace bytefield {

// Sizes such as 3 or 6 fall through to uint64_t, and the bit_cast then refuses to compile because
// the sizes differ.
template <class T>
using Bits = std::conditional_t<sizeof(T) == 1, uint8_t,
             std::conditional_t<sizeof(T) == 2, uint16_t,
             std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;

// Byte i moves up by 8 * i bits: 34 12 in hex gives 0x1234. Widening to Bits first lets the upper
// bytes of an eight-byte value be shifted without loss.
template <class T>
T GetLE(const void* at) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= 8);
    const auto* p = static_cast<const unsigned char*>(at);
    Bits<T> bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        bits |= static_cast<Bits<T>>(static_cast<Bits<T>>(p[i]) << (8 * i));
    return std::bit_cast<T>(bits);
}

// Earlier bytes are pushed up as later ones arrive: 12 34 in hex gives 0x12, then 0x1234.
template <class T>
T GetBE(const void* at) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= 8);
    const auto* p = static_cast<const unsigned char*>(at);
    Bits<T> bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        bits = static_cast<Bits<T>>((bits << 8) | p[i]);
    return std::bit_cast<T>(bits);
}

template <class T>
void PutLE(void* at, T value) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= 8);
    auto bits = std::bit_cast<Bits<T>>(value);
    auto* p = static_cast<unsigned char*>(at);
    for (size_t i = 0; i < sizeof(T); ++i)
        p[i] = static_cast<unsigned char>(bits >> (8 * i));
}

// The lowest byte goes last: for four bytes, i = 0 writes p[3].
template <class T>
void PutBE(void* at, T value) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= 8);
    auto bits = std::bit_cast<Bits<T>>(value);
    auto* p = static_cast<unsigned char*>(at);
    for (size_t i = 0; i < sizeof(T); ++i)
        p[sizeof(T) - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
}

}  // namespace bytefield
