#pragma once
// The memory reserve and the program's new-handler. The first instance alive
// installs the handler; every further instance (re)allocates the reserve, so
// building and dropping one is how the application base re-arms it.

#include <cstdint>

class VXMemoryManager {
public:
    explicit VXMemoryManager(int32_t size);
    ~VXMemoryManager();
    VXMemoryManager(const VXMemoryManager&) = delete;
    VXMemoryManager& operator=(const VXMemoryManager&) = delete;

    static int32_t ReserveSize();
    static bool HasReserve();
};

// Frees the reserve so the failing allocation is retried, or throws xalloc
// "Out of memory" when the reserve is already spent.
void vOutOfMemoryHandler();
