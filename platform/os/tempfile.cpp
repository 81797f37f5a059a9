#include "platform/os/tempfile.h"

#include <cerrno>
#include <cstdio>
#include <random>

#include <fcntl.h>
#include <unistd.h>

#include "platform/os/paths.h"

namespace os {

namespace {

std::string NameFor(const std::filesystem::path& folder, std::string_view prefix, unsigned number) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04X", number & 0xFFFFu);
    return FolderText(folder) + std::string(prefix.substr(0, 3)) + digits + ".TMP";
}

}  // namespace

std::optional<std::string> MakeTempFileName(const std::filesystem::path& folder,
                                            std::string_view prefix, unsigned unique) {
    if (unique != 0) {
        if (::access(folder.c_str(), W_OK) != 0) return std::nullopt;
        return NameFor(folder, prefix, unique);
    }
    static std::minstd_rand next(std::random_device{}());
    unsigned start = static_cast<unsigned>(next()) & 0xFFFFu;
    for (unsigned i = 0; i < 0x10000u; ++i) {
        unsigned n = (start + i) & 0xFFFFu;
        if (n == 0) continue;
        std::string name = NameFor(folder, prefix, n);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace os
