#include "win/owlext/config/profile.h"

#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include "indep/except/vxbase.h"
#include "platform/os/profile.h"

namespace {

// Never searched for along a path, never truncated: the given path, made
// absolute against the current folder.
std::string ResolveFile(const char* fileName) {
    std::error_code ec;
    auto full = std::filesystem::absolute(fileName, ec);
    std::string path = ec ? std::string(fileName) : full.string();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
    return path;
}

}  // namespace

VProfile::VProfile(const char* section, const char* fileName)
    : section_(section ? section : "") {
    if (!fileName) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    file_ = ResolveFile(fileName);
}

bool VProfile::GetString(const char* key, char* buffer, unsigned size, const char* defaultValue) const {
    if (!buffer || size == 0) return false;
    auto found = os::GetPrivateProfileValue(section_, key ? key : "", file_);
    std::string value = found ? *found : (defaultValue ? defaultValue : "");
    size_t n = std::min(value.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return found.has_value();
}

int VProfile::GetInt(const char* key, int defaultValue) const {
    return os::GetPrivateProfileInt(section_, key ? key : "", defaultValue, file_);
}

bool VProfile::WriteString(const char* key, const char* value) {
    return key && value && os::WritePrivateProfileString(section_, key, value, file_);
}

bool VProfile::WriteInt(const char* key, int value) {
    return WriteString(key, std::to_string(value).c_str());
}
