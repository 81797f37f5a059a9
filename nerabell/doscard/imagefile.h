#pragma once
// A card image in a plain file: block n at byte n x 256. Used to check the
// file system against other FAT tools and by the simulated reader.
//
// Blocks are read and written in place, in the order the file system gives
// them, and Commit syncs them: an operation costs what it changes, not the
// card's size, and a program that dies leaves what a card in a reader would
// keep after a pulled cable. Reads come a run of blocks at a time, and
// writes to consecutive blocks go out as one: the file then always holds a
// first part of the writes in their order, never a later one without an
// earlier one. The file is opened through its name, so an
// image reached by a symbolic link stays that link, and its mode stays.

#include <memory>
#include <string>
#include <vector>

#include "nerabell/doscard/blockdevice.h"

namespace doscard {

class ImageFile final : public BlockDevice {
public:
    // Opens an existing image for reading and writing; null when it cannot
    // be opened or its size is not a whole number of K (up to kMaxImageK).
    static std::unique_ptr<ImageFile> Open(const std::string& path);
    // Makes (or empties) an image of `sizeK` zero bytes, synced.
    static std::unique_ptr<ImageFile> Create(const std::string& path, int32_t sizeK);
    // Closes the file only: what an operation wrote it has already
    // committed, and reported when that failed.
    ~ImageFile() override;
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    int32_t Status(CardStatus* status) override;
    int32_t ReadBlock(uint32_t block, uint8_t* data) override;
    int32_t WriteBlock(uint32_t block, const uint8_t* data) override;
    int32_t Clear() override;
    int32_t SetWriteProtect(bool on) override;
    int32_t Commit() override;

    int32_t SizeK() const { return static_cast<int32_t>(size_ / 1024); }
    static constexpr int32_t kMaxImageK = 64 * 1024;

private:
    ImageFile(int fd, size_t size) : fd_(fd), size_(size) {}
    // Writes the run of consecutive blocks held back; false when it failed.
    bool WriteRun();

    int fd_;
    size_t size_;
    // Blocks read ahead: from block readFirst_, readBlocks_ of them.
    std::vector<uint8_t> read_;
    uint32_t readFirst_ = 0, readBlocks_ = 0;
    // Consecutive blocks written, not yet in the file.
    std::vector<uint8_t> run_;
    uint32_t runFirst_ = 0;
    bool dirty_ = false;
    bool protected_ = false;
};

}  // namespace doscard
