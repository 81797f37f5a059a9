/*
 * Maps three named values under one registry key to typed reads and writes. A read checks the
 * stored type first and treats a mismatch like a missing value; a write passes the store's result
 * and error text straight back.
 */
#include "lissomar/core/settings.h"

namespace lissomar {

namespace {
constexpr const char* kDevices = "BTLOADER_DEVICES";
constexpr const char* kConnectMode = "ConnectMode";
constexpr const char* kComPort = "COMPort";
}  // namespace

KnownReceivers Settings::ReadDeviceList() const {
    auto v = store_.GetValue(kSettingsKey, kDevices);
    if (!v || v->type != os::RegType::Binary)
        return {};
    // The decoder accepts any length, so none is checked here.
    return DecodeKnownReceivers(v->data);
}

bool Settings::WriteDeviceList(const KnownReceivers& list, std::string* error) {
    return store_.SetValue(kSettingsKey, kDevices, os::RegValue::Binary(EncodeKnownReceivers(list)), error);
}

std::optional<uint8_t> Settings::ReadConnectMode() const {
    auto v = store_.GetValue(kSettingsKey, kConnectMode);
    // The emptiness test must come before data[0] is read; bytes after the first are ignored.
    if (!v || v->type != os::RegType::Binary || v->data.empty())
        return std::nullopt;
    return static_cast<uint8_t>(v->data[0]);
}

bool Settings::WriteConnectMode(uint8_t mode, std::string* error) {
    return store_.SetValue(kSettingsKey, kConnectMode, os::RegValue::Binary(std::string(1, static_cast<char>(mode))),
                           error);
}

std::optional<std::string> Settings::ReadComPortSetting() const {
    auto v = store_.GetValue(kSettingsKey, kComPort);
    // An empty text is still returned as a value; nullopt means missing or of another type.
    if (!v || v->type != os::RegType::String)
        return std::nullopt;
    return v->data;
}

bool Settings::WriteComPortSetting(const std::string& text, std::string* error) {
    return store_.SetValue(kSettingsKey, kComPort, os::RegValue::Text(text), error);
}

}  // namespace lissomar
