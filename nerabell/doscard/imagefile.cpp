#include "nerabell/doscard/imagefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace doscard {

namespace {
constexpr int32_t kCardError = 2000;
constexpr int32_t kWriteProtected = 2004;
constexpr int32_t kWriteFailed = 2005;

// 64 K: few calls for a file of the largest card, little read for nothing.
constexpr uint32_t kRunBlocks = 256;

bool InImage(uint32_t block, size_t size) { return (static_cast<uint64_t>(block) + 1) * kBlockSize <= size; }
off_t At(uint32_t block) { return static_cast<off_t>(block) * static_cast<off_t>(kBlockSize); }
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

ImageFile::~ImageFile() {
    // Blocks accepted before a failure still go, so the file keeps a first
    // part of the writes; the operation that wrote them has already failed
    // or committed.
    WriteRun();
    ::close(fd_);
}

bool ImageFile::WriteRun() {
    if (run_.empty())
        return true;
    const auto n = ::pwrite(fd_, run_.data(), run_.size(), At(runFirst_));
    const bool ok = n == static_cast<ssize_t>(run_.size());
    run_.clear();
    if (!ok)
        readBlocks_ = 0;  // it may hold blocks the file did not take
    return ok;
}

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
    const uint32_t inRun = static_cast<uint32_t>(run_.size() / kBlockSize);
    if (block >= runFirst_ && block - runFirst_ < inRun) {
        std::memcpy(data, run_.data() + static_cast<size_t>(block - runFirst_) * kBlockSize, kBlockSize);
        return 0;
    }
    if (block < readFirst_ || block - readFirst_ >= readBlocks_) {
        const auto blocks = static_cast<uint32_t>(std::min<uint64_t>(kRunBlocks, size_ / kBlockSize - block));
        read_.resize(static_cast<size_t>(blocks) * kBlockSize);
        const auto n = ::pread(fd_, read_.data(), read_.size(), At(block));
        if (n != static_cast<ssize_t>(read_.size())) {
            readBlocks_ = 0;
            return kCardError;
        }
        readFirst_ = block;
        readBlocks_ = blocks;
    }
    std::memcpy(data, read_.data() + static_cast<size_t>(block - readFirst_) * kBlockSize, kBlockSize);
    return 0;
}

int32_t ImageFile::WriteBlock(uint32_t block, const uint8_t* data) {
    if (protected_)
        return kWriteProtected;
    if (!InImage(block, size_))
        return kCardError;
    dirty_ = true;
    if (block >= readFirst_ && block - readFirst_ < readBlocks_)
        std::memcpy(read_.data() + static_cast<size_t>(block - readFirst_) * kBlockSize, data, kBlockSize);
    const uint32_t inRun = static_cast<uint32_t>(run_.size() / kBlockSize);
    if (inRun > 0 && block >= runFirst_ && block - runFirst_ < inRun) {
        std::memcpy(run_.data() + static_cast<size_t>(block - runFirst_) * kBlockSize, data, kBlockSize);
        return 0;
    }
    // A short write is a full disk (a hole filled): the next would fail too.
    if ((inRun == 0 || block != runFirst_ + inRun || inRun == kRunBlocks) && !WriteRun())
        return kWriteFailed;
    if (run_.empty())
        runFirst_ = block;
    run_.insert(run_.end(), data, data + kBlockSize);
    return 0;
}

int32_t ImageFile::Clear() {
    if (protected_)
        return kWriteProtected;
    dirty_ = true;
    run_.clear();
    readBlocks_ = 0;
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
    if (!WriteRun() || ::fdatasync(fd_) != 0)
        return kWriteFailed;
    dirty_ = false;
    return 0;
}

}  // namespace doscard
