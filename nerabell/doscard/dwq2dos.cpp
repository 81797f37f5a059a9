/*
 * A write-back block cache over a card's BlockDevice, with 12-bit and 16-bit FAT entries read and
 * changed through it. Read, Write, WriteBlock and the FAT methods go through GetBlock, which
 * loads, ranks and evicts the blocks in slots_, while index_ finds a cached block by its number.
 * Changes stay dirty in memory until WriteBack puts them on the card in a fixed order, guided by
 * fatCard_, a copy of what the card's FAT blocks hold now. Init must have found a geometry before
 * FAT::Get and FAT::Set can work.
 */
#include "nerabell/doscard/dwq2dos.h"

#include <algorithm>
#include <cstring>

#include "nerabell/objects/texts.h"

namespace doscard {

namespace {
constexpr uint32_t kTextNotFormatted = 261;

// Twelve-bit entries lie in pairs of three bytes and share the middle one. From the bytes 34 12 56
// (hex) the even entry is 0x234 and the odd one 0x561.
uint16_t EntryOf(const uint8_t* table, bool twelve, uint32_t cluster) {
    if (!twelve)
        return static_cast<uint16_t>(table[cluster * 2] | (table[cluster * 2 + 1] << 8));
    const uint8_t* b = table + (cluster / 2) * 3;
    return cluster % 2 == 0 ? static_cast<uint16_t>(b[0] | ((b[1] & 0x0F) << 8))
                            : static_cast<uint16_t>((b[1] >> 4) | (b[2] << 4));
}

// The half of the shared byte that belongs to the other entry is kept. With 12 bits the top four
// bits of the value are dropped: 0xFFFF is stored as 0xFFF.
void SetEntryOf(uint8_t* table, bool twelve, uint32_t cluster, uint16_t value) {
    if (!twelve) {
        table[cluster * 2] = static_cast<uint8_t>(value);
        table[cluster * 2 + 1] = static_cast<uint8_t>(value >> 8);
        return;
    }
    uint8_t* b = table + (cluster / 2) * 3;
    if (cluster % 2 == 0) {
        b[0] = static_cast<uint8_t>(value & 0xFF);
        b[1] = static_cast<uint8_t>((b[1] & 0xF0) | ((value >> 8) & 0x0F));
    } else {
        b[1] = static_cast<uint8_t>((b[1] & 0x0F) | ((value & 0x0F) << 4));
        b[2] = static_cast<uint8_t>((value >> 4) & 0xFF);
    }
}

// Only whole pairs count with 12 bits, so EntryOf stays inside the table: 1024 bytes give 341
// pairs, 682 entries, with one byte left over.
uint32_t EntriesIn(uint32_t bytes, bool twelve) { return twelve ? bytes / 3 * 2 : bytes / 2; }
}  // namespace

DWQ2DOS::DWQ2DOS(BlockDevice& device, ReportFn report) : device_(device), report_(std::move(report)) {}

// The flush still needs the device, so the device must outlive this object. DOSCardManager
// declares device_ before image_, and members are destroyed in reverse order.
DWQ2DOS::~DWQ2DOS() { ReleaseCache(); }

void DWQ2DOS::ReportError(const char* text, int32_t code) {
    if (code != 0)
        error_ = true;
    if (report_)
        report_(text, code);
}

bool DWQ2DOS::GetCardInfo(CardStatus* status) {
    const int32_t result = device_.Status(status);
    if (result != 0) {
        ReportCardError(result);
        return false;
    }
    return true;
}

bool DWQ2DOS::Init() {
    CardStatus status;
    if (!GetCardInfo(&status))
        return false;
    const auto geometry = GeometryForSize(status.sizeK);
    const std::string notFormatted = nerabell::LoadText(kTextNotFormatted);
    if (!geometry || !status.fileFormat) {
        hasGeometry_ = false;
        dos_ = false;
        ReportError(notFormatted.c_str(), kNotFormatted);
        return false;
    }
    geometry_ = *geometry;
    // Set before the first read, because NoteCard ignores blocks while there is no geometry.
    hasGeometry_ = true;
    fatCopies_ = 1;
    uint8_t descriptor = 0;
    if (!Read(kBlockSize, &descriptor, 1, 2))
        return false;
    dos_ = descriptor == geometry_.descriptor;
    if (!dos_) {
        ReportError(notFormatted.c_str(), kNotFormatted);
        return false;
    }
    // A card formatted elsewhere may keep a second FAT copy right after the
    // first: what would be the root then begins as a FAT does (a media byte
    // and the reserved entry), which no directory entry does.
    uint8_t second[4] = {};
    if (!Read(static_cast<uint32_t>(geometry_.fatBlocks + 1) * kBlockSize, second, 4, 2))
        return false;
    const bool mediaByte = second[0] == geometry_.descriptor || second[0] >= 0xF0;
    // In a 12-bit table the first three bytes are entries 0 and 1 and the fourth belongs to entry
    // 2, so it is tested for 16 bits only.
    if (mediaByte && second[1] == 0xFF && second[2] == 0xFF && (geometry_.fatBits == 12 || second[3] == 0xFF)) {
        fatCopies_ = 2;
        // The second copy pushes the data area back by fatBlocks blocks. A cluster is one block,
        // so as many clusters are lost. geometry_ was copied afresh above, so a repeated Init does
        // not subtract twice.
        geometry_.clusters = static_cast<uint16_t>(geometry_.clusters - geometry_.fatBlocks);
    }
    return true;
}

void DWQ2DOS::UseCardLayout() {
    if (const auto row = GeometryForSize(geometry_.sizeK))
        geometry_ = *row;
    fatCopies_ = 1;
}

int DWQ2DOS::SlotOf(uint32_t block) const {
    for (size_t i = 0; i < kCacheSlots && slots_[i]; ++i)
        if (slots_[i]->block == block)
            return static_cast<int>(i);
    return -1;
}

size_t DWQ2DOS::CachedBlocks() const { return used_; }

// Slots stand in eviction order: pinned blocks (priority 0) before pinned_, then the others, with
// a block of priority 1 moved to the front of them on use. With noLoad a block not yet cached
// starts as zeros, so the caller must fill all of it. The pointer is good only until a later call
// evicts the block.
CacheBlock* DWQ2DOS::GetBlock(uint32_t block, bool noLoad, uint16_t priority) {
    if (block >= kMaxBlocks) {
        ReportCardError(2000);
        return nullptr;
    }
    if (block >= index_.size())
        index_.resize(block + 1, nullptr);
    const bool found = index_[block] != nullptr;
    if (found) {
        // A pinned block and a plain one stay in their slots: no need to
        // know which.
        CacheBlock* cached = index_[block];
        // The smaller number wins, so a request with priority 2 does not unpin or demote a block.
        const uint16_t kept = std::min(cached->priority, priority);
        if (kept >= 2 || (kept == 0 && cached->priority == 0)) {
            cached->priority = kept;
            return cached;
        }
        // Already the most recent: a directory is read entry by entry, eight
        // to a block, and a move would search and shift the slots each time.
        if (kept == 1 && cached->priority == 1 && pinned_ < kCacheSlots && slots_[pinned_].get() == cached)
            return cached;
    }
    size_t i = found ? 0 : used_;
    while (found && slots_[i]->block != block)
        ++i;
    std::unique_ptr<CacheBlock> fresh;
    if (!found) {
        // Read before anything is evicted: a block the card refuses costs
        // the cache nothing.
        uint8_t loaded[kBlockSize + 1] = {};
        if (!noLoad) {
            const int32_t result = device_.ReadBlock(block, loaded);
            if (result != 0) {
                ReportCardError(result);
                return nullptr;
            }
            NoteCard(block, loaded);
        }
        if (i == kCacheSlots) {
            if (pinned_ >= kCacheSlots) {
                ReportCardError(2000);
                return nullptr;
            }
            // A block whose change could not be written back is kept, not lost.
            const int victim = Evict();
            if (victim < 0)
                return nullptr;
            // The evicted block serves the new one: a file written cluster
            // by cluster evicts a block each time.
            fresh = std::move(slots_[static_cast<size_t>(victim)]);
            // Closes the gap, since searches stop at the first empty slot. The last slot is then
            // free for the new block and used_ stays as it is.
            for (size_t k = static_cast<size_t>(victim); k + 1 < kCacheSlots; ++k)
                slots_[k] = std::move(slots_[k + 1]);
            // Must happen before the object gets its new number, or a lookup of the old block
            // would find the new one's data.
            index_[fresh->block] = nullptr;
            i = kCacheSlots - 1;
        } else {
            fresh = std::make_unique<CacheBlock>();
            ++used_;
        }
        index_[block] = fresh.get();
        std::memcpy(fresh->data, loaded, sizeof loaded);
        fresh->block = block;
        fresh->dirty = false;
        fresh->priority = priority;
    }
    CacheBlock* cached = found ? slots_[i].get() : fresh.get();
    cached->priority = std::min(cached->priority, priority);
    priority = cached->priority;
    if (found && i < pinned_)
        return cached;
    std::unique_ptr<CacheBlock> holder = found ? std::move(slots_[i]) : std::move(fresh);
    // A new block of priority 2 stays behind all others, where Evict looks first, so data read in
    // passing does not push out the rest.
    if (priority >= 2) {
        slots_[i] = std::move(holder);
        return cached;
    }
    // With pinned_ 2 and i 5, slots 2 to 4 move to 3 to 5 and the block takes slot 2.
    for (size_t k = i; k > pinned_; --k)
        slots_[k] = std::move(slots_[k - 1]);
    slots_[pinned_] = std::move(holder);
    // The block stands just behind the pinned ones, so moving the border takes it in. Only
    // ReleaseCache lowers pinned_ again.
    if (priority == 0)
        ++pinned_;
    return cached;
}

bool DWQ2DOS::Read(uint32_t address, uint8_t* destination, uint32_t count, uint16_t priority) {
    while (count > 0) {
        const uint32_t offset = address % kBlockSize;
        const uint32_t part = std::min<uint32_t>(count, kBlockSize - offset);
        CacheBlock* block = GetBlock(address / kBlockSize, false, priority);
        if (!block)
            return false;
        std::memcpy(destination, block->data + offset, part);
        address += part;
        destination += part;
        count -= part;
    }
    return true;
}

bool DWQ2DOS::Write(uint32_t address, const uint8_t* source, uint32_t count, uint16_t priority) {
    while (count > 0) {
        const uint32_t offset = address % kBlockSize;
        const uint32_t part = std::min<uint32_t>(count, kBlockSize - offset);
        // A part that fills the whole block needs no load. A smaller one does, or the rest of the
        // block would go back as zeros.
        CacheBlock* block = GetBlock(address / kBlockSize, part == kBlockSize, priority);
        if (!block)
            return false;
        std::memcpy(block->data + offset, source, part);
        block->dirty = true;
        address += part;
        source += part;
        count -= part;
    }
    return true;
}

bool DWQ2DOS::WriteBlock(uint32_t block, const uint8_t* data, uint16_t priority) {
    CacheBlock* cached = GetBlock(block, true, priority);
    if (!cached)
        return false;
    // The data may be the cached block's own buffer, changed in place; memcpy must not be given
    // overlapping ranges.
    if (data != cached->data)
        std::memcpy(cached->data, data, kBlockSize);
    cached->dirty = true;
    return true;
}

// Each block write to the device passes here, so that fatCard_ keeps matching the card. The order
// of writing is decided from it.
bool DWQ2DOS::Put(uint32_t block, const uint8_t* data) {
    const int32_t result = device_.WriteBlock(block, data);
    if (result != 0) {
        ReportCardError(result);
        return false;
    }
    NoteCard(block, data);
    return true;
}

void DWQ2DOS::NoteCard(uint32_t block, const uint8_t* data) {
    // Room for two copies: a second one is only found once its first
    // block has been read.
    if (!hasGeometry_ || block < 1 || block > 2u * geometry_.fatBlocks)
        return;
    // Indexed by card block number, with place 0 unused: 2 FAT blocks give 5 places, for blocks 1
    // to 4. A changed FAT size discards what was noted before.
    if (fatKnown_.size() != 2u * geometry_.fatBlocks + 1) {
        fatKnown_.assign(2u * geometry_.fatBlocks + 1, false);
        fatCard_.assign(fatKnown_.size() * kBlockSize, 0);
    }
    std::memcpy(fatCard_.data() + static_cast<size_t>(block) * kBlockSize, data, kBlockSize);
    fatKnown_[block] = true;
}

// Asks the first FAT copy as it is on the card, not as changed in the cache. A cluster beyond the
// table counts as not free.
bool DWQ2DOS::FreeOnCard(uint32_t cluster) const {
    if (!hasGeometry_)
        return true;
    const bool twelve = geometry_.fatBits == 12;
    const uint32_t first = twelve ? cluster / 2 * 3 : cluster * 2;
    const uint32_t last = first + (twelve ? 2 : 1);
    if (last >= static_cast<uint32_t>(geometry_.fatBlocks) * kBlockSize)
        return false;
    for (uint32_t b = 1 + first / kBlockSize; b <= 1 + last / kBlockSize; ++b)
        if (b >= fatKnown_.size() || !fatKnown_[b])
            return true;  // never read: the cache's FAT is all there is to go by
    return EntryOf(fatCard_.data() + kBlockSize, twelve, cluster) == 0;
}

// True when the card's own FAT calls the block's cluster free, so writing it early disturbs no
// chain on the card. The first data block is cluster 2. FAT and directory blocks before the data
// area do not qualify once there is a geometry.
bool DWQ2DOS::Unreached(uint32_t block) const {
    if (!hasGeometry_)
        return true;
    return block >= FirstDataBlock() && FreeOnCard(block - FirstDataBlock() + 2);
}

// Returns the slot of a block that can be dropped, or -1, searching from the back and never among
// the pinned ones. Clean blocks and Unreached ones can go at once. If there are none, WriteBack
// cleans the rest and the second pass searches again.
int DWQ2DOS::Evict() {
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t k = kCacheSlots; k-- > pinned_;) {
            const CacheBlock& c = *slots_[k];
            if (c.dirty && !Unreached(c.block))
                continue;
            return FlushBlock(k) ? static_cast<int>(k) : -1;
        }
        // Only blocks the card's entries reach are dirty: the whole change
        // goes back, in order, before the operation ends.
        if (pass == 1 || writingBack_) {
            // Reached when a write back itself asks for room, which must not start another one, or
            // when it pinned FAT blocks until no other slot was left.
            ReportCardError(2000);
            return -1;
        }
        if (!WriteBack())
            return -1;
    }
    return -1;
}

