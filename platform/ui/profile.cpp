/*
 * Reads and writes one section of a profile file through the os layer, with the section and file
 * name fixed at construction.
 */
#include "platform/ui/profile.h"

#include <algorithm>
#include <cstring>

#include "platform/os/profile.h"

namespace owl {

TProfile::TProfile(const std::string& section, const std::string& fileName)
    : Section(section), FileName(fileName) {}

bool TProfile::GetString(const char* key, char* buffer, unsigned size, const char* defaultValue) const {
    if (!buffer || size == 0) return false;
    auto found = os::GetPrivateProfileValue(Section, key ? key : "", FileName);
    std::string value = found ? *found : (defaultValue ? defaultValue : "");
    // One byte is kept for the terminator: with size 4, "hello" is stored as "hel".
    size_t n = std::min(value.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    // Tells whether the key was found; the default is copied on false too.
    return found.has_value();
}

int TProfile::GetInt(const char* key, int defaultValue) const {
    return os::GetPrivateProfileInt(Section, key ? key : "", defaultValue, FileName);
}

bool TProfile::WriteString(const char* key, const char* value) {
    // A null key or value fails here, without a write.
    return key && value && os::WritePrivateProfileString(Section, key, value, FileName);
}

bool TProfile::WriteInt(const char* key, int value) {
    return WriteString(key, std::to_string(value).c_str());
}

}  // namespace owl
