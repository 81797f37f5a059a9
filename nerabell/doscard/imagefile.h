#pragma once
// A card image in a plain file: block n at byte n x 256. Used to check the
// file system against other FAT tools and by the simulated reader.
//
// The blocks are kept in memory and the file is replaced whole on Commit
// (written beside it, synced, renamed over it), so a program that dies in
// the middle of an operation leaves the image as it was before. Its pages of
// zeros are left as holes, so that an emptier card costs less to sync.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "nerabell/doscard/blockdevice.h"

namespace doscard {

class ImageFile final : public BlockDevice {
public:
    // Opens an existing image for reading and writing; null when it cannot
    // be read or its size is not a whole number of K (up to kMaxImageK).
    static std::unique_ptr<ImageFile> Open(const std::string& path);
    // Makes (or empties) an image of `sizeK` zero bytes.
    static std::unique_ptr<ImageFile> Create(const std::string& path, int32_t sizeK);
    ~ImageFile() override;  // commits what is left

    int32_t Status(CardStatus* status) override;
    int32_t ReadBlock(uint32_t block, uint8_t* data) override;
    int32_t WriteBlock(uint32_t block, const uint8_t* data) override;
    int32_t Clear() override;
    int32_t SetWriteProtect(bool on) override;
    int32_t Commit() override;

    int32_t SizeK() const { return static_cast<int32_t>(bytes_.size() / 1024); }
    static constexpr int32_t kMaxImageK = 64 * 1024;

    // Bytes left unset when made without a value: an opened image reads its
    // file over them at once.
    template <class T>
    struct UnsetAllocator : std::allocator<T> {
        template <class U>
        struct rebind {
            using other = UnsetAllocator<U>;
        };
        template <class U, class... Args>
        void construct(U* p, Args&&... args) {
            if constexpr (sizeof...(Args) == 0)
                ::new (static_cast<void*>(p)) U;
            else
                ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };
    using Bytes = std::vector<uint8_t, UnsetAllocator<uint8_t>>;

private:
    ImageFile(std::string path, Bytes bytes) : path_(std::move(path)), bytes_(std::move(bytes)) {}
    std::string path_;
    Bytes bytes_;
    bool dirty_ = false;
    bool protected_ = false;
};

}  // namespace doscard
