#pragma once
// The clock of one receiver operation in its progress window. The link
// sleeps and waits on it; meanwhile the window's events are handled, so the
// window stays painted and its Cancel is heard. After a cancel no sleep or
// wait takes time any more: each lets its span pass at once, so every
// time-out of the operation ends without waiting and the operation winds up.

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

#include "platform/os/clock.h"

namespace halvork {

class OperationClock final : public os::Clock {
public:
    // `base` keeps the time; `pump` handles the waiting events.
    OperationClock(os::Clock& base, std::function<void()> pump);

    void Cancel() { cancelled_ = true; }
    bool Cancelled() const { return cancelled_; }

    std::chrono::system_clock::time_point Now() const override;
    std::chrono::steady_clock::time_point Monotonic() const override;
    void SleepFor(std::chrono::milliseconds d) override;
    bool AwaitFor(std::chrono::milliseconds d,
                  const std::function<bool(std::chrono::milliseconds)>& ready) override;

private:
    void Skip(std::chrono::milliseconds d);

    os::Clock& base_;
    std::function<void()> pump_;
    std::atomic<bool> cancelled_{false};
    mutable std::mutex mutex_;
    std::chrono::steady_clock::duration skipped_{};
};

}  // namespace halvork
