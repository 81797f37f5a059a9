#pragma once
// Fixed-width values read from and written to bytes in an explicit byte order,
// whatever the host's order and alignment: on buffers (GetLE/PutLE, and
// GetBE/PutBE for big-endian formats), on streams (boReadLE/vWriteLE), and
// the log library's short names for receiver-message fields (nLeU16 …).
// File records are always built field by field through these, never by
// laying a struct over bytes. The one home of byte-order reading for the
// whole project (docs/architecture.md).

#include <bit>
#include <cstdint>
#include <istream>
#include <ostream>
#include <type_traits>

namespace bytefield {

template <class T>
using Bits = std::conditional_t<sizeof(T) == 1, uint8_t,
             std::conditional_t<sizeof(T) == 2, uint16_t,
             std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;

template <class T>
T GetLE(const void* at) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= 8);
    const auto* p = static_cast<const unsigned char*>(at);
    Bits<T> bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        bits |= static_cast<Bits<T>>(static_cast<Bits<T>>(p[i]) << (8 * i));
    return std::bit_cast<T>(bits);
}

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

template <class T>
void PutBE(void* at, T value) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= 8);
    auto bits = std::bit_cast<Bits<T>>(value);
    auto* p = static_cast<unsigned char*>(at);
    for (size_t i = 0; i < sizeof(T); ++i)
        p[sizeof(T) - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
}

}  // namespace bytefield

template <class T>
void vWriteLE(std::ostream& out, T value) {
    static_assert(std::is_arithmetic_v<T>);
    char bytes[sizeof(T)];
    bytefield::PutLE(bytes, value);
    out.write(bytes, sizeof bytes);
}

// Reads one value; on a short read the stream fails and value is unchanged.
template <class T>
bool boReadLE(std::istream& in, T& value) {
    static_assert(std::is_arithmetic_v<T>);
    char bytes[sizeof(T)];
    if (!in.read(bytes, sizeof bytes))
        return false;
    value = bytefield::GetLE<T>(bytes);
    return true;
}

// Little-endian fields of receiver messages in memory, by the names the log
// decoders use.
inline uint16_t nLeU16(const unsigned char* p) { return bytefield::GetLE<uint16_t>(p); }
inline uint32_t nLeU32(const unsigned char* p) { return bytefield::GetLE<uint32_t>(p); }
inline int32_t nLeI32(const unsigned char* p) { return bytefield::GetLE<int32_t>(p); }
inline uint64_t nLeU64(const unsigned char* p) { return bytefield::GetLE<uint64_t>(p); }
inline float nLeF32(const unsigned char* p) { return bytefield::GetLE<float>(p); }
inline double nLeF64(const unsigned char* p) { return bytefield::GetLE<double>(p); }
