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
#include <cstring>
#include <istream>
#include <ostream>
#include <type_traits>

namespace bytefield {

template <class T>
using Bits = std::conditional_t<sizeof(T) == 1, uint8_t,
             std::conditional_t<sizeof(T) == 2, uint16_t,
             std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;

// One copy of the whole field and a byte swap where the host's order differs:
// every binary reader runs through these, and a byte-at-a-time loop costs
// several times as much in checked builds.
static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);

template <class T>
Bits<T> Swapped(Bits<T> bits) {
    if constexpr (sizeof(T) == 2)
        return __builtin_bswap16(bits);
    else if constexpr (sizeof(T) == 4)
        return __builtin_bswap32(bits);
    else if constexpr (sizeof(T) == 8)
        return __builtin_bswap64(bits);
    else
        return bits;
}

template <class T, std::endian Order>
T Get(const void* at) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= 8 && std::has_single_bit(sizeof(T)));
    Bits<T> bits;
    std::memcpy(&bits, at, sizeof bits);
    if constexpr (Order != std::endian::native)
        bits = Swapped<T>(bits);
    return std::bit_cast<T>(bits);
}

template <class T, std::endian Order>
void Put(void* at, T value) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= 8 && std::has_single_bit(sizeof(T)));
    auto bits = std::bit_cast<Bits<T>>(value);
    if constexpr (Order != std::endian::native)
        bits = Swapped<T>(bits);
    std::memcpy(at, &bits, sizeof bits);
}

template <class T>
T GetLE(const void* at) { return Get<T, std::endian::little>(at); }

template <class T>
T GetBE(const void* at) { return Get<T, std::endian::big>(at); }

template <class T>
void PutLE(void* at, T value) { Put<T, std::endian::little>(at, value); }

template <class T>
void PutBE(void* at, T value) { Put<T, std::endian::big>(at, value); }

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