bool DWQ2DOS::FlushBlock(size_t slot) {
    if (slot >= kCacheSlots || !slots_[slot] || !slots_[slot]->dirty)
        return true;
    // On failure the block stays dirty: its change is not on the card.
    if (!Put(slots_[slot]->block, slots_[slot]->data))
        return false;
    slots_[slot]->dirty = false;
    return true;
}

// With gainsOnly, entries that became zero keep the card's value. If the card has entry 5 = 0 and
// entry 9 = 10, and the cache has 0xFFF and 0, then 0xFFF and 10 are written. The blocks stay
// dirty, so the later call without gainsOnly writes the freed entries.
bool DWQ2DOS::WriteFat(bool gainsOnly) {
    const bool twelve = geometry_.fatBits == 12;
    const uint32_t bytes = static_cast<uint32_t>(geometry_.fatBlocks) * kBlockSize;
    for (int copy = 0; copy < fatCopies_; ++copy) {
        const uint32_t first = 1 + static_cast<uint32_t>(copy) * geometry_.fatBlocks;
        const uint32_t end = first + geometry_.fatBlocks;
        bool dirty = false;
        for (uint32_t b = first; b < end; ++b)
            dirty = dirty || (b < index_.size() && index_[b] && index_[b]->dirty);
        if (!dirty)
            continue;
        // The whole copy at hand: a 12-bit entry may lie across two blocks.
        for (uint32_t b = first; b < end; ++b)
            if (!GetBlock(b, false, 0))
                return false;
        // The loop above pinned these blocks and Evict takes no pinned one, so index_[b] is not
        // null from here on.
        const auto known = [&](uint32_t b) { return b < fatKnown_.size() && fatKnown_[b]; };
        const auto card = [&](uint32_t b) { return fatCard_.data() + static_cast<size_t>(b) * kBlockSize; };
        if (gainsOnly) {
            std::vector<uint8_t> wanted(bytes), step(bytes);
            for (uint32_t b = first; b < end; ++b) {
                const size_t at = static_cast<size_t>(b - first) * kBlockSize;
                std::memcpy(wanted.data() + at, index_[b]->data, kBlockSize);
                std::memcpy(step.data() + at, known(b) ? card(b) : index_[b]->data, kBlockSize);
            }
            for (uint32_t c = 0, n = EntriesIn(bytes, twelve); c < n; ++c)
                if (const uint16_t value = EntryOf(wanted.data(), twelve, c); value != 0)
                    SetEntryOf(step.data(), twelve, c, value);
            for (uint32_t b = first; b < end; ++b) {
                const uint8_t* data = step.data() + static_cast<size_t>(b - first) * kBlockSize;
                if ((!known(b) || std::memcmp(data, card(b), kBlockSize) != 0) && !Put(b, data))
                    return false;
            }
            continue;
        }
        for (uint32_t b = first; b < end; ++b) {
            CacheBlock& c = *index_[b];
            if (!c.dirty)
                continue;
            if ((!known(b) || std::memcmp(c.data, card(b), kBlockSize) != 0) && !Put(b, c.data))
                return false;
            c.dirty = false;
        }
    }
    return true;
}

