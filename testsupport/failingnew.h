#pragma once
// A test program that links this replaces the global operator new and delete
// (every form, all over malloc and free, so AddressSanitizer still checks
// each access and pairs every release). Armed, it refuses the n-th later
// allocation of one size: the nothrow forms answer null, the others throw
// std::bad_alloc. Disarmed, every allocation is served.

#include <cstddef>

namespace failingnew {

// Refuses the nth (1 = the next) allocation of exactly `size` bytes, once;
// with nothrowOnly the other forms are neither counted nor refused.
void FailNth(std::size_t size, int nth, bool nothrowOnly = false);
void Disarm();
// Whether the armed allocation has been refused since the last FailNth.
bool Refused();

}  // namespace failingnew
