#pragma once
// The program's per-user registry values (platform/os/registry.h), one key
// per helper, and the receiver log names that follow the configuration type
// chosen in the registry.

#include <cstdint>
#include <span>
#include <string>

#include "platform/os/registry.h"
#include "win/winext/regkey.h"

class PRegistryHelper {
public:
    // Status of SetDWord: 0 on success, as the registry reports it.
    static constexpr int32_t kStatusOk = owl::TRegKey::kStatusOk;
    static constexpr int32_t kStatusIoFailed = owl::TRegKey::kStatusIoFailed;

    // Opens the key under the current user, creating it when missing. A key
    // that cannot be made passes unnoticed: reads then find nothing.
    explicit PRegistryHelper(const char* subkey);
    // The same on another store (tests, tools).
    PRegistryHelper(os::RegistryStore store, const char* subkey);

    // The value as a 32-bit number; 0 for a null name, a missing value or
    // one that holds fewer than 4 bytes.
    int32_t GetDWord(const char* name) const;
    // Copies a text value into buffer, at most size - 1 characters and a NUL;
    // leaves the buffer unchanged when the value is missing or not a text.
    void ReadString(const char* name, char* buffer, int size) const;
    int32_t SetDWord(const char* name, int32_t value);
    // Stores the first `size` bytes of text (its length + 1 stores it whole;
    // the NUL itself is not kept). Always true: failures pass unnoticed.
    bool SetString(const char* name, const char* text, int size);

private:
    owl::TRegKey key_;
};

class PLogNameHelper {
public:
    PLogNameHelper();
    explicit PLogNameHelper(os::RegistryStore store);

    // Derives the log family again from "ConfigType".
    void Refresh();
    // number with "%d" or "%d_IS" by the family (empty for family 0), at most
    // size characters, NUL-terminated when it fits (strncpy rules).
    void FormatLogName(int number, char* buffer, int size);
    int GetLogCount();
    // The index-th name of the family's table, or nullptr.
    const char* GetLogName(int index);
    int32_t GetFamily() const { return family_; }

private:
    PRegistryHelper registry_;
    int32_t family_ = 0;
};

// The receiver log names of the two command dialects, in index order: the
// plain dialect's 12 (ConfigType 0 and 3) and the IS dialect's 16.
std::span<const char* const> PlainDialectLogNames();
std::span<const char* const> IsDialectLogNames();
