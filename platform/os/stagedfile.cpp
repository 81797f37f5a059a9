#include "platform/os/stagedfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

namespace os {

StagedFile::StagedFile(std::string destination) : destination_(std::move(destination)) {
    const std::filesystem::path dest(destination_);
    // The temporary name must fit where the destination's name fits.
    constexpr size_t kNameMax = 255, kDecoration = 1 + 12;  // "." and ".part-XXXXXX"
    std::string base = dest.filename().string();
    if (base.size() > kNameMax - kDecoration)
        base.resize(kNameMax - kDecoration);
    std::string pattern = (dest.parent_path() / ("." + base + ".part-XXXXXX")).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        error_ = std::strerror(errno);
        return;
    }
    ::fchmod(fd, 0644);  // as an ordinary new file, not mkstemp's 0600
    ::close(fd);
    temp_ = pattern;
}

std::FILE* StagedFile::OpenForWriting() const {
    // Not "wb": the file is new and empty, and one truncated to nothing is
    // written out on close (ext4 does so to guard a replaced file).
    return temp_.empty() ? nullptr : std::fopen(temp_.c_str(), "r+b");
}

StagedFile::~StagedFile() {
    if (!committed_ && !temp_.empty())
        ::unlink(temp_.c_str());
}

bool StagedFile::Commit(bool sync) {
    if (temp_.empty())
        return false;
    const int fd = sync ? ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    const bool synced = !sync || (fd >= 0 && ::fsync(fd) == 0);
    if (fd >= 0)
        ::close(fd);
    if (!synced || ::rename(temp_.c_str(), destination_.c_str()) != 0) {
        error_ = std::strerror(errno);
        return false;
    }
    committed_ = true;
    return true;
}

}  // namespace os
