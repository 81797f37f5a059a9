#pragma once
// The memory of one Xerces-C parser. Xerces keeps a few bytes of every
// document type declaration it reads until the process ends; here they go
// with the parser. Its reader of a document or an entity holds its buffers
// inside itself (some 160 kB), so each document and its DTD took two such
// blocks from the system and gave them back; the last few freed blocks of
// that size now wait, for the whole process, for the next parser to take.
// A document and its DTD also take thousands of small blocks, built and
// freed again with every parse: those come from pages of the parser and go
// back to a list of their size, so few requests reach the system (under
// the address sanitizer each one was dear). Freed small blocks and the
// unused rest of a page stay poisoned for the sanitizer, and a poisoned
// header lies between neighbours.

#include <cstddef>

#include <xercesc/framework/MemoryManager.hpp>

namespace kestrova {

class ParserMemory : public xercesc::MemoryManager {
public:
    // Freed blocks from this size on wait for reuse.
    static constexpr size_t kReusedFrom = 64 * 1024;
    // At most this many wait: a document, its DTD and one more entity.
    static constexpr size_t kWaitingBlocks = 4;
    // Blocks up to this size come from the parser's pages.
    static constexpr size_t kPooledUpTo = 2048;
    static constexpr size_t kPageSize = 32 * 1024;

    ParserMemory() = default;
    // Frees what the parser left.
    ~ParserMemory() override;
    ParserMemory(const ParserMemory&) = delete;
    ParserMemory& operator=(const ParserMemory&) = delete;

    xercesc::MemoryManager* getExceptionMemoryManager() override;
    void* allocate(XMLSize_t size) override;
    void deallocate(void* p) override;

    // Blocks handed out and not yet freed.
    size_t BlocksInUse() const { return inUse_; }
    // Freed large blocks waiting for reuse, of every parser.
    static size_t WaitingBlocks();

    struct Block;
    struct Slot;

private:
    static constexpr size_t kGrain = alignof(std::max_align_t);
    static constexpr size_t kClasses = kPooledUpTo / kGrain + 1;

    void* allocateSmall(size_t size);
    void deallocateSmall(Slot* slot);

    Block* first_ = nullptr;  // the large blocks in use, linked
    size_t inUse_ = 0;
    void* pages_ = nullptr;   // linked through their first word
    char* next_ = nullptr;    // the unused rest of the newest page
    char* end_ = nullptr;
    Slot* free_[kClasses] = {};  // freed small blocks by size class
};

}  // namespace kestrova
