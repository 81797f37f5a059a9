#pragma once
// Bluetooth device addresses and service class identifiers in the byte
// orders the download library keeps them in.
//
//  - record order: least significant byte first (as BlueZ's bdaddr_t and as
//    stored in the known-receivers list);
//  - connect order: most significant byte first;
//  - printed: "00:11:22:33:44:55", most significant byte first, lower case.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bluetooth {

using AddressBytes = std::array<uint8_t, 6>;

struct Address {
    AddressBytes record{};  // least significant byte first

    static Address FromRecord(const uint8_t* bytes);
    static Address FromConnectOrder(const uint8_t* bytes);
    // "AA:BB:CC:DD:EE:FF" in either case; nullopt when malformed.
    static std::optional<Address> Parse(std::string_view text);

    AddressBytes ConnectOrder() const;
    // The 48-bit number, the most significant byte first in connect order.
    uint64_t Value() const;
    std::string Text() const;
    bool operator==(const Address&) const = default;
};

// A 128-bit service class identifier in the in-memory layout of a Windows
// GUID: the first three groups little-endian, the last eight bytes as they
// are written.
using GuidBytes = std::array<uint8_t, 16>;

// "00001101-0000-1000-8000-00805f9b34fb" (either case); nullopt when malformed.
std::optional<GuidBytes> GuidFromUuidText(std::string_view text);
// A 16-bit short identifier inside the Bluetooth base identifier.
GuidBytes GuidFromShortUuid(uint16_t shortId);

inline constexpr uint16_t kSerialPortService = 0x1101;

}  // namespace bluetooth
