#pragma once
// Modem lines, breaks and error counters for a port whose device has none.

#include <atomic>
#include <vector>

#include "platform/serial/port.h"

namespace serial::testing {

class FakeLines final : public LineControl {
public:
    struct State {
        // A test sets the lines while the port's threads look at them.
        std::atomic<unsigned> status = kCts | kDsr | kCd;
        std::atomic<bool> dtr = false, rts = false, breakOn = false;
        std::atomic<int> breaks = 0;  // breaks started
        ErrorCounters counters;
    };
    explicit FakeLines(State* state) : s_(state) {}
    std::optional<unsigned> ModemStatus() override { return s_->status; }
    bool SetDtr(bool on) override { s_->dtr = on; return true; }
    bool SetRts(bool on) override { s_->rts = on; return true; }
    bool SetBreak(bool on) override {
        if (on && !s_->breakOn) ++s_->breaks;
        s_->breakOn = on;
        return true;
    }
    std::optional<ErrorCounters> Counters() override { return s_->counters; }

private:
    State* s_;
};

}  // namespace serial::testing
