/*
 * Keeps a whole card image in memory between loading and saving. Open or Create fills the buffer,
 * block reads, writes and Clear work on that buffer alone, and Commit stores the full image
 * through a staged file. A dirty flag joins the two sides: changes set it, and Commit does nothing
 * without it. The destructor commits as well but drops the result, so a caller that must know of a
 * failure calls Commit first.
 */
#include "nerabell/doscard/imagefile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/os/stagedfile.h"

namespace doscard {

namespace {
constexpr int32_t kCardError = 2000;
constexpr int32_t kWriteProtected = 2004;

// Compares the range with itself shifted by one byte: if the first byte is 0 and each byte equals
// the next, all are 0. The n == 0 test keeps p[0] from being read in an empty range.
bool AllZero(const uint8_t* p, size_t n) { return n == 0 || (p[0] == 0 && std::memcmp(p, p + 1, n - 1) == 0); }

// Pages of zeros stay holes: most of a card is empty, and what is not
// written costs nothing to sync.
bool WriteSparse(int fd, const ImageFile::Bytes& bytes) {
    constexpr size_t kPage = 4096;
    size_t at = 0;
    while (at < bytes.size()) {
        // The last page may be short, so its length is cut to what remains and `at` can step past
        // the end. With 9216 zero bytes it goes 4096, 8192, 12288 and is then brought back to
        // 9216.
        while (at < bytes.size() && AllZero(bytes.data() + at, std::min(kPage, bytes.size() - at)))
            at += kPage;
        at = std::min(at, bytes.size());
        size_t end = at;
        while (end < bytes.size() && !AllZero(bytes.data() + end, std::min(kPage, bytes.size() - end)))
            end += kPage;
        end = std::min(end, bytes.size());
        // A short write to a file is a full disk: the next would fail too.
        const size_t n = end - at;
        if (n > 0 && ::pwrite(fd, bytes.data() + at, n, static_cast<off_t>(at)) != static_cast<ssize_t>(n))
            return false;
        at = end;
    }
    // Zeros at the end are never written, so the file gets its full length here; an all-zero image
    // needs no pwrite.
    return ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
}

bool Store(const std::string& path, const ImageFile::Bytes& bytes) {
    os::StagedFile staged(path);
    if (!staged.Ready())
        return false;
    // Commit runs only after a complete write, so a partly written image is not committed.
    return WriteSparse(staged.Descriptor(), bytes) && staged.Commit();
}
}  // namespace

std::unique_ptr<ImageFile> ImageFile::Open(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return nullptr;
    // The stream was opened at its end, so this is the file's size; a failed tellg gives -1, which
    // the next test refuses.
    const std::streamoff size = in.tellg();
    if (size <= 0 || size % 1024 != 0 || size > static_cast<std::streamoff>(kMaxImageK) * 1024)
        return nullptr;
    ImageFile::Bytes bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        return nullptr;
    return std::unique_ptr<ImageFile>(new ImageFile(path, std::move(bytes)));
}

std::unique_ptr<ImageFile> ImageFile::Create(const std::string& path, int32_t sizeK) {
    if (sizeK <= 0 || sizeK > kMaxImageK)
        return nullptr;
    ImageFile::Bytes bytes(static_cast<size_t>(sizeK) * 1024, 0);
    if (!Store(path, bytes))
        return nullptr;
    return std::unique_ptr<ImageFile>(new ImageFile(path, std::move(bytes)));
}

ImageFile::~ImageFile() { Commit(); }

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
    // Widened to 64 bits before adding: block 0xFFFFFFFF would otherwise wrap to 0 and pass the
    // test.
    if ((static_cast<uint64_t>(block) + 1) * kBlockSize > bytes_.size())
        return kCardError;
    std::memcpy(data, bytes_.data() + static_cast<size_t>(block) * kBlockSize, kBlockSize);
    return 0;
}

int32_t ImageFile::WriteBlock(uint32_t block, const uint8_t* data) {
    if (protected_)
        return kWriteProtected;
    if ((static_cast<uint64_t>(block) + 1) * kBlockSize > bytes_.size())
        return kCardError;
    std::memcpy(bytes_.data() + static_cast<size_t>(block) * kBlockSize, data, kBlockSize);
    dirty_ = true;
    return 0;
}

int32_t ImageFile::Clear() {
    if (protected_)
        return kWriteProtected;
    std::fill(bytes_.begin(), bytes_.end(), 0);
    dirty_ = true;
    return 0;
}

int32_t ImageFile::SetWriteProtect(bool on) {
    protected_ = on;
    return 0;
}

int32_t ImageFile::Commit() {
    if (!dirty_)
        return 0;
    if (!Store(path_, bytes_))
        return kCardError;
    // Cleared only after a successful store, so a later Commit tries again after a failure.
    dirty_ = false;
    return 0;
}

}  // namespace doscard
