#pragma once
// The library's millisecond clock, on the clock of platform/os (which tests
// replace). Readings come from the monotonic clock, so a change of the
// system's date never stretches or cuts a wait.

#include <cstdint>

namespace nerabell {

// The current reading minus `start`, in unsigned 32-bit arithmetic: with 0 a
// reading; with an earlier reading the milliseconds since it (right across
// the 32-bit wrap).
uint32_t ElapsedMs(uint32_t start);

}  // namespace nerabell
