#pragma once
// The clock every module asks for the time, so that tests can set the date
// and let long time-outs pass at once.

#include <chrono>
#include <mutex>

namespace os {

class Clock {
public:
    virtual ~Clock() = default;
    // Calendar time (UTC).
    virtual std::chrono::system_clock::time_point Now() const = 0;
    // Time for measuring intervals; never goes back.
    virtual std::chrono::steady_clock::time_point Monotonic() const = 0;
    virtual void SleepFor(std::chrono::milliseconds d) = 0;
};

// The machine's clocks.
class SystemClock final : public Clock {
public:
    std::chrono::system_clock::time_point Now() const override;
    std::chrono::steady_clock::time_point Monotonic() const override;
    void SleepFor(std::chrono::milliseconds d) override;
};

// A clock that moves only when told to; sleeping moves it at once.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::chrono::system_clock::time_point start = {});
    std::chrono::system_clock::time_point Now() const override;
    std::chrono::steady_clock::time_point Monotonic() const override;
    void SleepFor(std::chrono::milliseconds d) override { Advance(d); }
    void Advance(std::chrono::milliseconds d);
    void Set(std::chrono::system_clock::time_point t);

private:
    mutable std::mutex mutex_;
    std::chrono::system_clock::time_point now_;
    std::chrono::steady_clock::duration elapsed_{};
};

// The clock in use (the system clock unless replaced).
Clock& CurrentClock();
// Installs `clock` (not owned; nullptr restores the system clock) and returns
// the one it replaces.
Clock* SetClock(Clock* clock);

}  // namespace os
