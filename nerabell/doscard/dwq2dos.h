#pragma once
// The image of a DOS card on the PC: the card's 256-byte blocks through a
// block device, up to 500 of them cached with write-back, the geometry of
// its file system, and byte-addressed reads and writes across blocks.
//
// Cache priorities: 0 pinned at the front (FAT blocks), 1 recently used
// (moved to the front of the unpinned slots: directories), 2 plain (stays
// where it was put: file data). A new block when all slots are full takes
// the last slot, whose block is written back first.
//
// Write-back keeps every file that was on the card whole at any moment it
// stops (a kill, a pulled cable): first the blocks no entry on the card
// reaches yet (new data and new folder clusters), then the FAT copies with
// the clusters the card gains, then the directories, then the FAT copies
// with the clusters it loses; the first failed block stops it. Before the
// end of an operation only blocks of the first kind leave the cache.
//
// Errors go to the owner's report function; the first one sets the error
// state, which lasts until ClearError (a format) or a new image.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nerabell/doscard/blockdevice.h"
#include "nerabell/doscard/geometry.h"

namespace doscard {

inline constexpr size_t kCacheSlots = 500;
// Beyond any card: a block from here on is refused.
inline constexpr uint32_t kMaxBlocks = 1u << 18;
inline constexpr int32_t kNotFormatted = 2010;

struct CacheBlock {
    uint8_t data[kBlockSize + 1] = {};
    uint32_t block = 0;
    bool dirty = false;
    uint16_t priority = 2;
};

class DWQ2DOS {
public:
    using ReportFn = std::function<void(const char* text, int32_t code)>;

    DWQ2DOS(BlockDevice& device, ReportFn report);
    ~DWQ2DOS();  // writes every dirty block back
    DWQ2DOS(const DWQ2DOS&) = delete;
    DWQ2DOS& operator=(const DWQ2DOS&) = delete;

    // Reads the card's status and sets the geometry; whether the card
    // carries the file system.
    bool Init();
    bool GetCardInfo(CardStatus* status);
    void ReportError(const char* text, int32_t code);
    void ReportCardError(int32_t code) { ReportError(nullptr, code); }

    // The cached block, loaded unless `noLoad`; null on failure.
    CacheBlock* GetBlock(uint32_t block, bool noLoad, uint16_t priority);
    bool Read(uint32_t address, uint8_t* destination, uint32_t count, uint16_t priority);
    bool Write(uint32_t address, const uint8_t* source, uint32_t count, uint16_t priority);
    bool WriteBlock(uint32_t block, const uint8_t* data, uint16_t priority);
    bool FlushBlock(size_t slot);
    // Writes back what is dirty (in the order above); true when there was
    // something to write.
    bool FlushOne();
    // Writes back every dirty block in the order above and commits them on
    // the device; false at the first that failed.
    bool FlushAll();
    // Whether the card's own FAT, as last read or written, has `cluster`
    // free: a cluster freed by the operation under way is not, so its old
    // file stays whole on the card until the directory no longer names it.
    bool FreeOnCard(uint32_t cluster) const;
    bool ReleaseCache();

    // The card's geometry row; on a card that carries a second copy of the
    // allocation table after the first, the data clusters are fewer by its
    // blocks.
    const CardGeometry& Geometry() const { return geometry_; }
    // 1, or 2 on a card whose second FAT copy stands where the root would.
    int FatCopies() const { return fatCopies_; }
    uint32_t RootBlock() const { return 1u + static_cast<uint32_t>(fatCopies_) * geometry_.fatBlocks; }
    uint32_t FirstDataBlock() const { return RootBlock() + geometry_.rootBlocks; }
    // Back to the card's own layout (one FAT copy), as a format writes it.
    void UseCardLayout();
    bool HasGeometry() const { return hasGeometry_; }
    bool IsDos() const { return dos_; }
    bool ErrorState() const { return error_; }
    void ClearError() { error_ = false; }
    BlockDevice& Device() { return device_; }
    size_t CachedBlocks() const;
    size_t PinnedCount() const { return pinned_; }
    // The slot of a cached block, or -1.
    int SlotOf(uint32_t block) const;

private:
    bool IsFatBlock(uint32_t block) const { return hasGeometry_ && block >= 1 && block < RootBlock(); }
    // A block of a cluster nothing on the card reaches: written at any time.
    bool Unreached(uint32_t block) const;
    // Writes one block to the device, noting what the card's FAT now holds.
    bool Put(uint32_t block, const uint8_t* data);
    void NoteCard(uint32_t block, const uint8_t* data);
    // The FAT copies: with `gainsOnly` the entries that become used, else all.
    bool WriteFat(bool gainsOnly);
    bool WriteBack();
    bool WriteBackInOrder();
    // The slot to free for a new block, its block written back first.
    int Evict();

    BlockDevice& device_;
    ReportFn report_;
    std::array<std::unique_ptr<CacheBlock>, kCacheSlots> slots_{};
    CardGeometry geometry_{};
    bool hasGeometry_ = false;
    bool error_ = false;
    bool dos_ = false;
    int fatCopies_ = 1;
    size_t pinned_ = 0;
    size_t used_ = 0;  // the filled slots, always the first ones
    // By block number: the cached block, or null. Grown to the highest
    // block asked for, which a card of the largest size keeps under kMaxBlocks.
    std::vector<CacheBlock*> index_;
    // The FAT blocks (both copies' room) as the card holds them, and which
    // of them are known.
    std::vector<uint8_t> fatCard_;
    std::vector<bool> fatKnown_;
    bool writingBack_ = false;
};

// The file allocation table: entries of 12 or 16 bits in blocks 1 to F.
class FAT {
public:
    explicit FAT(DWQ2DOS& image) : image_(image) {}
    uint16_t Get(uint32_t cluster);
    void Set(uint32_t cluster, uint16_t value);
    bool Is12Bit() const { return image_.Geometry().fatBits == 12; }
    bool EndOfChain(uint16_t value) const {
        return Is12Bit() ? ((value | 0x0F) & 0xFFF) == 0xFFF : (value | 0x0F) == 0xFFFF;
    }
    uint16_t EndValue() const { return Is12Bit() ? 0xFFF : 0xFFFF; }

private:
    void Store(uint32_t at, const uint8_t* bytes, uint32_t count);
    DWQ2DOS& image_;
};

}  // namespace doscard
