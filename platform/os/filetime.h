#pragma once
// A file time as the handheld and desktop file calls carry it: 100 ns
// intervals since 1601-01-01 UTC, in two 32-bit halves.

#include <cstdint>

struct FILETIME {
    uint32_t dwLowDateTime;
    uint32_t dwHighDateTime;
};
