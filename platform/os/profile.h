#pragma once
// Private profile (INI file) access with the results of the Windows profile
// functions. Nothing is cached: every read reads the file, so a value that
// one process writes is seen by the next read of any other. Writes read the
// file, change the lines concerned and save atomically, under a lock on the
// file, so concurrent writers do not lose each other's keys.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// The key's value (blanks around it removed, and one pair of matching single
// or double quotes around the whole value); nullopt when the section or key
// is missing.
std::optional<std::string> GetPrivateProfileValue(std::string_view section, std::string_view key,
                                                  const std::filesystem::path& file);

// The same, with `defaultValue` (without its trailing blanks) for a missing key.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue,
                                    const std::filesystem::path& file);

// The key's value read as a decimal integer: optional blanks and sign, then
// the leading digits; a value that does not begin with a number reads 0
// ("12abc" is 12, "yes" is 0). A missing key or an empty value gives
// `defaultValue`. Overflow wraps at 32 bits as on Windows.
int32_t GetPrivateProfileInt(std::string_view section, std::string_view key,
                             int32_t defaultValue, const std::filesystem::path& file);

// The leading-digit number rule above, on a text already read.
int32_t ProfileTextToInt(std::string_view text);

// Writes key=value into the section (both made when missing; the file too).
// False, with a sentence in `error`, when the names or value cannot be
// stored as one INI line or the file cannot be saved.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::filesystem::path& file,
                               std::string* error = nullptr);

// Writes several keys in one save: all of them or, on failure, none.
struct ProfileEntry {
    std::string section, key, value;
};
bool WritePrivateProfileStrings(const std::vector<ProfileEntry>& entries,
                                const std::filesystem::path& file, std::string* error = nullptr);

// Removes the key, or the whole section. True also when there was nothing to
// remove; false when the file cannot be saved.
bool DeletePrivateProfileKey(std::string_view section, std::string_view key,
                             const std::filesystem::path& file, std::string* error = nullptr);
bool DeletePrivateProfileSection(std::string_view section, const std::filesystem::path& file,
                                 std::string* error = nullptr);

class IniDocument;

// One INI file, or a text held in memory (for callers handed the bytes
// instead of a file) with the same rules; copies of a store in memory
// share it, and its text is parsed once, not at each read.
class ProfileStore {
public:
    explicit ProfileStore(std::filesystem::path file);
    static ProfileStore InMemory(std::string_view text);

    // As GetPrivateProfileValue and WritePrivateProfileStrings.
    std::optional<std::string> GetValue(std::string_view section, std::string_view key) const;
    bool WriteStrings(const std::vector<ProfileEntry>& entries, std::string* error = nullptr);

private:
    std::filesystem::path file_;
    std::shared_ptr<IniDocument> memory_;  // set for a store in memory
};

}  // namespace os
