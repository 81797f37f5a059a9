#pragma once
// Waits, processing the queue, until a condition holds. The condition is the
// state a test checks (a window shown, laid out, painted); the limit only
// turns a state that never comes into a failure instead of a hang.

#include <chrono>
#include <functional>

#include <wx/app.h>

namespace owl::uitest {

inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
    return true;
}

}  // namespace owl::uitest