bool DWQ2DOS::WriteBack() {
    writingBack_ = true;
    const bool ok = WriteBackInOrder();
    writingBack_ = false;
    return ok;
}

// Four steps: blocks in clusters free on the card, FAT entries in use, the remaining blocks such
// as directories, then freed FAT entries. New clusters are thus filled before the FAT or a
// directory leads to them, and old ones are freed only after the directory no longer needs them.
bool DWQ2DOS::WriteBackInOrder() {
    std::vector<CacheBlock*> dirty;
    for (size_t i = 0; i < kCacheSlots && slots_[i]; ++i)
        if (slots_[i]->dirty)
            dirty.push_back(slots_[i].get());
    if (dirty.empty())
        return true;
    // In block order: an image file is written front to back.
    std::sort(dirty.begin(), dirty.end(),
              [](const CacheBlock* a, const CacheBlock* b) { return a->block < b->block; });
    const auto put = [this](CacheBlock& c) {
        if (!Put(c.block, c.data))
            return false;
        c.dirty = false;
        return true;
    };
    for (CacheBlock* c : dirty)
        if (!IsFatBlock(c->block) && Unreached(c->block) && !put(*c))
            return false;
    if (hasGeometry_ && !WriteFat(true))
        return false;
    // The flag is checked again because the first step cleaned some blocks, and loading FAT blocks
    // may have evicted one of those and reused its object. The pointers stay valid, as objects
    // move between slots without being destroyed.
    for (CacheBlock* c : dirty)
        if (c->dirty && !IsFatBlock(c->block) && !put(*c))
            return false;
    return !hasGeometry_ || WriteFat(false);
}

