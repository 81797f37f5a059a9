#pragma once
// A received file on its way to the disk: written under a temporary name in
// the receive folder and given its final name only once it is complete, so a
// broken transfer never leaves a partial file under the name the user looks
// for.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zmodem {

class ZmodemFile {
public:
    enum class Mode { Unique, Append, Replace };

    // Starts `name` in `folder`; nullptr when the temporary file cannot be
    // made. Append starts from a copy of the existing file.
    static std::unique_ptr<ZmodemFile> Create(const std::filesystem::path& folder, const std::string& name,
                                              Mode mode);
    ~ZmodemFile();  // removes the temporary file unless committed

    // False when the disk refuses the bytes.
    bool Write(const uint8_t* data, size_t n);
    // Writes out the rest and gives the file its name (in Unique mode the
    // next free one, should the name have been taken meanwhile). False when
    // that fails.
    bool Commit();
    const std::string& Name() const { return name_; }
    std::filesystem::path FinalPath() const { return folder_ / name_; }

private:
    ZmodemFile() = default;
    bool Flush();

    std::filesystem::path folder_;
    std::string name_;
    Mode mode_ = Mode::Unique;
    std::filesystem::path temp_;
    int fd_ = -1;
    std::vector<uint8_t> buffer_;
    size_t threshold_ = 1100;  // the start of a file reaches the disk early
    bool committed_ = false;
};

}  // namespace zmodem
