#pragma once
// Floating-point fault detection around a computation: the exception flags
// are cleared before it, and an invalid operation, a division by zero or an
// overflow inside it (or a non-finite result) counts as a fault; a fault is
// cleared when it is found, so later computations start clean. On x86-64
// the formulas' double arithmetic runs in SSE, so the SSE status register is
// read and cleared directly (a few cycles, where the C library's fenv calls
// also save and restore the x87 environment).

#include <cfenv>
#include <cmath>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

class FpFaultGuard {
public:
    // Writing the status register stalls the pipeline, so it is written only
    // when a fault flag is already set.
    FpFaultGuard() {
        if (Pending()) Clear();
    }
    FpFaultGuard(const FpFaultGuard&) = delete;
    FpFaultGuard& operator=(const FpFaultGuard&) = delete;

    bool Faulted() const {
        const bool faulted = Pending();
        if (faulted) Clear();
        return faulted;
    }

    static bool Pending() {
#if defined(__SSE2__)
        // invalid (bit 0), divide by zero (bit 2), overflow (bit 3)
        return (_mm_getcsr() & 0x0d) != 0;
#else
        return std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != 0;
#endif
    }

    static void Clear() {
#if defined(__SSE2__)
        _mm_setcsr(_mm_getcsr() & ~0x3fu);
#else
        std::feclearexcept(FE_ALL_EXCEPT);
#endif
    }
};

// Whether compute, a pure computation (run twice, it gives the same results
// and raises the same faults), raised a fault; a fault found is cleared. The
// flags are sticky, so when none is set after the run none was raised: the
// status register is read once. A flag set then may be older than the run,
// so only in that case is it run again from clean flags to tell.
template <class Compute>
bool RaisesFpFault(Compute&& compute) {
    compute();
    if (!FpFaultGuard::Pending()) return false;
    FpFaultGuard::Clear();
    compute();
    const bool faulted = FpFaultGuard::Pending();
    if (faulted) FpFaultGuard::Clear();
    return faulted;
}

// True when every value is finite.
inline bool allFinite(double a, double b, double c = 0.0) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}
