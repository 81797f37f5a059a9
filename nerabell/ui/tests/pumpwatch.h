#pragma once
// Watches an operation from inside it: the port's waits run the window's
// pump and then `watch`, so a test sees the prompt while a copy or a
// connect is under way.

#include <functional>

#include "nerabell/port/portwrapper.h"

namespace nerabelltest {

class PumpWatch {
public:
    explicit PumpWatch(std::function<void()> watch)
    {
        windowPump_ = nerabell::port::SetMessagePump(nullptr);
        nerabell::port::SetMessagePump([outer = windowPump_, watch = std::move(watch)] {
            if (outer)
                outer();
            watch();
        });
    }
    ~PumpWatch() { nerabell::port::SetMessagePump(windowPump_); }
    PumpWatch(const PumpWatch&) = delete;
    PumpWatch& operator=(const PumpWatch&) = delete;

private:
    std::function<void()> windowPump_;
};

}  // namespace nerabelltest
