/*
 * Gives each process its own scratch folder and makes short temporary file names. The first
 * ScratchFolder call clears folders of ended processes, then makes one named by process id, which
 * a static object removes at normal exit. MakeTempFileName works apart from that, in any folder
 * the caller names.
 */
#include "platform/os/tempfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include <signal.h>

#include <fcntl.h>
#include <unistd.h>

#include "platform/os/paths.h"

namespace os {

namespace {

// Only three characters of the prefix and the low 16 bits of the number count: "abcd" and 0x1A end
// in "abc001A.TMP".
std::string NameFor(const std::filesystem::path& folder, std::string_view prefix, unsigned number) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04X", number & 0xFFFFu);
    return FolderText(folder) + std::string(prefix.substr(0, 3)) + digits + ".TMP";
}

constexpr std::string_view kScratchPrefix = "orbelle-scratch-";

// Removes its folder when the process that made it ends normally; a forked
// child that ends leaves its parent's folder alone.
class OwnScratch {
public:
    explicit OwnScratch(std::filesystem::path path) : path_(std::move(path)), owner_(getpid()) {}
    OwnScratch(const OwnScratch&) = delete;
    OwnScratch& operator=(const OwnScratch&) = delete;
    ~OwnScratch() {
        // The error code keeps remove_all from throwing out of the destructor.
        std::error_code ec;
        if (getpid() == owner_) std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    pid_t owner_;
};

// The scratch folders in `base` whose process no longer runs.
void RemoveEndedScratch(const std::filesystem::path& base) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(kScratchPrefix)) continue;
        char* last = nullptr;
        const long pid = std::strtol(name.c_str() + kScratchPrefix.size(), &last, 10);
        // The rest of the name must be a positive number and nothing else. For kill, zero and
        // negative numbers mean process groups.
        if (pid <= 0 || *last != '\0') continue;
        // Kept apart from `ec`, so a folder that cannot be removed does not end the loop.
        std::error_code removed;
        // Signal 0 only probes. A process of another user fails with EPERM but still runs, so
        // ESRCH alone counts as ended.
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) std::filesystem::remove_all(it->path(), removed);
    }
}

}  // namespace

const std::filesystem::path& ScratchFolder() {
    static const OwnScratch folder([] {
        const std::filesystem::path base = TempFolder();
        RemoveEndedScratch(base);
        std::filesystem::path made = base / (std::string(kScratchPrefix) + std::to_string(getpid()));
        std::error_code ec;
        // Whatever is there was left by an ended process of the same number.
        std::filesystem::remove_all(made, ec);
        std::filesystem::create_directories(made, ec);
        return made;
    }());
    return folder.path();
}

std::optional<std::string> MakeTempFileName(const std::filesystem::path& folder,
                                            std::string_view prefix, unsigned unique) {
    // A number given by the caller only forms a name: no file is made, and one may already exist
    // there.
    if (unique != 0) {
        if (::access(folder.c_str(), W_OK) != 0) return std::nullopt;
        return NameFor(folder, prefix, unique);
    }
    static std::minstd_rand next(std::random_device{}());
    unsigned start = static_cast<unsigned>(next()) & 0xFFFFu;
    for (unsigned i = 0; i < 0x10000u; ++i) {
        unsigned n = (start + i) & 0xFFFFu;
        // Zero is skipped because as `unique` it asks for a free number.
        if (n == 0) continue;
        std::string name = NameFor(folder, prefix, n);
        // O_EXCL makes the check and the creation one step, so two processes cannot get the same
        // name. The empty file stays to hold it.
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        // Only a taken name is worth another try; a missing folder, for instance, would fail for
        // every number.
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace os
