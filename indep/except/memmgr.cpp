/*
 * Keeps a spare memory block that the new-handler gives up when an allocation fails, so that
 * operator new can retry; once the block is gone, the handler throws an exception built
 * beforehand.
 */
#include "indep/except/memmgr.h"

#include <new>

#include "indep/except/pointer.h"
#include "indep/except/xmsg.h"

namespace {

// Built in this order at start and destroyed in reverse at program end.
const xalloc gOutOfMemory("Out of memory", 0);
VXPointerArray<char> gReserve;
int32_t gInstanceCount = 0;
int32_t gReserveSize = 0;
std::new_handler gPreviousHandler = nullptr;
const VXMemoryManager gLongLived(gReserveSize);

}  // namespace

VXMemoryManager::VXMemoryManager(int32_t size) {
    if (gInstanceCount == 0) {
        gPreviousHandler = std::set_new_handler(vOutOfMemoryHandler);
    } else {
        // The old block is freed first, so both need not fit at once.
        gReserve = nullptr;
        gReserve = new char[size > 0 ? static_cast<std::size_t>(size) : 0];
        gReserveSize = size;
    }
    ++gInstanceCount;
}

VXMemoryManager::~VXMemoryManager() {
    if (--gInstanceCount == 0)
        std::set_new_handler(gPreviousHandler);
}

int32_t VXMemoryManager::ReserveSize() { return gReserveSize; }

bool VXMemoryManager::HasReserve() { return gReserve.Get() != nullptr; }

void vOutOfMemoryHandler() {
    // Release empties the pointer, so the next failure finds no reserve and throws.
    if (char* block = gReserve.Release()) {
        delete[] block;
        return;
    }
    throw gOutOfMemory;
}
