/*
 * Tests, edits and creates paths on a POSIX system while accepting both slash and backslash as
 * separators. The edits split a path into parts, build the new text in a separate string and copy
 * it back into the caller's buffer. Folder creation walks the path from left to right and reports
 * the reason for a failure through errno.
 */
#include "indep/strutil/viafile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "indep/except/pointer.h"
#include "indep/strutil/pathparts.h"
#include "indep/strutil/strutil.h"

namespace {

// The longest path accepted for folder creation is one less, 259 characters.
constexpr std::size_t kMaxPath = 260;

bool isPathSeparator(char c) { return c == '\\' || c == '/'; }

bool isFolder(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool boFileAccess(const char* path, int mode) {
    vAssert(boIsValidString(path));
    int flags;
    switch (mode) {
    // Mode 0 asks only for existence, so a file that may not be read still passes.
    case 0: return ::access(path, F_OK) == 0;
    case 1:
    case 4: flags = O_RDONLY; break;
    case 2: flags = O_WRONLY; break;
    case 6: flags = O_RDWR; break;
    default: vThrowAssert(__FILE__, __LINE__);
    }
    // Without O_CREAT a missing file makes the open fail instead of appearing on disk.
    int fd = ::open(path, flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

void vChangeExtension(char* path, int pathSize, const char* extension, const char* source) {
    VXCheckPtr(path);
    VXCheckPtr(extension);
    VPathParts parts = vSplitPath(source ? source : path);
    // The extension is appended as given, so it must bring its own dot: "/data/site.dbf" with
    // ".ndx" gives "/data/site.ndx".
    std::string result = parts.drive + parts.directory + parts.name + extension;
    vAssert(pathSize > 0 && result.size() < static_cast<std::size_t>(pathSize));
    std::memcpy(path, result.c_str(), result.size() + 1);
}

void vStripFileName(char* path) {
    VPathParts parts = vSplitPath(VXCheckPtr(path));
    std::string folder = parts.drive + parts.directory;
    std::memcpy(path, folder.c_str(), folder.size() + 1);
}

bool boSamePath(const char* a, const char* b) {
    if (!a || !b)
        return !a && !b;
    // The plain comparison comes first; only texts that differ in it are split and joined.
    if (iStrCmpI(a, b) == 0)
        return true;
    return iStrCmpI(strJoinPath(vSplitPath(a)).c_str(), strJoinPath(vSplitPath(b)).c_str()) == 0;
}

bool boCreateDirectoryPath(const char* path) {
    VXCheckPtr(path);
    const std::string whole(path);
    if (whole.empty()) {
        errno = EINVAL;
        return false;
    }
    if (whole.size() >= kMaxPath) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::size_t at = 0;
    if (whole.size() >= 2 && isPathSeparator(whole[0]) && isPathSeparator(whole[1])) {
        // A server and share prefix: both components, each ended by a separator.
        std::size_t server = whole.find_first_of("\\/", 2);
        std::size_t share = server == std::string::npos ? std::string::npos : whole.find_first_of("\\/", server + 1);
        // For "//server/share/a" the separators are found at 8 and 14, so creation starts at 15.
        // "//server/share" without a closing separator is refused.
        if (share == std::string::npos || server == 2 || share == server + 1) {
            errno = EINVAL;
            return false;
        }
        at = share + 1;
    } else if (isPathSeparator(whole[0])) {
        at = 1;
    } else if (whole.size() >= 3 && whole[1] == ':' && isPathSeparator(whole[2])) {
        at = 3;
    }
    // Makes one more level per pass: "/a/b/c" tries "/a/", "/a/b/" and then the whole path.
    // Existing levels are expected, so EEXIST does not stop the walk.
    while (at < whole.size()) {
        std::size_t end = whole.find_first_of("\\/", at);
        std::string prefix = end == std::string::npos ? whole : whole.substr(0, end + 1);
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    if (isFolder(whole))
        return true;
    // The walk also tolerated EEXIST from a plain file, so that case is told apart here.
    errno = ::access(path, F_OK) == 0 ? EEXIST : errno;
    return false;
}
