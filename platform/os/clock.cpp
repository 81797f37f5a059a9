/*
 * Reads time and waits through one replaceable process-wide clock. The system clock delegates to
 * the standard library, while the manual clock keeps a calendar time and an elapsed time that
 * change only under its mutex. Advancing moves both by the same amount, and its sleeps and
 * timed-out waits end in that same step.
 */
#include "platform/os/clock.h"

#include <atomic>
#include <thread>

namespace os {

std::chrono::system_clock::time_point SystemClock::Now() const {
    return std::chrono::system_clock::now();
}

std::chrono::steady_clock::time_point SystemClock::Monotonic() const {
    return std::chrono::steady_clock::now();
}

void SystemClock::SleepFor(std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }

bool Clock::AwaitFor(std::chrono::milliseconds d, const std::function<bool(std::chrono::milliseconds)>& ready) {
    return ready(d);
}

bool ManualClock::AwaitFor(std::chrono::milliseconds d,
                           const std::function<bool(std::chrono::milliseconds)>& ready) {
    if (ready(std::chrono::milliseconds(0)))
        return true;
    // Runs without mutex_ held, so a peer that reads this clock while settling does not deadlock.
    if (settle_) {
        settle_();
        if (ready(std::chrono::milliseconds(0)))
            return true;
    }
    Advance(d);
    return false;
}

void ManualClock::SleepFor(std::chrono::milliseconds d) {
    if (settle_)
        settle_();
    Advance(d);
}

void ManualClock::SetSettle(std::function<void()> settle) { settle_ = std::move(settle); }

ManualClock::ManualClock(std::chrono::system_clock::time_point start) : now_(start) {}

std::chrono::system_clock::time_point ManualClock::Now() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return now_;
}

std::chrono::steady_clock::time_point ManualClock::Monotonic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::chrono::steady_clock::time_point(elapsed_);
}

void ManualClock::Advance(std::chrono::milliseconds d) {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ += d;
    elapsed_ += d;
}

// Leaves elapsed_ alone, so changing the date neither shortens nor stretches an interval being
// measured.
void ManualClock::Set(std::chrono::system_clock::time_point t) {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ = t;
}

namespace {
SystemClock g_systemClock;
std::atomic<Clock*> g_clock{&g_systemClock};
}  // namespace

Clock& CurrentClock() { return *g_clock.load(); }

// Null becomes the system clock, so g_clock never holds null and CurrentClock can dereference it;
// an installed clock must outlive its use.
Clock* SetClock(Clock* clock) { return g_clock.exchange(clock ? clock : &g_systemClock); }

}  // namespace os
