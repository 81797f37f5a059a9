/*
 * Gives one Xerces parser its memory and takes back whatever the parser leaves. allocate cuts
 * small blocks from the parser's own pages, tries a list of freed blocks shared by the process for
 * the largest requests, and gets the rest from operator new. deallocate sees only a pointer, so
 * each block has a header whose last word tells where it belongs. A mutex guards the shared list;
 * the pages, free lists and counter have no lock, so one object must not be used by two threads at
 * once.
 */
#include "kestrova/xml/parsermemory.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

#include <sanitizer/asan_interface.h>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

namespace kestrova {

// Each block starts with its links and size, padded so the caller's part
// keeps the alignment operator new gives. The word before the caller's part
// tells a large block (0) from a small one (its size class).
struct alignas(alignof(std::max_align_t)) ParserMemory::Block {
    Block* previous;
    Block* next;
    // The exact size asked for; TakeWaiting hands a block out again only for an equal request.
    size_t size;
    size_t sizeClass;
};

struct alignas(alignof(std::max_align_t)) ParserMemory::Slot {
    Slot* nextFree;
    size_t sizeClass;
};

namespace {

using Block = ParserMemory::Block;
using Slot = ParserMemory::Slot;

static_assert(sizeof(Block) % alignof(std::max_align_t) == 0 && sizeof(Slot) == alignof(std::max_align_t));
// SizeClassOf steps back one word from the caller's part, so sizeClass must end both headers with
// no padding after it.
static_assert(offsetof(Block, sizeClass) + sizeof(size_t) == sizeof(Block));
static_assert(offsetof(Slot, sizeClass) + sizeof(size_t) == sizeof(Slot));

// The size class stored right before a caller's part.
size_t& SizeClassOf(void* p) { return *(static_cast<size_t*>(p) - 1); }

// The link of a small block in use: freeing it twice would hand it out twice.
Slot* const kInUse = reinterpret_cast<Slot*>(alignof(std::max_align_t));

struct Waiting {
    std::mutex mutex;
    std::array<Block*, ParserMemory::kWaitingBlocks> blocks{};
    size_t oldest = 0;  // the place to take when all are taken
};

Waiting& WaitingList()
{
    // Never destroyed: parsers may outlive the statics of this file.
    static Waiting* waiting = new Waiting;
    return *waiting;
}

Block* TakeWaiting(size_t size)
{
    Waiting& w = WaitingList();
    std::lock_guard<std::mutex> lock(w.mutex);
    for (Block*& b : w.blocks)
        if (b && b->size == size)
            return std::exchange(b, nullptr);
    return nullptr;
}

// Keeps block for reuse; when all places are taken it takes the place of
// the one that waited longest, which is freed.
void PutWaiting(Block* block)
{
    Waiting& w = WaitingList();
    // Stays null when a place is free. It is freed after the lock's scope ends, so no other parser
    // waits while memory goes back.
    Block* evicted = nullptr;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        auto place = std::find(w.blocks.begin(), w.blocks.end(), nullptr);
        if (place == w.blocks.end()) {
            place = w.blocks.begin() + static_cast<std::ptrdiff_t>(w.oldest);
            w.oldest = (w.oldest + 1) % w.blocks.size();
            evicted = *place;
        }
        *place = block;
    }
    ::operator delete(evicted);
}

}  // namespace

ParserMemory::~ParserMemory()
{
    while (first_) {
        Block* b = first_;
        first_ = b->next;
        ::operator delete(b);
    }
    while (pages_) {
        void* page = pages_;
        // Free slots and headers in the page are still poisoned; the marks must go before the
        // memory returns to the system.
        ASAN_UNPOISON_MEMORY_REGION(page, kPageSize);
        pages_ = *static_cast<void**>(page);
        ::operator delete(page);
    }
}

size_t ParserMemory::WaitingBlocks()
{
    Waiting& w = WaitingList();
    std::lock_guard<std::mutex> lock(w.mutex);
    size_t n = 0;
    for (const Block* b : w.blocks)
        n += b != nullptr;
    return n;
}

