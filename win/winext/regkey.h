#pragma once
// The window library's registry key: one key of a per-user registry store
// (platform/os/registry.h), opened for the key's lifetime. It needs no window,
// so it lives with its users rather than in the window layer.

#include <optional>
#include <string>
#include <string_view>

#include "platform/os/registry.h"

namespace owl {

class TRegKey {
public:
    // Status words of the changes, as the registry reports them.
    static constexpr long kStatusOk = 0;
    static constexpr long kStatusIoFailed = 1016;

    enum class TCreateOK { No, Yes };

    // Opens subkey of store; with create, makes it when missing. A key that
    // cannot be made passes unnoticed: reads then find nothing.
    TRegKey(os::RegistryStore store, std::string_view subkey, TCreateOK create = TCreateOK::Yes);

    const std::string& GetName() const { return key_; }
    // Whether the key is in the store now.
    bool Exists() const { return store_.KeyExists(key_); }
    std::optional<os::RegValue> QueryValue(std::string_view name) const { return store_.GetValue(key_, name); }
    long SetValue(std::string_view name, const os::RegValue& value);

private:
    os::RegistryStore store_;
    std::string key_;
};

}  // namespace owl
