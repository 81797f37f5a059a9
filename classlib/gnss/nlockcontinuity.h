#pragma once
// Carrier-lock continuity from one epoch to the next within one reading pass,
// for every reader whose receiver reports lock per satellite and signal:
// either as a counter that changes at each loss of lock, or as a lock time
// that grows while the lock holds. Nothing is carried from one pass to the
// next: a reader calls Reset() whenever it starts reading again (first or
// last epoch, or a change of direction), so what an epoch says never
// depends on where an earlier pass ended.

#include <cmath>
#include <limits>
#include <vector>

namespace kestrova {

class NLockContinuity {
public:
    // Satellite numbers 0 to `satellites`.
    explicit NLockContinuity(int satellites) : last_(static_cast<size_t>(satellites) + 1, kUnknown) {}

    void Reset() { last_.assign(last_.size(), kUnknown); }

    // Lock counter: continuous when it is the one of the satellite's previous
    // epoch in this pass, or the satellite is not yet seen in the pass
    // (nothing contradicts it).
    bool SameCounter(int satellite, double counter)
    {
        double* last = slot(satellite);
        if (!last)
            return false;
        const bool continuous = std::isnan(*last) || *last == counter;
        *last = counter;
        return continuous;
    }

    // Lock time: continuous when it grew since the satellite's previous epoch
    // in this pass; a first reading cannot tell an old lock from a new one.
    bool TimeGrew(int satellite, double lockTime)
    {
        double* last = slot(satellite);
        if (!last)
            return false;
        const bool continuous = !std::isnan(*last) && *last != kLost && lockTime > *last;
        *last = lockTime;
        return continuous;
    }

    // The phase was not tracked: the satellite's next one starts a new lock.
    void Lose(int satellite)
    {
        if (double* last = slot(satellite))
            *last = kLost;
    }

private:
    static constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();
    static constexpr double kLost = std::numeric_limits<double>::infinity();

    double* slot(int satellite)
    {
        return satellite >= 0 && static_cast<size_t>(satellite) < last_.size() ? &last_[static_cast<size_t>(satellite)]
                                                                                : nullptr;
    }

    std::vector<double> last_;
};

}  // namespace kestrova
