/*
 * Moves a file or folder into the user's trash by renaming it, not by copying. MoveToTrash makes
 * the restore record under info first, which reserves a name, and then moves the item to the same
 * name under files. If the move fails the record is removed again, so the two folders stay in
 * step.
 */
#include "nerabell/objects/trash.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/os/hexdigits.h"

namespace nerabell {

namespace {

// Path= of the restore record: every byte but unreserved ones and '/' as %XX.
std::string Escaped(const std::string& path) {
    std::string out;
    // For instance /a b.txt becomes /a%20b.txt. The unsigned char keeps bytes above 127 in the
    // range that isalnum accepts.
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            os::AppendHexByte(out, c);
        }
    }
    return out;
}

}  // namespace

std::filesystem::path TrashFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG rules ask.
    if (data && data[0] == '/')
        return std::filesystem::path(data) / "Trash";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "/") / ".local/share/Trash";
}

bool MoveToTrash(const std::filesystem::path& item, std::string* error) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(item, ec);
    const std::filesystem::path files = TrashFolder() / "files", info = TrashFolder() / "info";
    std::filesystem::create_directories(files, ec);
    std::filesystem::create_directories(info, ec);
    const std::string base = absolute.filename().string();
    // The record is made first and exclusively: it reserves the name.
    for (int n = 1; n < 10000; ++n) {
        // A taken name gets a number: g.txt, then g.txt.2, g.txt.3.
        const std::string name = n == 1 ? base : base + "." + std::to_string(n);
        const std::filesystem::path record = info / (name + ".trashinfo");
        // O_EXCL makes the check and the creation one step, so two deletions at once cannot get
        // the same name.
        const int fd = ::open(record.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        char date[32];
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        ::localtime_r(&now, &local);
        std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
        const std::string text = "[Trash Info]\nPath=" + Escaped(absolute.string()) + "\nDeletionDate=" + date + "\n";
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        // A short write counts as failed. rename cannot cross file systems; it then fails and
        // leaves the item in place.
        if (written && ::rename(absolute.c_str(), (files / name).c_str()) == 0)
            return true;
        // Kept before unlink, which may change errno.
        const int why = errno;
        ::unlink(record.c_str());
        if (error)
            *error = "Cannot move " + absolute.string() + " to the trash: " + std::strerror(why);
        return false;
    }
    if (error)
        *error = "Cannot move " + absolute.string() + " to the trash: the trash folder cannot be written.";
    return false;
}

}  // namespace nerabell