xercesc::MemoryManager* ParserMemory::getExceptionMemoryManager()
{
    // An exception may be read after its parser and this memory are gone, so it takes the
    // library's global manager.
    return xercesc::XMLPlatformUtils::fgMemoryManager;
}

void* ParserMemory::allocateSmall(size_t size)
{
    // Rounds up to whole grains: with a grain of 16, 100 bytes give class 7, which is 112 bytes. A
    // request for 0 gets class 1, because class 0 marks a large block.
    const size_t sizeClass = (size + kGrain - 1) / kGrain + (size == 0);
    Slot* slot = free_[sizeClass];
    if (slot) {
        ASAN_UNPOISON_MEMORY_REGION(slot, sizeof(Slot));
        free_[sizeClass] = slot->nextFree;
    } else {
        const size_t bytes = sizeof(Slot) + sizeClass * kGrain;
        // Both pointers start null, so the first request also gets its page here.
        if (static_cast<size_t>(end_ - next_) < bytes) {
            void* page = nullptr;
            try {
                page = ::operator new(kPageSize);
            } catch (const std::bad_alloc&) {
                throw xercesc::OutOfMemoryException();
            }
            *static_cast<void**>(page) = pages_;
            pages_ = page;
            next_ = static_cast<char*>(page) + kGrain;
            end_ = static_cast<char*>(page) + kPageSize;
            ASAN_POISON_MEMORY_REGION(next_, kPageSize - kGrain);
        }
        slot = reinterpret_cast<Slot*>(next_);
        next_ += bytes;
        ASAN_UNPOISON_MEMORY_REGION(slot, sizeof(Slot));
        slot->sizeClass = sizeClass;
    }
    slot->nextFree = kInUse;
    ++inUse_;
    ASAN_POISON_MEMORY_REGION(slot, sizeof(Slot));
    // Only the bytes asked for are opened: of the 112 behind a 100-byte request the last 12 stay
    // poisoned.
    ASAN_UNPOISON_MEMORY_REGION(slot + 1, size);
    return slot + 1;
}

void ParserMemory::deallocateSmall(Slot* slot)
{
    ASAN_UNPOISON_MEMORY_REGION(slot, sizeof(Slot));
    // A free slot holds a list link or null here, so a second free stops before the list is
    // damaged.
    if (slot->nextFree != kInUse)
        std::abort();
    ASAN_POISON_MEMORY_REGION(slot + 1, slot->sizeClass * kGrain);
    slot->nextFree = free_[slot->sizeClass];
    free_[slot->sizeClass] = slot;
    --inUse_;
    ASAN_POISON_MEMORY_REGION(slot, sizeof(Slot));
}

void* ParserMemory::allocate(XMLSize_t size)
{
    if (size <= kPooledUpTo)
        return allocateSmall(size);
    Block* b = size >= kReusedFrom ? TakeWaiting(size) : nullptr;
    if (!b) {
        try {
            b = static_cast<Block*>(::operator new(sizeof(Block) + size));
        } catch (const std::bad_alloc&) {
            throw xercesc::OutOfMemoryException();
        }
        b->size = size;
        b->sizeClass = 0;
    }
    b->previous = nullptr;
    b->next = first_;
    if (first_)
        first_->previous = b;
    first_ = b;
    ++inUse_;
    return b + 1;
}

void ParserMemory::deallocate(void* p)
{
    if (!p)
        return;
    // A small block's header is poisoned, so its last word is opened before it is read.
    ASAN_UNPOISON_MEMORY_REGION(static_cast<size_t*>(p) - 1, sizeof(size_t));
    if (SizeClassOf(p) != 0) {
        deallocateSmall(static_cast<Slot*>(p) - 1);
        return;
    }
    Block* b = static_cast<Block*>(p) - 1;
    (b->previous ? b->previous->next : first_) = b->next;
    if (b->next)
        b->next->previous = b->previous;
    --inUse_;
    if (b->size >= kReusedFrom)
        PutWaiting(b);
    else
        ::operator delete(b);
}

}  // namespace kestrova
