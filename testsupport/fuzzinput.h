#pragma once
// Helpers of the fuzz targets: the input written to a file of this process,
// for the readers that open files by name (and find companion files beside
// them), and a check that stops the run when it fails. Targets whose parser
// takes bytes give it the input in memory instead.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace fuzzinput {

namespace detail {

// Removes its folder when the process that made it exits normally; a forked
// child that exits leaves its parent's folder alone.
class OwnFolder {
public:
    explicit OwnFolder(std::filesystem::path path) : path_(std::move(path)), owner_(getpid()) {}
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;
    ~OwnFolder() {
        if (getpid() != owner_)
            return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    pid_t owner_;
};

}  // namespace detail

// A folder of this process in the memory file system (/dev/shm) where there
// is one, so that no input reaches a disk; else under the temporary folder.
// It goes when the process exits normally.
inline const std::filesystem::path& Folder() {
    static const detail::OwnFolder folder([] {
        std::error_code ec;
        const std::filesystem::path memory = "/dev/shm";
        const auto base = std::filesystem::is_directory(memory, ec) && access(memory.c_str(), W_OK) == 0
                              ? memory
                              : std::filesystem::temp_directory_path();
        auto f = base / ("orbelle-fuzz-" + std::to_string(getpid()));
        // Whatever is there was left by an ended process of the same number.
        std::filesystem::remove_all(f, ec);
        std::filesystem::create_directories(f);
        return f;
    }());
    return folder.path();
}

// Writes the input to name in Folder() and returns the path. Plain system
// calls: a file stream's set-up costs more than writing a short input.
inline std::string Write(const char* name, const uint8_t* data, size_t size) {
    const std::string path = (Folder() / name).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return path;
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return path;
}

}  // namespace fuzzinput

// A property the target holds for every input; its failure is a finding.
#define FUZZ_CHECK(condition)                                                              \
    do {                                                                                   \
        if (!(condition)) {                                                                \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                  \
        }                                                                                  \
    } while (0)
