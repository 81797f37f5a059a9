#pragma once
// The per-user registry: the keys and values that Windows keeps under
// HKEY_CURRENT_USER, in one text file shared by every deliverable
// (docs/linux-mapping.md gives its format). Key paths are backslash-separated
// ("Software\Travek\Orbelle"); key and value names match without regard to
// case and keep the spelling they were first written with.
//
// A file store caches nothing: each read reads the file. Each change takes the store's
// lock file, reads the file again, changes it and saves it atomically, so two
// processes writing at once lose no value.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace os {

enum class RegType : uint8_t { String, DWord, Binary };

struct RegValue {
    RegType type = RegType::String;
    std::string data;  // String: the text bytes (no NUL); Binary: the bytes; DWord: unused
    uint32_t dword = 0;

    static RegValue Text(std::string_view text);
    static RegValue DWord(uint32_t value);
    static RegValue Binary(std::string_view bytes);

    // The value as a 32-bit number: a DWORD, or the first four bytes
    // (little-endian) of a binary value; nullopt for anything else.
    std::optional<uint32_t> AsDWord() const;

    bool operator==(const RegValue&) const = default;
};

class RegistryStore {
public:
    explicit RegistryStore(std::filesystem::path file);
    // A store held in memory, starting from `text` in the file's form; its
    // copies share it. Nothing is read or written on disk; the text is parsed
    // once, not at each read.
    static RegistryStore InMemory(std::string text);

    // $XDG_CONFIG_HOME/orbelle/registry.ini
    static std::filesystem::path UserFile();
    const std::filesystem::path& File() const { return file_; }

    bool KeyExists(std::string_view key) const;
    std::optional<RegValue> GetValue(std::string_view key, std::string_view name) const;
    std::vector<std::string> ValueNames(std::string_view key) const;
    std::vector<std::string> SubKeyNames(std::string_view key) const;  // direct children

    // Changes return false, with a sentence in `error`, when the store
    // cannot be saved or the key path is empty.
    bool CreateKey(std::string_view key, std::string* error = nullptr);
    bool SetValue(std::string_view key, std::string_view name, const RegValue& value,
                  std::string* error = nullptr);
    bool DeleteValue(std::string_view key, std::string_view name, std::string* error = nullptr);
    bool DeleteKey(std::string_view key, std::string* error = nullptr);  // with its subkeys

    // Values of one key to set, or to delete (nullopt), in this order.
    using ValueChanges = std::vector<std::pair<std::string, std::optional<RegValue>>>;
    // Makes the changes in one save, so another process sees all of them or
    // none; the file ends as the same changes made one by one leave it.
    bool WriteValues(std::string_view key, const ValueChanges& changes, std::string* error = nullptr);

    struct Memory;  // the parsed store of InMemory, opaque

private:
    std::filesystem::path file_;
    std::shared_ptr<Memory> memory_;  // set for a store in memory
};

// The store of the current user (RegistryStore::UserFile at the time of the call).
RegistryStore UserRegistry();

}  // namespace os
