#pragma once
// The library's values in the registry store (shared by every deliverable):
// the known receivers, the connection type and the last receiver or port.

#include <cstdint>
#include <optional>
#include <string>

#include "lissomar/core/records.h"
#include "platform/os/registry.h"

namespace lissomar {

inline constexpr const char* kSettingsKey = "Software\\Travek\\Meridane Survey\\DownloadDLL";

class Settings {
public:
    explicit Settings(os::RegistryStore store) : store_(std::move(store)) {}

    // ReadDeviceList: an empty list when the value is missing.
    KnownReceivers ReadDeviceList() const;
    bool WriteDeviceList(const KnownReceivers& list, std::string* error = nullptr);
    // "ConnectMode": the stored byte, or nullopt.
    std::optional<uint8_t> ReadConnectMode() const;
    bool WriteConnectMode(uint8_t mode, std::string* error = nullptr);
    // "COMPort": UTF-8 text.
    std::optional<std::string> ReadComPortSetting() const;
    bool WriteComPortSetting(const std::string& text, std::string* error = nullptr);

private:
    os::RegistryStore store_;
};

}  // namespace lissomar
