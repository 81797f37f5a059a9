/*
 * Keeps the list of known receivers and converts it to and from its fixed-size stored block.
 * Devices enter through AddKnownReceiver, which keeps addresses unique and the list within its
 * limit; encoding and decoding then use the same offsets, so a change to one must be made in the
 * other.
 */
#include "lissomar/core/records.h"

#include <algorithm>
#include <cstring>

#include "classlib/base/bytefield.h"

namespace lissomar {

namespace {

// Past the count and the selected index, four bytes each.
constexpr size_t kEntryOffset = 8;
constexpr size_t kEntrySize = sizeof(KnownReceiver);
constexpr size_t kNameUnits = 64;

}  // namespace

void CopyText(char16_t* field, size_t capacity, std::u16string_view text) {
    // With a capacity of 0, capacity - 1 below would wrap to a huge number.
    if (capacity == 0)
        return;
    const size_t n = std::min(text.size(), capacity - 1);
    std::copy_n(text.data(), n, field);
    // Clearing the whole rest, not just one unit, leaves no earlier text in the field.
    std::fill(field + n, field + capacity, u'\0');
}

std::u16string FieldText(const char16_t* field, size_t capacity) {
    size_t n = 0;
    // The bound is tested first, so a field without a zero isn't read past its end.
    while (n < capacity && field[n])
        ++n;
    return std::u16string(field, n);
}

bool KnownReceivers::FindKnownAddress(const uint8_t* address) const {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const Entry& e) { return std::memcmp(e.address.data(), address, 6) == 0; });
}

// The index of the first match, as names may repeat, or -1.
int KnownReceivers::FindKnownReceiverByName(std::u16string_view name) const {
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name)
            return static_cast<int>(i);
    return -1;
}

bool KnownReceivers::AddKnownReceiver(const BtDeviceEntry& device) {
    // The address is the identity: two devices with the same name are both kept.
    if (FindKnownAddress(device.address) || entries.size() >= static_cast<size_t>(kMaxKnown))
        return false;
    Entry e;
    e.name = FieldText(device.name, std::size(device.name)).substr(0, kKnownNameChars);
    std::memcpy(e.address.data(), device.address, 6);
    entries.push_back(std::move(e));
    return true;
}

std::string EncodeKnownReceivers(const KnownReceivers& list) {
    std::string bytes(kKnownBlockSize, '\0');
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    const size_t count = std::min(list.entries.size(), static_cast<size_t>(kMaxKnown));
    bytefield::PutLE(p, static_cast<int32_t>(count));
    bytefield::PutLE(p + 4, list.selected);
    for (size_t i = 0; i < count; ++i) {
        // Entry 1 starts at 8 + 134 = 142 and its address at 142 + 128 = 270.
        unsigned char* e = p + kEntryOffset + i * kEntrySize;
        const std::u16string& name = list.entries[i].name;
        // At most 63 of the 64 units are written; the last keeps the zero that ends the name.
        for (size_t k = 0; k < std::min(name.size(), static_cast<size_t>(kKnownNameChars)); ++k)
            bytefield::PutLE(e + 2 * k, static_cast<uint16_t>(name[k]));
        std::memcpy(e + 2 * kNameUnits, list.entries[i].address.data(), 6);
    }
    return bytes;
}

KnownReceivers DecodeKnownReceivers(std::string_view stored) {
    std::string bytes(stored.substr(0, kKnownBlockSize));
    bytes.resize(kKnownBlockSize, '\0');
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    KnownReceivers list;
    // A stored 200 becomes 131 and -1 becomes 0. Entry 130 ends at byte 17,562, so the loop stays
    // inside the 17,680.
    const int32_t count = std::clamp(bytefield::GetLE<int32_t>(p), 0, kMaxKnown);
    // Taken as stored and not checked against the count, so test it before using it as an index.
    list.selected = bytefield::GetLE<int32_t>(p + 4);
    for (int32_t i = 0; i < count; ++i) {
        const unsigned char* e = p + kEntryOffset + static_cast<size_t>(i) * kEntrySize;
        KnownReceivers::Entry entry;
        for (size_t k = 0; k < kNameUnits; ++k) {
            const auto c = bytefield::GetLE<uint16_t>(e + 2 * k);
            if (c == 0)
                break;
            entry.name.push_back(static_cast<char16_t>(c));
        }
        // A field with no zero gives 64 units; the cut to 63 restores the limit the encoder keeps.
        entry.name.resize(std::min(entry.name.size(), static_cast<size_t>(kKnownNameChars)));
        std::memcpy(entry.address.data(), e + 2 * kNameUnits, 6);
        list.entries.push_back(std::move(entry));
    }
    return list;
}

}  // namespace lissomar
