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
    fd_ = fd;
    temp_ = pattern;
}

std::FILE* StagedFile::OpenForWriting() {
    // The file as it was made, new and empty: not opened again, nor
    // truncated (ext4 writes out a file truncated to nothing on close).
    if (fd_ < 0)
        return temp_.empty() ? nullptr : std::fopen(temp_.c_str(), "r+b");
    std::FILE* file = ::fdopen(fd_, "r+b");
    if (file)
        fd_ = -1;
    return file;
}

void StagedFile::closeMade() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

StagedFile::~StagedFile() {
    closeMade();
    if (!committed_ && !temp_.empty())
        ::unlink(temp_.c_str());
}

bool StagedFile::Commit(bool sync) {
    if (temp_.empty())
        return false;
    // Whatever wrote the file, the descriptor that made it syncs it as well.
    const int fd = fd_ >= 0 ? fd_ : sync ? ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    fd_ = -1;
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
