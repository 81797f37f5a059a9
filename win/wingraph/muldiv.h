#pragma once
// a * b / c in 64 bits, rounded half away from zero; -1 when c is 0.

#include <cstdint>

inline int iMulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    int64_t p = int64_t{a} * b;
    bool negative = (p < 0) != (c < 0);
    int64_t ap = p < 0 ? -p : p;
    int64_t ac = c < 0 ? -int64_t{c} : c;
    int64_t q = (ap + ac / 2) / ac;
    return static_cast<int>(negative ? -q : q);
}
