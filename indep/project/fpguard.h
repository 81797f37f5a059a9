#pragma once
// Floating-point fault detection around a computation: the exception flags
// are cleared before it, and an invalid operation, a division by zero or an
// overflow inside it (or a non-finite result) counts as a fault. The flags
// are cleared again afterwards, so later computations start clean.

#include <cfenv>

class FpFaultGuard {
public:
    FpFaultGuard() { std::feclearexcept(FE_ALL_EXCEPT); }
    ~FpFaultGuard() { std::feclearexcept(FE_ALL_EXCEPT); }
    FpFaultGuard(const FpFaultGuard&) = delete;
    FpFaultGuard& operator=(const FpFaultGuard&) = delete;

    bool Faulted() const { return std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != 0; }
};

// True when every value is finite.
bool allFinite(double a, double b, double c = 0.0);
