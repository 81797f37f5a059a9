#include "platform/os/stagedfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace os {

namespace {

constexpr char kPartMark[] = ".part-";
constexpr size_t kRandomLength = 6;  // mkostemp's XXXXXX

// The file a symbolic link leads to, so that the link stays a link and the
// file it names gets the new content; the name itself otherwise.
std::string Resolved(const std::string& destination) {
    struct stat st {};
    if (::lstat(destination.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return destination;
    char target[PATH_MAX];
    return ::realpath(destination.c_str(), target) ? std::string(target) : destination;
}

// Temporary files of this destination whose writer died hold no lock:
// removed, so that a killed run leaves nothing behind for long.
void RemoveStale(const std::string& folder, const std::string& prefix) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name(e->d_name);
        if (name.size() != prefix.size() + kRandomLength || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string path = folder + "/" + e->d_name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::string FolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

}  // namespace

StagedFile::StagedFile(std::string destination) : destination_(Resolved(destination)) {
    const std::filesystem::path dest(destination_);
    // The temporary name must fit where the destination's name fits.
    constexpr size_t kNameMax = 255, kDecoration = 1 + sizeof kPartMark - 1 + kRandomLength;
    std::string base = dest.filename().string();
    if (base.size() > kNameMax - kDecoration)
        base.resize(kNameMax - kDecoration);
    const std::string folder = FolderOf(destination_);
    const std::string prefix = "." + base + kPartMark;
    RemoveStale(folder, prefix);
    std::string pattern = folder + "/" + prefix + "XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        error_ = std::strerror(errno);
        return;
    }
    // Held while the file is ours: the lock tells a later writer that this
    // file is no leftover of a killed run.
    ::flock(fd, LOCK_EX | LOCK_NB);
    // A replaced file keeps its permissions; a new one is an ordinary file,
    // not mkstemp's 0600.
    struct stat st {};
    ::fchmod(fd, ::stat(destination_.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    fd_ = fd;
    temp_ = pattern;
}

std::FILE* StagedFile::OpenStream() {
    if (fd_ < 0) {
        errno = EBADF;
        return nullptr;
    }
    const int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return nullptr;
    std::FILE* file = ::fdopen(copy, "r+b");
    if (!file)
        ::close(copy);
    return file;
}

StagedFile::~StagedFile() {
    // Removed before the lock goes, so no other writer takes it for stale
    // while it is still named.
    if (!committed_ && !temp_.empty())
        ::unlink(temp_.c_str());
    if (fd_ >= 0)
        ::close(fd_);
}

bool StagedFile::Commit() { return commit(true); }

bool StagedFile::CommitWithoutSyncLosableOnPowerCut() { return commit(false); }

bool StagedFile::commit(bool sync) {
    if (fd_ < 0 || committed_)
        return false;
    if (sync && ::fsync(fd_) != 0) {
        error_ = std::strerror(errno);
        return false;
    }
    if (!rename())
        return false;
    if (sync)
        SyncFolder(FolderOf(destination_));
    return true;
}

bool StagedFile::rename() {
    if (::rename(temp_.c_str(), destination_.c_str()) != 0) {
        error_ = std::strerror(errno);
        return false;
    }
    committed_ = true;
    ::close(fd_);
    fd_ = -1;
    return true;
}

StagedFile* StagedFile::CommitTogether(const std::vector<StagedFile*>& files) {
    for (StagedFile* f : files)
        if (f->fd_ < 0 || f->committed_)
            return f;
    // Every file's write-back starts before the first wait, so the first
    // flush's journal commit carries them all and the others find it done.
    for (StagedFile* f : files)
        ::sync_file_range(f->fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    for (StagedFile* f : files)
        if (::fsync(f->fd_) != 0) {
            f->error_ = std::strerror(errno);
            return f;
        }
    std::vector<std::string> folders;
    for (StagedFile* f : files) {
        if (!f->rename())
            return f;
        std::string folder = FolderOf(f->destination_);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
    }
    for (const std::string& folder : folders)
        SyncFolder(folder);
    return nullptr;
}

}  // namespace os
