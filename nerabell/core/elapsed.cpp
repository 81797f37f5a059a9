/*
 * Reads the monotonic clock as wrapping 32-bit milliseconds: from start 4294967290, a reading of 5
 * gives 11.
 */
#include "nerabell/core/elapsed.h"

#include <chrono>

#include "platform/os/clock.h"

namespace nerabell {

uint32_t ElapsedMs(uint32_t start)
{
    auto since = os::CurrentClock().Monotonic().time_since_epoch();
    auto ms = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
    return static_cast<uint32_t>(ms) - start;
}

}  // namespace nerabell
