#pragma once
// The records the Bluetooth download library shares with its callers, in
// their byte layouts (little-endian, no padding): the discovery record that
// VORI_DeviceDiscovery fills in the caller's memory, the known-receivers
// block stored whole in the registry, and a receiver's directory entry.
// Texts are UTF-16 (char16_t: wchar_t is four bytes here).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lissomar {

#pragma pack(push, 1)

struct BtDeviceEntry {
    char16_t name[255];  // at most 254 characters and a zero
    uint8_t address[6];  // record order
    uint8_t services[10][16];  // service class GUIDs in their in-memory layout
    int32_t serviceCount;
};

struct BtDiscoveryRecord {
    uint8_t localAddress[6];  // record order
    uint8_t reserved[2];
    BtDeviceEntry devices[100];
    int32_t count;
};

struct KnownReceiver {
    char16_t name[64];  // at most 63 characters and a zero
    uint8_t address[6];  // record order
};

// The layout of the "BTLOADER_DEVICES" value; read and written through
// EncodeKnownReceivers / DecodeKnownReceivers only.
struct KnownReceiverBlock {
    int32_t count;
    int32_t selected;
    KnownReceiver entries[131];
    uint8_t reserved[118];
};

// The first 28 bytes of a directory log's message.
struct DirectoryEntry {
    char name[12];  // 8-bit, zero-filled, no zero when 12 characters long
    uint32_t size;
    uint32_t other;
    uint32_t date;  // yyyymmdd
    uint32_t time;  // hhmmss
};

#pragma pack(pop)

static_assert(sizeof(BtDeviceEntry) == 680);
static_assert(sizeof(BtDiscoveryRecord) == 68012);
static_assert(sizeof(KnownReceiver) == 134);
static_assert(sizeof(KnownReceiverBlock) == 17680);
static_assert(sizeof(DirectoryEntry) == 28);

inline constexpr int kMaxDiscovered = 100;
inline constexpr int kMaxKnown = 131;
inline constexpr int kKnownNameChars = 63;
inline constexpr int kDiscoveredNameChars = 254;
inline constexpr size_t kKnownBlockSize = sizeof(KnownReceiverBlock);

// Copies `text` into a zero-terminated field of `capacity` units, cut to fit.
void CopyText(char16_t* field, size_t capacity, std::u16string_view text);
// The text of a zero-terminated field (up to `capacity` units).
std::u16string FieldText(const char16_t* field, size_t capacity);

// The known receivers as the program holds them: names and record-order
// addresses, in the order they were added.
struct KnownReceivers {
    struct Entry {
        std::u16string name;
        std::array<uint8_t, 6> address{};
    };
    std::vector<Entry> entries;  // at most kMaxKnown
    int32_t selected = 0;

    // FindKnownAddress / FindKnownReceiverByName.
    bool FindKnownAddress(const uint8_t* address) const;
    int FindKnownReceiverByName(std::u16string_view name) const;
    // Appends the device unless its address is known or the list is full;
    // the name is cut to 63 characters. True when added.
    bool AddKnownReceiver(const BtDeviceEntry& device);
};

// The 17,680 bytes of the stored value, little-endian.
std::string EncodeKnownReceivers(const KnownReceivers& list);
// Any bytes: a short value reads as zero-filled, a count outside 0..131 is
// clamped and names are cut at their field.
KnownReceivers DecodeKnownReceivers(std::string_view bytes);

}  // namespace lissomar
