/*
 * Cuts the sleeps and waits of an operation into slices of at most 50 ms and pumps events between
 * them. Once cancelled, the rest of a span is added to `skipped_` instead of being waited for; Now
 * and Monotonic include that sum, so deadlines measured on this clock still expire.
 */
#include "halvork/forms/operationclock.h"

#include <algorithm>

namespace halvork {

namespace {
// How long the window may go without its events being handled.
constexpr std::chrono::milliseconds kSlice{50};
}  // namespace

OperationClock::OperationClock(os::Clock& base, std::function<void()> pump) : base_(base), pump_(std::move(pump)) {}

std::chrono::system_clock::time_point OperationClock::Now() const
{
    std::lock_guard lock(mutex_);
    return base_.Now() + std::chrono::duration_cast<std::chrono::system_clock::duration>(skipped_);
}

std::chrono::steady_clock::time_point OperationClock::Monotonic() const
{
    std::lock_guard lock(mutex_);
    return base_.Monotonic() + skipped_;
}

void OperationClock::Skip(std::chrono::milliseconds d)
{
    std::lock_guard lock(mutex_);
    skipped_ += d;
}

void OperationClock::SleepFor(std::chrono::milliseconds d)
{
    for (auto left = d; left > std::chrono::milliseconds::zero();) {
        // Tested before each slice, since the pump may have run Cancel. A sleep of 120 ms runs as
        // 50, 50 and 20; cancelled after the first, it skips 70.
        if (cancelled_)
            return Skip(left);
        const auto slice = std::min(left, kSlice);
        base_.SleepFor(slice);
        left -= slice;
        if (pump_)
            pump_();
    }
}

bool OperationClock::AwaitFor(std::chrono::milliseconds d,
                              const std::function<bool(std::chrono::milliseconds)>& ready)
{
    for (auto left = d;;) {
        if (cancelled_) {
            Skip(left);
            // One last look without waiting, so something already there still counts.
            return ready(std::chrono::milliseconds::zero());
        }
        const auto slice = std::min(left, kSlice);
        if (base_.AwaitFor(slice, ready))
            return true;
        left -= slice;
        if (pump_)
            pump_();
        if (left <= std::chrono::milliseconds::zero())
            return false;
    }
}

}  // namespace halvork