// Writes the whole change, not one block, which keeps the order of WriteBackInOrder. True means
// that something was dirty, not that the write succeeded.
bool DWQ2DOS::FlushOne() {
    for (size_t i = 0; i < kCacheSlots && slots_[i]; ++i)
        if (slots_[i]->dirty) {
            FlushAll();
            return true;
        }
    return false;
}

bool DWQ2DOS::FlushAll() {
    if (!WriteBack())
        return false;
    const int32_t committed = device_.Commit();
    if (committed != 0) {
        ReportCardError(committed);
        return false;
    }
    return true;
}

// The cache is emptied even when the flush fails, and the result tells whether the changes reached
// the card. Pointers from GetBlock are invalid afterwards.
bool DWQ2DOS::ReleaseCache() {
    const bool ok = FlushAll();
    for (auto& slot : slots_)
        slot.reset();
    index_.clear();
    used_ = 0;
    pinned_ = 0;
    // The card may change before it is read again.
    fatKnown_.clear();
    fatCard_.clear();
    return ok;
}

// 0 stands for a free entry but also for an error, no geometry or a cluster beyond the table; the
// value alone does not tell them apart.
uint16_t FAT::Get(uint32_t cluster) {
    if (image_.ErrorState() || !image_.HasGeometry())
        return 0;
    const auto& g = image_.Geometry();
    const uint32_t fatBytes = static_cast<uint32_t>(g.fatBlocks) * kBlockSize;
    uint8_t b[3] = {};
    if (Is12Bit()) {
        const uint32_t at = (cluster / 2) * 3;
        if (at + 3 > fatBytes || !image_.Read(kBlockSize + at, b, 3, 0))
            return 0;
        // Only the pair was read, so the index in it is 0 or 1: cluster 5 lies in the pair at byte
        // 6 and is entry 1.
        return EntryOf(b, true, cluster % 2);
    }
    const uint32_t at = cluster * 2;
    if (at + 2 > fatBytes || !image_.Read(kBlockSize + at, b, 2, 0))
        return 0;
    return EntryOf(b, false, 0);
}

