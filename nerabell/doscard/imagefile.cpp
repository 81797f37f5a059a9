#include "nerabell/doscard/imagefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace doscard {

namespace {
constexpr int32_t kCardError = 2000;
constexpr int32_t kWriteProtected = 2004;
}  // namespace

std::unique_ptr<ImageFile> ImageFile::Open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size <= 0 || st.st_size % 1024 != 0 || st.st_size > (1 << 30)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<ImageFile>(new ImageFile(fd, static_cast<int32_t>(st.st_size / 1024)));
}

std::unique_ptr<ImageFile> ImageFile::Create(const std::string& path, int32_t sizeK) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    if (sizeK <= 0 || ::ftruncate(fd, static_cast<off_t>(sizeK) * 1024) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<ImageFile>(new ImageFile(fd, sizeK));
}

ImageFile::~ImageFile() { ::close(fd_); }

int32_t ImageFile::Status(CardStatus* status) {
    status->reader = "image";
    status->sizeK = sizeK_;
    status->freeBytes = 0;
    status->batteryLow = false;
    status->writeProtected = protected_;
    status->fileFormat = true;
    return 0;
}

int32_t ImageFile::ReadBlock(uint32_t block, uint8_t* data) {
    if ((static_cast<uint64_t>(block) + 1) * kBlockSize > static_cast<uint64_t>(sizeK_) * 1024)
        return kCardError;
    const off_t at = static_cast<off_t>(block) * static_cast<off_t>(kBlockSize);
    return ::pread(fd_, data, kBlockSize, at) == static_cast<ssize_t>(kBlockSize) ? 0 : kCardError;
}

int32_t ImageFile::WriteBlock(uint32_t block, const uint8_t* data) {
    if (protected_)
        return kWriteProtected;
    if ((static_cast<uint64_t>(block) + 1) * kBlockSize > static_cast<uint64_t>(sizeK_) * 1024)
        return kCardError;
    const off_t at = static_cast<off_t>(block) * static_cast<off_t>(kBlockSize);
    return ::pwrite(fd_, data, kBlockSize, at) == static_cast<ssize_t>(kBlockSize) ? 0 : kCardError;
}

int32_t ImageFile::Clear() {
    if (protected_)
        return kWriteProtected;
    const std::vector<uint8_t> zero(kBlockSize, 0);
    const auto blocks = static_cast<uint32_t>(sizeK_) * 4;
    for (uint32_t b = 0; b < blocks; ++b)
        if (WriteBlock(b, zero.data()) != 0)
            return kCardError;
    return 0;
}

int32_t ImageFile::SetWriteProtect(bool on) {
    protected_ = on;
    return 0;
}

}  // namespace doscard
