/*
 * Reads whole files and replaces them so that a reader finds the old contents or the new, not a
 * mixture. New bytes go to a temporary file in the same folder, which is then renamed over the
 * target. A group of files is first staged beside the targets and then listed in a journal; from
 * that point FinishFileGroup can complete the renames, even in a later run. UpdateFileLocked puts
 * a FileLock around a read, a change and a save, so that programs using the same lock file do not
 * lose each other's changes.
 */
#include "platform/os/atomicfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

// The reason comes from errno, so call this before anything else can change it.
std::string SystemError(const std::string& what, const std::filesystem::path& p) {
    return what + " \"" + p.string() + "\": " + std::strerror(errno);
}

// write may take only part of the bytes or be interrupted by a signal; the loop carries on from
// where it stopped.
bool WriteAll(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// A rename survives a power loss only once its folder is synced. This is done as far as possible:
// a failure is not reported. An empty path means the current folder.
void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
    // Plain system calls into a string of the file's size: settings are read
    // many times over, and a stream's set-up and copies cost more than the
    // reading.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // Room for one byte more than the file has, so that the read that finds
    // its end needs no more; a file that grows meanwhile is read on.
    std::string bytes(::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 4096, '\0');
    size_t size = 0;
    for (;;) {
        // A read with no room would return 0 and pass for the end of the file, so a full buffer
        // grows first. A 10-byte file starts with room for 11: one read takes ten, and the next
        // finds the end in the spare byte.
        if (size == bytes.size()) bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd, bytes.data() + size, bytes.size() - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        size += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(size);
    return bytes;
}

namespace {

bool ReplaceContents(const std::filesystem::path& file, const std::string& bytes, bool durable, std::string* error) {
    std::filesystem::path folder = file.parent_path();
    // The temporary file shares the target's folder because rename cannot cross file systems.
    // mkostemp writes the name it chose over the X's, so tmpl is the real path from then on.
    std::string tmpl = (folder.empty() ? std::filesystem::path(".") : folder).string() + "/." +
                       file.filename().string() + ".XXXXXX";
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = SystemError("Cannot write a file in the folder of", file) +
                            ". Check that the folder exists and is writable.";
        return false;
    }
    // Keep the permissions of the file being replaced; a new file gets the
    // usual rw-r--r--.
    struct stat st {};
    // mkostemp creates the file as 0600, so the mode has to be set even for a new file.
    mode_t mode = (::stat(file.c_str(), &st) == 0) ? (st.st_mode & 07777) : 0644;
    ::fchmod(fd, mode);

    // The bytes are synced before the rename; otherwise a crash could leave the target's name on a
    // file whose contents had not reached the disk.
    bool ok = WriteAll(fd, bytes) && (!durable || ::fsync(fd) == 0);
    int savedErrno = errno;
    // close stands first in the expression so that the descriptor is released after a failed write
    // too.
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(tmpl.c_str(), file.c_str()) != 0) {
        savedErrno = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(tmpl.c_str());
        errno = savedErrno;
        if (error) *error = SystemError("Cannot save", file) + ". The previous file is unchanged.";
        return false;
    }
    if (durable) SyncFolder(folder);
    return true;
}

}  // namespace

bool SaveFileAtomically(const std::filesystem::path& file, const std::string& bytes, std::string* error) {
    return ReplaceContents(file, bytes, true, error);
}

// Without the syncs this is quicker and still replaces the file in one step, but a power loss may
// undo or damage the save.
bool SaveScratchFile(const std::filesystem::path& file, const std::string& bytes, std::string* error) {
    return ReplaceContents(file, bytes, false, error);
}

namespace {

std::filesystem::path Staged(const std::filesystem::path& file) { return file.string() + ".new"; }

}  // namespace

