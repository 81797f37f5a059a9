#pragma once
// A file descriptor with positioned reads and writes and byte-range locks.
// Locks are open-file-description locks (F_OFD_SETLK): they belong to this
// open file, not to the process, so two tables open on one file in one
// process exclude each other as two programs do. A handle may instead hold
// bytes in memory: the same reads and writes, and no one to share them with,
// so every lock is granted at once.

#include <cstdint>
#include <filesystem>
#include <string>

namespace dbase {

class FileHandle {
public:
    FileHandle() = default;
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle(FileHandle&& other) noexcept : fd_(other.fd_), memory_(other.memory_), memoryWritable_(other.memoryWritable_) {
        other.fd_ = -1;
        other.memory_ = nullptr;
    }
    FileHandle& operator=(FileHandle&& other) noexcept;

    // False with errno set when the file cannot be opened.
    bool Open(const std::filesystem::path& path, bool write, bool create = false);
    // Reads and writes `bytes`, which the caller keeps while the handle is open.
    void Open(std::string& bytes, bool write);
    void Close();
    bool IsOpen() const { return fd_ >= 0 || memory_ != nullptr; }
    bool InMemory() const { return memory_ != nullptr; }
    std::string* Memory() const { return memory_; }
    int Descriptor() const { return fd_; }

    bool ReadAt(int64_t offset, void* into, size_t size) const;
    bool WriteAt(int64_t offset, const void* from, size_t size);
    int64_t Size() const;
    bool Truncate(int64_t size);
    bool Sync();

    // Exclusive or shared lock of [offset, offset + length). With wait the
    // call blocks until the lock is free; without it false means busy.
    bool Lock(int64_t offset, int64_t length, bool exclusive, bool wait);
    void Unlock(int64_t offset, int64_t length);

private:
    int fd_ = -1;
    std::string* memory_ = nullptr;
    bool memoryWritable_ = false;
};

// Holds a lock for a scope.
class ScopedLock {
public:
    ScopedLock(FileHandle& file, int64_t offset, int64_t length)
        : file_(file), offset_(offset), length_(length), held_(file.Lock(offset, length, true, true)) {}
    ~ScopedLock() {
        if (held_) file_.Unlock(offset_, length_);
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;
    bool Held() const { return held_; }

private:
    FileHandle& file_;
    int64_t offset_, length_;
    bool held_;
};

// Lock bytes lie far beyond any table's data, where dBASE programs lock too,
// so a lock never stops a read of the data itself.
inline constexpr int64_t kLockOpen = 0x7FFFFFFF;       // shared by every user, exclusive for exclusive opens
inline constexpr int64_t kLockAppend = 0x7FFFFFFE;     // header and appends
inline constexpr int64_t kLockAll = 0x7FFFFFFD;        // Data4::LockAll, Pack, saves over the table

}  // namespace dbase
