/*
 * Reads and writes INI settings by parsing the text into an IniDocument for each call on a file.
 * Reads load the file, look the key up and strip quotes; writes check their entries first, then
 * edit the document inside a locked update that hands back the new text. ProfileStore offers the
 * same reads and writes over either a file or one shared document in memory, and both routes use
 * the same helpers, so their rules cannot drift apart.
 */
#include "platform/os/profile.h"

#include <functional>

#include "platform/os/atomicfile.h"
#include "platform/os/inidocument.h"

namespace os {

namespace {

IniDocument Load(const std::filesystem::path& file) {
    auto text = ReadWholeFile(file);
    // A file that gives no text reads as an empty document, so callers see a missing key rather
    // than an error.
    return text ? IniDocument(*text) : IniDocument();
}

// Read, change and save under the file's own lock. `change` returns false
// when there is nothing to save.
bool Update(const std::filesystem::path& file, std::string* error,
            const std::function<bool(IniDocument&)>& change) {
    // The edit is made on the text passed in by the locked update, not on an earlier read, which
    // could lack another writer's keys.
    return UpdateFileLocked(file, file, error,
                            [&](const std::string& text) -> std::optional<std::string> {
                                IniDocument doc(text);
                                if (!change(doc)) return std::nullopt;
                                return doc.Text();
                            });
}

std::optional<std::string> Value(const IniDocument& doc, std::string_view section, std::string_view key) {
    auto value = doc.Get(section, key);
    if (!value) return value;
    std::string& v = *value;
    // Blanks outside the quotes are already gone, while those inside stay: `" x "` gives " x ".
    // One pair is removed, so `'"x"'` gives `"x"`, and the length test keeps a lone quote as it
    // is.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return value;
}

// Passes over the whole list before anything is changed, so one bad entry stops them all.
bool CheckWritable(const std::vector<ProfileEntry>& entries, const std::filesystem::path& file,
                   std::string* error) {
    for (const ProfileEntry& e : entries) {
        if (!IniDocument::IsWritableSection(e.section) || !IniDocument::IsWritableKey(e.key) ||
            !IniDocument::IsWritableValue(e.value)) {
            if (error)
                *error = "The setting [" + e.section + "] " + e.key + " cannot be stored in \"" +
                         file.string() +
                         "\": names must not be empty, and names and values must fit on one line.";
            return false;
        }
    }
    return true;
}

// Entries apply in order; when two name the same key, the later one replaces the line the earlier
// one wrote.
void SetAll(IniDocument& doc, const std::vector<ProfileEntry>& entries) {
    for (const ProfileEntry& e : entries)
        doc.Set(e.section, e.key, e.value);
}

}  // namespace

std::optional<std::string> GetPrivateProfileValue(std::string_view section, std::string_view key,
                                                  const std::filesystem::path& file) {
    return Value(Load(file), section, key);
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue,
                                    const std::filesystem::path& file) {
    // A key that is present with an empty value returns "", not the default.
    if (auto value = GetPrivateProfileValue(section, key, file)) return *value;
    while (!defaultValue.empty() && defaultValue.back() == ' ') defaultValue.remove_suffix(1);
    return std::string(defaultValue);
}

int32_t ProfileTextToInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    // Steps past either sign. Blanks are not skipped after it, so "- 5" reads 0.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    uint32_t n = 0;
    // Unsigned arithmetic makes the wrap well defined, where signed overflow would not be:
    // "4294967297" gives 1.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        n = n * 10u + static_cast<uint32_t>(text[i] - '0');
    // Negating while still unsigned turns 1 into 4294967295, which converts to -1.
    if (negative) n = 0u - n;
    return static_cast<int32_t>(n);
}

int32_t GetPrivateProfileInt(std::string_view section, std::string_view key,
                             int32_t defaultValue, const std::filesystem::path& file) {
    // The empty default folds a missing key and an empty value into one case, tested on the next
    // line.
    std::string text = GetPrivateProfileString(section, key, "", file);
    return text.empty() ? defaultValue : ProfileTextToInt(text);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::filesystem::path& file,
                               std::string* error) {
    return WritePrivateProfileStrings({{std::string(section), std::string(key), std::string(value)}},
                                      file, error);
}

bool WritePrivateProfileStrings(const std::vector<ProfileEntry>& entries,
                                const std::filesystem::path& file, std::string* error) {
    // Checked before the update, so a refused entry never reaches the file.
    if (!CheckWritable(entries, file, error)) return false;
    return Update(file, error, [&](IniDocument& doc) {
        SetAll(doc, entries);
        return true;
    });
}

bool DeletePrivateProfileKey(std::string_view section, std::string_view key,
                             const std::filesystem::path& file, std::string* error) {
    // RemoveKey's result doubles as the answer to whether there is something to save.
    return Update(file, error, [&](IniDocument& doc) { return doc.RemoveKey(section, key); });
}

bool DeletePrivateProfileSection(std::string_view section, const std::filesystem::path& file,
                                 std::string* error) {
    return Update(file, error, [&](IniDocument& doc) { return doc.RemoveSection(section); });
}

ProfileStore::ProfileStore(std::filesystem::path file) : file_(std::move(file)) {}

ProfileStore ProfileStore::InMemory(std::string_view text) {
    ProfileStore store("");
    // A set memory_ is what marks the store as one in memory; its path stays empty.
    store.memory_ = std::make_shared<IniDocument>(text);
    return store;
}

std::optional<std::string> ProfileStore::GetValue(std::string_view section, std::string_view key) const {
    return memory_ ? Value(*memory_, section, key) : GetPrivateProfileValue(section, key, file_);
}

bool ProfileStore::WriteStrings(const std::vector<ProfileEntry>& entries, std::string* error) {
    if (!memory_) return WritePrivateProfileStrings(entries, file_, error);
    // The same check as for files keeps the write all or nothing. file_ is empty here and serves
    // just the error text.
    if (!CheckWritable(entries, file_, error)) return false;
    // Changes the shared document, so copies of this store see the new values at their next read.
    SetAll(*memory_, entries);
    return true;
}

}  // namespace os
