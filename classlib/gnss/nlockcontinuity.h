#pragma once
// Carrier-lock continuity from one epoch to the next within one reading pass.
// Receivers report lock per satellite and signal as a counter that changes at
// every loss of lock; the phase of an epoch is continuous when the counter is
// the one of the same satellite's previous epoch in this pass. Nothing is
// carried from one pass to the next: a reader calls Reset() whenever it
// starts reading again (first or last epoch, or a change of direction), so
// what an epoch says never depends on where the previous pass ended.

#include <cstdint>
#include <vector>

namespace kestrova {

class NLockContinuity {
public:
    // Satellite numbers 0 to `satellites`.
    explicit NLockContinuity(int satellites) : last_(static_cast<size_t>(satellites) + 1, kUnknown) {}

    void Reset() { last_.assign(last_.size(), kUnknown); }

    // Whether the phase continues the satellite's previous epoch of this pass
    // (a satellite not yet seen in the pass has nothing to contradict); the
    // counter becomes the one the next epoch is compared with.
    bool Continues(int satellite, int64_t counter)
    {
        if (satellite < 0 || static_cast<size_t>(satellite) >= last_.size())
            return false;
        int64_t& last = last_[static_cast<size_t>(satellite)];
        const bool continuous = last == kUnknown || last == counter;
        last = counter;
        return continuous;
    }

    // The satellite's phase was not tracked: its next one starts a new lock.
    void Lose(int satellite)
    {
        if (satellite >= 0 && static_cast<size_t>(satellite) < last_.size())
            last_[static_cast<size_t>(satellite)] = kLost;
    }

private:
    static constexpr int64_t kUnknown = INT64_MIN;
    static constexpr int64_t kLost = INT64_MIN + 1;
    std::vector<int64_t> last_;
};

}  // namespace kestrova
