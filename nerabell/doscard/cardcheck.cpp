/*
 * Walks the card's folders from the root down and claims each cluster it meets for the file or
 * folder whose chain holds it, stopping at the first damage found. Run compares the table copies
 * first, then Folder and Entry call each other down the tree while Chain does the claiming in
 * owner_. Claims last for the whole run, so two chains that meet are caught wherever they start. A
 * result of none can also mean a failed read, which the image's ErrorState tells apart.
 */
#include "nerabell/doscard/cardcheck.h"

#include <cstring>
#include <vector>

#include "nerabell/doscard/shortname.h"

namespace doscard {

namespace {

constexpr uint32_t kCheckEntrySize = 32;
constexpr uint8_t kCheckAttrFolder = 0x10;
constexpr uint8_t kCheckAttrVolume = 0x08;
constexpr uint8_t kCheckAttrLongName = 0x0F;

class Checker {
public:
    // owner_ has two slots more than there are clusters so that a cluster number indexes it
    // directly: a card of 100 clusters uses slots 2 to 101.
    Checker(DWQ2DOS& image, FAT& fat)
        : image_(image), fat_(fat), owner_(static_cast<size_t>(image.Geometry().clusters) + 2, kFree) {}

    std::optional<std::string> Run() {
        if (auto copies = CompareCopies())
            return copies;
        const auto& g = image_.Geometry();
        std::vector<uint32_t> rootBlocks;
        for (uint32_t b = 0; b < g.rootBlocks; ++b)
            rootBlocks.push_back(image_.RootBlock() + b);
        return Folder(rootBlocks, "", 0);
    }

private:
    static constexpr uint32_t kFree = 0xFFFFFFFF;

    bool Valid(uint32_t c) const { return c >= 2 && c < owner_.size(); }

    // The first copy starts at block 1 and the second right behind it, so with fatBlocks 2, block
    // 1 is compared with 3 and block 2 with 4.
    std::optional<std::string> CompareCopies() {
        if (image_.FatCopies() < 2)
            return std::nullopt;
        const uint32_t f = image_.Geometry().fatBlocks;
        uint8_t a[kBlockSize], b[kBlockSize];
        for (uint32_t i = 1; i <= f; ++i) {
            if (!image_.Read(i * kBlockSize, a, kBlockSize, 2) || !image_.Read((i + f) * kBlockSize, b, kBlockSize, 2))
                return std::nullopt;
            if (std::memcmp(a, b, kBlockSize) != 0)
                return std::string("its two copies of the allocation table differ");
        }
        return std::nullopt;
    }

    // The chain of the file `name` claimed for it; its clusters in order.
    std::optional<std::string> Chain(uint16_t first, const std::string& name, std::vector<uint32_t>* clusters) {
        // The id doubles as the index into names_, so Entry must push the name right before each
        // call.
        const uint32_t id = nextId_++;
        uint32_t c = first;
        for (;;) {
            if (!Valid(c))
                return "the cluster chain of " + name + " leaves the card";
            if (owner_[c] == id)
                return "the cluster chain of " + name + " runs in a loop";
            if (owner_[c] != kFree) {
                const std::string& other = names_[owner_[c]];
                // If the chain of A/B leads to a cluster of A, other is "A" and the name starts
                // with "A/", so the folder lies inside itself.
                if (name.rfind(other + "/", 0) == 0)
                    return "the folder " + other + " contains itself";
                return name + " shares clusters with " + other;
            }
            owner_[c] = id;
            clusters->push_back(c);
            const uint16_t next = fat_.Get(c);
            if (image_.ErrorState())
                return std::nullopt;
            if (fat_.EndOfChain(next))
                break;
            if (next == 0)
                return "the cluster chain of " + name + " runs into free space";
            c = next;
        }
        return std::nullopt;
    }

    std::optional<std::string> Folder(const std::vector<uint32_t>& blocks, const std::string& path, int depth) {
        uint8_t entry[kCheckEntrySize];
        for (uint32_t block : blocks) {
            for (uint32_t at = 0; at < kBlockSize; at += kCheckEntrySize) {
                if (!image_.Read(block * kBlockSize + at, entry, kCheckEntrySize, 1))
                    return std::nullopt;
                if (entry[0] == 0)
                    return std::nullopt;
                // Following "." would reach clusters already claimed and report a sound folder as
                // containing itself.
                if (entry[0] == 0xE5 || entry[0] == '.' || entry[11] == kCheckAttrLongName || (entry[11] & kCheckAttrVolume))
                    continue;
                if (auto damage = Entry(entry, path, depth))
                    return damage;
            }
        }
        return std::nullopt;
    }

    std::optional<std::string> Entry(const uint8_t* entry, const std::string& path, int depth) {
        const std::string name = path + ShownName(EntryCardName(entry));
        const uint16_t first = static_cast<uint16_t>(entry[26] | (entry[27] << 8));
        const uint32_t size = static_cast<uint32_t>(entry[28]) | (static_cast<uint32_t>(entry[29]) << 8) |
                              (static_cast<uint32_t>(entry[30]) << 16) | (static_cast<uint32_t>(entry[31]) << 24);
        const bool folder = entry[11] & kCheckAttrFolder;
        // 0xFFFF: an empty file as this program once wrote it.
        if (first == 0 || first == 0xFFFF) {
            if (size != 0 && !folder)
                return "the file " + name + " has a size but no clusters";
            return std::nullopt;
        }
        names_.push_back(name);
        std::vector<uint32_t> clusters;
        if (auto damage = Chain(first, name, &clusters))
            return damage;
        // After a failed read the chain is only partly collected, and the size test below would
        // blame the file for it.
        if (image_.ErrorState())
            return std::nullopt;
        if (!folder) {
            // A longer chain passes: at 256 bytes a block, 3 clusters hold up to 768 bytes, so a
            // size of 769 is damage and a size of 10 is not.
            if (static_cast<uint64_t>(clusters.size()) * kBlockSize < size)
                return "the cluster chain of " + name + " is shorter than the file";
            return std::nullopt;
        }
        // The root is depth 0. A folder found at depth 31 is refused before its contents are read,
        // which bounds the recursion.
        if (depth + 1 >= kMaxFolderDepth)
            return "its folders are nested deeper than " + std::to_string(kMaxFolderDepth) + " (" + name + ")";
        std::vector<uint32_t> blocks;
        for (uint32_t c : clusters)
            blocks.push_back(image_.FirstDataBlock() + c - 2);
        return Folder(blocks, name + "/", depth + 1);
    }

    DWQ2DOS& image_;
    FAT& fat_;
    std::vector<uint32_t> owner_;
    std::vector<std::string> names_;
    uint32_t nextId_ = 0;
};

}  // namespace

std::optional<std::string> FindDamage(DWQ2DOS& image, FAT& fat) {
    if (!image.HasGeometry())
        return std::nullopt;
    return Checker(image, fat).Run();
}

}  // namespace doscard
