#pragma once
// The clock every module asks for the time, so that tests can set the date
// and let long time-outs pass at once.

#include <chrono>
#include <functional>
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
    // Lets up to `d` of this clock's time pass until `ready` says a device is
    // ready; `ready(w)` looks, waiting at most `w` of real time. True when
    // ready. The system clock gives `ready` the whole span.
    virtual bool AwaitFor(std::chrono::milliseconds d,
                          const std::function<bool(std::chrono::milliseconds)>& ready);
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
    // Lets the peers settle, then moves on by `d` at once.
    void SleepFor(std::chrono::milliseconds d) override;
    // Looks once; when not ready, lets the peers settle, looks again and then
    // moves on by `d`, so that a time-out passes at once but a reply the peer
    // is about to give is never missed.
    bool AwaitFor(std::chrono::milliseconds d,
                  const std::function<bool(std::chrono::milliseconds)>& ready) override;
    void Advance(std::chrono::milliseconds d);
    void Set(std::chrono::system_clock::time_point t);
    // `settle` returns once every peer of the test (a simulated device on
    // another thread) has handled its input and has nothing left to send;
    // the clock never moves on while a peer is still busy.
    void SetSettle(std::function<void()> settle);

private:
    std::function<void()> settle_;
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