bool SaveFileGroupAtomically(const std::filesystem::path& journal,
                             const std::vector<std::pair<std::filesystem::path, std::string>>& files,
                             std::string* error) {
    // A group an earlier save left half done is completed first: its journal
    // would otherwise rename this save's staged files later.
    if (!FinishFileGroup(journal, error)) return false;
    std::string names;
    // Runs only before the journal is in place, while the targets are still untouched. Staged
    // files that were not written yet are simply not found.
    auto fail = [&] {
        std::error_code ec;
        for (const auto& entry : files) std::filesystem::remove(Staged(entry.first), ec);
        return false;
    };
    for (const auto& [file, bytes] : files) {
        if (!SaveFileAtomically(Staged(file), bytes, error)) return fail();
        // A newline ends each entry in the journal, so a path must not contain one.
        names += file.string() + "\n";
    }
    // The group is decided here: before the journal exists a failure drops the new contents, and
    // afterwards the renames are only carried forward.
    if (!SaveFileAtomically(journal, names, error)) return fail();
    return FinishFileGroup(journal, error);
}

bool FinishFileGroup(const std::filesystem::path& journal, std::string* error) {
    auto names = ReadWholeFile(journal);
    if (!names) return true;
    bool complete = true;
    size_t at = 0;
    // For "a\nb\n" the first pass takes "a" from 0 to 1, the second "b" from 2 to 3, and the
    // search from 4 finds nothing.
    for (size_t end; (end = names->find('\n', at)) != std::string::npos; at = end + 1) {
        const std::filesystem::path file = names->substr(at, end - at);
        std::error_code ec;
        // A missing staged file means an earlier run already renamed it, which is what lets this
        // be repeated after an interruption.
        if (!std::filesystem::exists(Staged(file), ec)) continue;
        // Only the first failure is reported, but the remaining files are still tried.
        if (::rename(Staged(file).c_str(), file.c_str()) != 0 && complete) {
            complete = false;
            if (error)
                *error = SystemError("Cannot replace", file) + ". The new contents wait beside it as " +
                         Staged(file).filename().string() +
                         "; free the name (or make the folder writable) and open the files again.";
        }
    }
    // The renames are synced before the journal is removed, so that a crash in between leaves the
    // list to finish from.
    SyncFolder(journal.parent_path());
    // The journal stays, so the next call tries the remaining files again.
    if (!complete) return false;
    std::error_code ec;
    std::filesystem::remove(journal, ec);
    SyncFolder(journal.parent_path());
    return true;
}

FileLock::FileLock(const std::filesystem::path& lockFile) {
    for (;;) {
        int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // flock needs no write access, so a lock file this user may only read still serves.
        if (fd < 0 && errno == EACCES) fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error_ = SystemError("Cannot open the lock file", lockFile);
            return;
        }
        int rc;
        do {
            rc = ::flock(fd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            error_ = SystemError("Cannot lock", lockFile);
            ::close(fd);
            return;
        }
        // The lock belongs to the opened file, not to its name. If the name now leads to another
        // file, or to none, others would lock that one instead, so device and inode must match or
        // the loop starts over.
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::stat(lockFile.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            fd_ = fd;
            return;
        }
        ::close(fd);  // replaced while we waited: lock the new file
    }
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

bool UpdateFileLocked(const std::filesystem::path& file, const std::filesystem::path& lockFile,
                      std::string* error,
                      const std::function<std::optional<std::string>(const std::string&)>& change) {
    FileLock lock(lockFile);
    if (!lock.Held()) {
        if (error) *error = lock.Error() + ". Check that the settings folder is writable.";
        return false;
    }
    // The file is read only once the lock is held, so the change builds on the last locked save.
    const std::optional<std::string> text = ReadWholeFile(file);
    // A missing file reaches the callback as an empty string, and returning no value leaves the
    // file alone. An empty result for a missing file still creates it, because text has no value
    // to compare with.
    auto updated = change(text.value_or(std::string()));
    // The same bytes again would cost a synced save and nothing else: programs
    // set many settings to what they already are as they start.
    if (!updated || (text && *updated == *text)) return true;
    return SaveFileAtomically(file, *updated, error);
}

}  // namespace os
