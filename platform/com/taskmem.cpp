/*
 * Backs allocations that cross module borders with the C heap, for zero sizes too.
 */
#include "platform/com/taskmem.h"

#include <cstdlib>

void* CoTaskMemAlloc(size_t size) { return std::malloc(size == 0 ? 1 : size); }

void CoTaskMemFree(void* block) { std::free(block); }
