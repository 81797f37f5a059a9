#pragma once
// The memory of one Xerces-C parser. Xerces keeps a few bytes of every
// document type declaration it reads until the process ends; here they go
// with the parser. Its reader of a document or an entity holds its buffers
// inside itself (some 160 kB), so each document and its DTD took two such
// blocks from the system and gave them back; the last few freed blocks of
// that size now wait, for the whole process, for the next parser to take.

#include <cstddef>

#include <xercesc/framework/MemoryManager.hpp>

namespace kestrova {

class ParserMemory : public xercesc::MemoryManager {
public:
    // Freed blocks from this size on wait for reuse.
    static constexpr size_t kReusedFrom = 64 * 1024;
    // At most this many wait: a document, its DTD and one more entity.
    static constexpr size_t kWaitingBlocks = 4;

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

private:
    Block* first_ = nullptr;  // the blocks in use, linked
    size_t inUse_ = 0;
};

}  // namespace kestrova
