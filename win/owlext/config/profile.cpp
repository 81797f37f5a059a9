#include "win/owlext/config/profile.h"

#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include "indep/except/vxbase.h"

namespace {

// Never searched for along a path, never truncated: the given path, made
// absolute against the current folder.
std::string ResolveFile(const char* fileName) {
    if (!fileName) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    std::error_code ec;
    auto full = std::filesystem::absolute(fileName, ec);
    std::string path = ec ? std::string(fileName) : full.string();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
    return path;
}

}  // namespace

VProfile::VProfile(const char* section, const char* fileName)
    : owl::TProfile(section ? section : "", ResolveFile(fileName)) {}
