/*
 * Finds pictures by name in a folder and keeps the loaded ones for reuse. VDIBCacheManager answers
 * from its map or loads the file, and falls back to one of two placeholders drawn in memory.
 * VOwnerDrawDataDIBMgr asks it each time its line is drawn and treats a placeholder as no picture.
 */
#include "win/owlext/owndraw/dibmngr.h"

#include <filesystem>

#include "indep/except/pointer.h"

namespace {

// A square with a frame, and for the unusable one a diagonal cross.
std::unique_ptr<owl::TDib> Placeholder(bool cross) {
    constexpr int n = 16;
    std::vector<uint32_t> pixels(n * n, 0xFFFFFF);
    for (int i = 0; i < n; ++i) {
        for (int edge : {0, n - 1}) {
            pixels[static_cast<std::size_t>(edge * n + i)] = 0x808080;
            pixels[static_cast<std::size_t>(i * n + edge)] = 0x808080;
        }
        if (cross) {
            pixels[static_cast<std::size_t>(i * n + i)] = 0xFF0000;
            pixels[static_cast<std::size_t>(i * n + n - 1 - i)] = 0xFF0000;
        }
    }
    return std::make_unique<owl::TDib>(n, n, std::move(pixels));
}

}  // namespace

VDIBCacheManager::VDIBCacheManager(const char* folder)
    : folder_(VXCheckPtr(folder)), unusable_(Placeholder(true)), missing_(Placeholder(false)) {
    // A closing slash lets GetDib simply append: folder "pics" and name "dot" give "pics/dot.bmp".
    if (folder_.empty() || folder_.back() != '/')
        folder_ += '/';
}

bool VDIBCacheManager::GetDib(const std::string& name, const owl::TDib*& out) {
    // A hit does not move the name in order_, so age counts from loading and not from last use.
    if (auto hit = pictures_.find(name); hit != pictures_.end()) {
        out = hit->second.get();
        return true;
    }
    if (order_.size() >= kCapacity) {
        // This destroys the picture, so a pointer handed out earlier for that name ends here.
        // Callers should ask again by name and not keep it.
        pictures_.erase(order_.front());
        order_.pop_front();
    }
    if (name.empty()) {
        out = missing_.get();
        return false;
    }
    const std::string path = folder_ + name + kExtension;
    std::unique_ptr<owl::TDib> picture = owl::TDib::Load(path);
    if (!picture) {
        // Failures are not cached: the file is tried again at the next request. The error code
        // form keeps a failing lookup from throwing.
        std::error_code ec;
        out = std::filesystem::exists(path, ec) ? unusable_.get() : missing_.get();
        return false;
    }
    if (picture->Width() > kLargest || picture->Height() > kLargest) {
        out = unusable_.get();
        return false;
    }
    // Taken before the move below empties picture. order_ and pictures_ must gain and lose names
    // together, or the capacity check would count wrongly.
    out = picture.get();
    order_.push_back(name);
    pictures_[name] = std::move(picture);
    return true;
}

VOwnerDrawDataDIBMgr::VOwnerDrawDataDIBMgr(VDIBCacheManager* cache, const std::string& pictureName,
                                           const std::string& text)
    : VOwnerDrawData(nullptr, text), cache_(cache), name_(pictureName) {}

bool VOwnerDrawDataDIBMgr::GetDib(const owl::TDib*& out) {
    out = nullptr;
    if (!cache_ || name_.empty())
        return false;
    const owl::TDib* picture = nullptr;
    const bool loaded = cache_->GetDib(name_, picture);
    if (loaded && picture && picture->IsOK())
        out = picture;
    return out != nullptr;
}
