/*
 * Gives positioned reads and writes over either a file descriptor or a caller's string, depending
 * on which Open was used. Each operation tests memory_ first and otherwise goes to the system
 * call. Transfers loop until the full size has moved, so true means all of it. Offsets are passed
 * with each call, so there is no current position to keep or restore.
 */
#include "platform/dbase/fileio.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbase {

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        memory_ = other.memory_;
        memoryWritable_ = other.memoryWritable_;
        // The source must give up the descriptor, or its destructor would close the file under the
        // new owner.
        other.fd_ = -1;
        other.memory_ = nullptr;
    }
    return *this;
}

bool FileHandle::Open(const std::filesystem::path& path, bool write, bool create) {
    Close();
    int flags = (write ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    // Creating empties a file that already exists.
    if (create) flags |= O_CREAT | O_TRUNC;
    fd_ = ::open(path.c_str(), flags, 0644);
    return fd_ >= 0;
}

void FileHandle::Open(std::string& bytes, bool write) {
    Close();
    memory_ = &bytes;
    memoryWritable_ = write;
}

void FileHandle::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    memory_ = nullptr;
}

bool FileHandle::ReadAt(int64_t offset, void* into, size_t size) const {
    if (memory_) {
        // Compares size with the bytes left rather than adding it to offset, which could overflow.
        // With 10 bytes held, 3 at offset 8 fails because 2 remain.
        if (offset < 0 || static_cast<uint64_t>(offset) > memory_->size() ||
            size > memory_->size() - static_cast<size_t>(offset))
            return false;
        if (size > 0) std::memcpy(into, memory_->data() + offset, size);
        return true;
    }
    auto* p = static_cast<char*>(into);
    while (size > 0) {
        ssize_t n = ::pread(fd_, p, size, offset);
        if (n < 0 && errno == EINTR) continue;
        // Zero means end of file, so a short read fails, though the buffer may already hold its
        // first part.
        if (n <= 0) return false;
        p += n;
        offset += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool FileHandle::WriteAt(int64_t offset, const void* from, size_t size) {
    if (memory_) {
        if (!memoryWritable_ || offset < 0) {
            // The same error a write to a read-only descriptor gives.
            errno = EBADF;
            return false;
        }
        // Past the end the gap reads as zeros, as a file's hole does.
        const size_t end = static_cast<size_t>(offset) + size;
        // Writing 4 bytes at offset 12 of a 10-byte string grows it to 16, with bytes 10 and 11
        // zero. A write inside the string leaves its length alone.
        if (end > memory_->size()) memory_->resize(end, '\0');
        if (size > 0) std::memcpy(memory_->data() + offset, from, size);
        return true;
    }
    const auto* p = static_cast<const char*>(from);
    while (size > 0) {
        ssize_t n = ::pwrite(fd_, p, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        offset += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

int64_t FileHandle::Size() const {
    if (memory_) return static_cast<int64_t>(memory_->size());
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return -1;
    return st.st_size;
}

bool FileHandle::Truncate(int64_t size) {
    if (memory_) {
        if (!memoryWritable_ || size < 0) return false;
        memory_->resize(static_cast<size_t>(size), '\0');
        return true;
    }
    return ::ftruncate(fd_, size) == 0;
}

// Memory has no disk copy to bring up to date.
bool FileHandle::Sync() { return memory_ ? true : ::fsync(fd_) == 0; }

bool FileHandle::Lock(int64_t offset, int64_t length, bool exclusive, bool wait) {
    if (memory_) return true;
    struct flock fl {};
    fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = length;
    for (;;) {
        // A signal can interrupt the blocking form before the lock is granted, so that case tries
        // again; other errors, including a busy range without wait, return false.
        if (::fcntl(fd_, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
        if (errno != EINTR) return false;
    }
}

void FileHandle::Unlock(int64_t offset, int64_t length) {
    if (memory_) return;
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = length;
    ::fcntl(fd_, F_OFD_SETLK, &fl);
}

}  // namespace dbase
