#pragma once
// The known receivers, shared with the Bluetooth download library through
// its stored block (lissomar/core/records.h), and the Bluetooth discovery
// that adds to them: the library is loaded by name for each discovery and
// unloaded before the results are merged.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "lissomar/core/records.h"
#include "platform/os/registry.h"

namespace owl {
class TWindow;
}

namespace halvork {

class KnownReceiverList {
public:
    explicit KnownReceiverList(os::RegistryStore store) : store_(std::move(store)) {}

    // LoadKnownReceivers: the stored list, or an empty one when the value is missing.
    bool LoadKnownReceivers();
    // SaveKnownReceivers: the whole block; the store keeps its old value on failure.
    bool SaveKnownReceivers();

    // The address of the first entry named `name` (UTF-8, case counts);
    // false and `address` untouched when none is.
    bool GetBluetoothAddressFromName(const std::string& name, std::array<uint8_t, 6>& address) const;
    bool FindKnownAddress(const uint8_t* address) const { return list_.FindKnownAddress(address); }
    // Appends the device unless its address is known (names cut to 63 characters).
    bool AddKnownReceiver(const lissomar::BtDeviceEntry& device) { return list_.AddKnownReceiver(device); }

    // Merges a discovery: a rebuild starts from nothing; otherwise the
    // stored list is read again first, so receivers the download library
    // added meanwhile are kept (the remembered index stays this list's).
    // Only devices whose name contains "Hv" are taken.
    void MergeDiscovery(const lissomar::BtDiscoveryRecord& record, bool rebuild);

    int Count() const { return static_cast<int>(list_.entries.size()); }
    std::string Name(int index) const;
    int Remembered() const { return list_.selected; }
    void SetRemembered(int index) { list_.selected = index; }
    const lissomar::KnownReceivers& Entries() const { return list_; }

private:
    os::RegistryStore store_;
    lissomar::KnownReceivers list_;
};

// One discovery through the Bluetooth library "Lissomar.dll" found in
// `folder` (the program's folder when empty): loads it, checks that it has
// CreateBluetoothDialog and VORI_DeviceDiscovery, runs the full discovery
// with the hourglass cursor and unloads it. Each failure is an error box
// owned by `owner`; true when the discovery ran and `record` holds its finds.
bool RunDeviceDiscovery(owl::TWindow* owner, const std::filesystem::path& folder,
                        lissomar::BtDiscoveryRecord& record);

}  // namespace halvork
