/*
 * Converts device addresses and service identifiers between text, numbers and byte orders. An
 * address is held in one order only, least significant byte first, and the other forms are derived
 * from it on request, so equality is a plain comparison of the stored bytes.
 */
#include "platform/bluetooth/address.h"

#include <algorithm>
#include <cstdio>

#include "platform/com/guid.h"
#include "platform/os/hexdigits.h"

namespace bluetooth {

Address Address::FromRecord(const uint8_t* bytes) {
    Address a;
    std::copy(bytes, bytes + 6, a.record.begin());
    return a;
}

Address Address::FromConnectOrder(const uint8_t* bytes) {
    Address a;
    std::reverse_copy(bytes, bytes + 6, a.record.begin());
    return a;
}

// The length 17 is six digit pairs and five colons. Pairs fill the record from the end:
// "00:11:22:33:44:55" puts 0x00 in record[5] and 0x55 in record[0].
std::optional<Address> Address::Parse(std::string_view text) {
    if (text.size() != 17)
        return std::nullopt;
    Address a;
    for (size_t i = 0; i < 6; ++i) {
        int b = os::HexByte(text[i * 3], text[i * 3 + 1]);
        // The last pair has no colon after it; testing for one at i = 5 would read index 17, past
        // the end.
        if (b < 0 || (i < 5 && text[i * 3 + 2] != ':'))
            return std::nullopt;
        a.record[5 - i] = static_cast<uint8_t>(b);
    }
    return a;
}

AddressBytes Address::ConnectOrder() const {
    AddressBytes out;
    std::reverse_copy(record.begin(), record.end(), out.begin());
    return out;
}

uint64_t Address::Value() const {
    uint64_t v = 0;
    // Runs from index 5 down to 0, so the address above gives 0x001122334455.
    for (size_t i = 6; i-- > 0;)
        v = v << 8 | record[i];
    return v;
}

std::string Address::Text() const {
    // Seventeen characters and the terminating zero.
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", record[5], record[4], record[3], record[2],
                  record[1], record[0]);
    return text;
}

std::optional<GuidBytes> GuidFromUuidText(std::string_view text) {
    const std::optional<GUID> g = com::ParseGuid("{" + std::string(text) + "}");
    if (!g)
        return std::nullopt;
    // The in-memory layout of the Windows structure: three little-endian groups, then the bytes.
    GuidBytes out;
    // For "00001101-..." Data1 is 0x00001101 and the bytes come out as 01 11 00 00.
    for (int i = 0; i < 4; ++i)
        out[static_cast<size_t>(i)] = static_cast<uint8_t>(g->Data1 >> (8 * i));
    for (int i = 0; i < 2; ++i) {
        out[static_cast<size_t>(4 + i)] = static_cast<uint8_t>(g->Data2 >> (8 * i));
        out[static_cast<size_t>(6 + i)] = static_cast<uint8_t>(g->Data3 >> (8 * i));
    }
    std::copy(std::begin(g->Data4), std::end(g->Data4), out.begin() + 8);
    return out;
}

GuidBytes GuidFromShortUuid(uint16_t shortId) {
    char text[37];
    std::snprintf(text, sizeof text, "0000%04x-0000-1000-8000-00805f9b34fb", shortId);
    // Four hex digits hold any 16-bit value, so the text is always well formed and the result can
    // be dereferenced unchecked.
    return *GuidFromUuidText(text);
}

}  // namespace bluetooth
