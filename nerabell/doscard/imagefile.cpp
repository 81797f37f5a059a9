#include "nerabell/doscard/imagefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace doscard {

namespace {
constexpr int32_t kCardError = 2000;
constexpr int32_t kWriteProtected = 2004;
constexpr int32_t kWriteFailed = 2005;

bool InImage(uint32_t block, size_t size) { return (static_cast<uint64_t>(block) + 1) * kBlockSize <= size; }
}  // namespace

std::unique_ptr<ImageFile> ImageFile::Open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size % 1024 != 0 ||
        st.st_size > static_cast<off_t>(kMaxImageK) * 1024) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<ImageFile>(new ImageFile(fd, static_cast<size_t>(st.st_size)));
}

std::unique_ptr<ImageFile> ImageFile::Create(const std::string& path, int32_t sizeK) {
    if (sizeK <= 0 || sizeK > kMaxImageK)
        return nullptr;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    // Zeros as holes: an empty card costs nothing to write or sync.
    const auto size = static_cast<off_t>(sizeK) * 1024;
    if (::ftruncate(fd, 0) != 0 || ::ftruncate(fd, size) != 0 || ::fdatasync(fd) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<ImageFile>(new ImageFile(fd, static_cast<size_t>(size)));
}

ImageFile::~ImageFile() { ::close(fd_); }

int32_t ImageFile::Status(CardStatus* status) {
    status->reader = "image";
    status->sizeK = SizeK();
    status->freeBytes = 0;
    status->batteryLow = false;
    status->writeProtected = protected_;
    status->fileFormat = true;
    return 0;
}

int32_t ImageFile::ReadBlock(uint32_t block, uint8_t* data) {
    if (!InImage(block, size_))
        return kCardError;
    const auto n = ::pread(fd_, data, kBlockSize, static_cast<off_t>(block) * static_cast<off_t>(kBlockSize));
    return n == static_cast<ssize_t>(kBlockSize) ? 0 : kCardError;
}

int32_t ImageFile::WriteBlock(uint32_t block, const uint8_t* data) {
    if (protected_)
        return kWriteProtected;
    if (!InImage(block, size_))
        return kCardError;
    dirty_ = true;
    // A short write is a full disk (a hole filled): the next would fail too.
    const auto n = ::pwrite(fd_, data, kBlockSize, static_cast<off_t>(block) * static_cast<off_t>(kBlockSize));
    return n == static_cast<ssize_t>(kBlockSize) ? 0 : kWriteFailed;
}

int32_t ImageFile::Clear() {
    if (protected_)
        return kWriteProtected;
    dirty_ = true;
    const auto size = static_cast<off_t>(size_);
    return ::ftruncate(fd_, 0) == 0 && ::ftruncate(fd_, size) == 0 ? 0 : kWriteFailed;
}

int32_t ImageFile::SetWriteProtect(bool on) {
    protected_ = on;
    return 0;
}

int32_t ImageFile::Commit() {
    if (!dirty_)
        return 0;
    if (::fdatasync(fd_) != 0)
        return kWriteFailed;
    dirty_ = false;
    return 0;
}

}  // namespace doscard
