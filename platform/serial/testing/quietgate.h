#pragma once
// Tells a test's manual clock when a peer thread on a pty master is quiet:
// in its wait for input with nothing queued. The side under test asks from
// its own thread, so nothing new arrives while it looks.

#include <poll.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace serial::testing {

class QuietGate {
public:
    // The peer's wait for input on `fd`, marked as such: poll's result.
    int Poll(pollfd* pfd, int timeoutMs) {
        {
            std::lock_guard lock(mutex_);
            waiting_ = true;
            changed_.notify_all();
        }
        int ready = ::poll(pfd, 1, timeoutMs);
        std::lock_guard lock(mutex_);
        waiting_ = false;
        return ready;
    }
    // Returns once the peer waits with nothing queued on `fd` (a poll also
    // moves bytes just written into the queue it looks at); bounded.
    void WaitQuiet(int fd) const {
        std::unique_lock lock(mutex_);
        for (int tries = 0; tries < 10'000; ++tries) {
            pollfd pfd{fd, POLLIN, 0};
            if (waiting_ && ::poll(&pfd, 1, 0) == 0)
                return;
            changed_.wait_for(lock, std::chrono::milliseconds(5));
        }
    }

    // Returns once the side under test has input queued on `own`, or the
    // peer waits with nothing queued on `fd`: the settle of a peer that
    // streams, whose sending blocks while the other side does not read.
    void WaitQuietOrReadable(int fd, int own) const {
        for (int tries = 0; tries < 10'000; ++tries) {
            pollfd input{own, POLLIN, 0};
            if (::poll(&input, 1, 0) > 0)
                return;
            {
                std::lock_guard lock(mutex_);
                pollfd pfd{fd, POLLIN, 0};
                if (waiting_ && ::poll(&pfd, 1, 0) == 0)
                    return;
            }
            ::poll(&input, 1, 5);  // wakes as soon as input comes
        }
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool waiting_ = false;
};

}  // namespace serial::testing
