#pragma once
// Memory that one module allocates and another frees.

#include <cstddef>

void* CoTaskMemAlloc(size_t size);
void CoTaskMemFree(void* block);
