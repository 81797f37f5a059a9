#include "kestrova/xml/parsermemory.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <mutex>
#include <new>
#include <utility>

#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

namespace kestrova {

// Each block starts with its links and size, padded so the caller's part
// keeps the alignment operator new gives.
struct alignas(alignof(std::max_align_t)) ParserMemory::Block {
    Block* previous;
    Block* next;
    size_t size;
};

namespace {

using Block = ParserMemory::Block;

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
    return xercesc::XMLPlatformUtils::fgMemoryManager;
}

void* ParserMemory::allocate(XMLSize_t size)
{
    Block* b = size >= kReusedFrom ? TakeWaiting(size) : nullptr;
    if (!b) {
        try {
            b = static_cast<Block*>(::operator new(sizeof(Block) + size));
        } catch (const std::bad_alloc&) {
            throw xercesc::OutOfMemoryException();
        }
        b->size = size;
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
