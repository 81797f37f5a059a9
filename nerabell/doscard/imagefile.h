#pragma once
// A card image in a plain file: block n at byte n x 256. Used to check the
// file system against other FAT tools and by the simulated reader.

#include <memory>
#include <string>

#include "nerabell/doscard/blockdevice.h"

namespace doscard {

class ImageFile final : public BlockDevice {
public:
    // Opens an existing image for reading and writing; null when it cannot
    // be opened or its size is not a whole number of K.
    static std::unique_ptr<ImageFile> Open(const std::string& path);
    // Makes (or empties) an image of `sizeK` zero bytes.
    static std::unique_ptr<ImageFile> Create(const std::string& path, int32_t sizeK);
    ~ImageFile() override;

    int32_t Status(CardStatus* status) override;
    int32_t ReadBlock(uint32_t block, uint8_t* data) override;
    int32_t WriteBlock(uint32_t block, const uint8_t* data) override;
    int32_t Clear() override;
    int32_t SetWriteProtect(bool on) override;

    int32_t SizeK() const { return sizeK_; }

private:
    ImageFile(int fd, int32_t sizeK) : fd_(fd), sizeK_(sizeK) {}
    int fd_;
    int32_t sizeK_;
    bool protected_ = false;
};

}  // namespace doscard
