#pragma once
// Small pictures taken by name from a folder of bitmap files, through a
// cache of at most 64 pictures of at most 32 x 32 pixels (the oldest goes
// first). A name without a file gives the "missing" picture, a file that
// cannot be read or is too large the "unusable" one; the cache owns them all.

#include <deque>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/bitmap.h"
#include "win/owlext/owndraw/owndraw.h"

class VDIBCacheManager {
public:
    static constexpr std::size_t kCapacity = 64;
    static constexpr int kLargest = 32;
    static constexpr const char* kExtension = ".bmp";

    // A null folder is an assertion failure.
    explicit VDIBCacheManager(const char* folder);

    // The picture of a name: true when it was loaded (or cached), false with a placeholder.
    bool GetDib(const std::string& name, const owl::TDib*& out);
    const std::string& GetFolder() const { return folder_; }
    const owl::TDib* MissingPicture() const { return missing_.get(); }
    const owl::TDib* UnusablePicture() const { return unusable_.get(); }

private:
    std::string folder_;
    std::unique_ptr<owl::TDib> unusable_;
    std::unique_ptr<owl::TDib> missing_;
    std::deque<std::string> order_;
    std::map<std::string, std::unique_ptr<owl::TDib>> pictures_;
};

// A list line whose picture comes from a cache by name.
class VOwnerDrawDataDIBMgr : public VOwnerDrawData {
public:
    // The cache is shared, not owned.
    VOwnerDrawDataDIBMgr(VDIBCacheManager* cache, const std::string& pictureName, const std::string& text);
    bool GetDib(const owl::TDib*& out) override;

private:
    VDIBCacheManager* cache_;
    std::string name_;
};
