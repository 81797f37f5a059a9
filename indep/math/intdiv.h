#pragma once
// Integer division rounded toward minus infinity, and its remainder, for
// carrying ticks into days and weeks in one step whatever the sign.

#include <cstdint>

constexpr int64_t lFloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

constexpr int64_t lFloorMod(int64_t a, int64_t b) { return a - lFloorDiv(a, b) * b; }