void FAT::Set(uint32_t cluster, uint16_t value) {
    if (image_.ErrorState() || !image_.HasGeometry())
        return;
    const auto& g = image_.Geometry();
    const uint32_t fatBytes = static_cast<uint32_t>(g.fatBlocks) * kBlockSize;
    uint8_t b[3] = {};
    if (Is12Bit()) {
        const uint32_t at = (cluster / 2) * 3;
        if (at + 3 > fatBytes || !image_.Read(kBlockSize + at, b, 3, 0))
            return;
        SetEntryOf(b, true, cluster % 2, value);
        Store(at, b, 3);
        return;
    }
    const uint32_t at = cluster * 2;
    if (at + 2 > fatBytes)
        return;
    // Both bytes are replaced, so nothing is read first; the 12-bit case reads the pair to keep
    // the neighbour's bits.
    SetEntryOf(b, false, 0, value);
    Store(at, b, 2);
}

// With 2 FAT blocks, copy 0 starts at block 1 and copy 1 at block 3. Priority 0 pins the blocks
// written.
void FAT::Store(uint32_t at, const uint8_t* bytes, uint32_t count) {
    // Every copy of the table changes alike.
    for (int copy = 0; copy < image_.FatCopies(); ++copy)
        image_.Write((1u + static_cast<uint32_t>(copy) * image_.Geometry().fatBlocks) * kBlockSize + at, bytes, count, 0);
}

}  // namespace doscard
