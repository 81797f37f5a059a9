/*
 * Checks the send, receive and readiness helpers on connected Unix socket pairs, so no Bluetooth
 * hardware is needed. A manual clock replaces the process clock where a wait has to run out, so
 * the time that passed can be compared exactly.
 */
#include "platform/bluetooth/socketio.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/os/clock.h"

namespace bluetooth {
namespace {

struct Pair {
    int fd[2]{-1, -1};
    Pair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0); }
    // A test that closes an end itself sets it to -1; otherwise this would close the same number
    // again, which may by then belong to another file.
    ~Pair() {
        for (int f : fd)
            if (f >= 0)
                ::close(f);
    }
};

TEST(BluetoothSocketIo, SendToAClosedPeerFailsWithoutASignal) {
    Pair p;
    ::close(p.fd[1]);
    p.fd[1] = -1;
    // Without MSG_NOSIGNAL the process would die of SIGPIPE here.
    EXPECT_EQ(Send(p.fd[0], "x", 1), -1);
}

TEST(BluetoothSocketIo, ReadinessWaitPassesOnTheProcessClock) {
    os::ManualClock clock;
    os::Clock* previous = os::SetClock(&clock);
    Pair p;
    const auto start = clock.Monotonic();
    EXPECT_FALSE(WaitReadable(p.fd[0], std::chrono::seconds(1)));
    EXPECT_EQ(clock.Monotonic() - start, std::chrono::seconds(1));
    EXPECT_FALSE(WaitReadable(-1, std::chrono::seconds(1)));

    ASSERT_EQ(Send(p.fd[1], "ab", 2), 2);
    EXPECT_TRUE(WaitReadable(p.fd[0], std::chrono::seconds(1)));
    char buf[4];
    EXPECT_EQ(ReceiveNow(p.fd[0], buf, sizeof buf), 2);
    // An open peer with nothing queued gives -1, while the closed peer further down gives 0, so
    // callers can tell the two apart.
    EXPECT_EQ(ReceiveNow(p.fd[0], buf, sizeof buf), -1) << "nothing queued";
    ::close(p.fd[1]);
    p.fd[1] = -1;
    EXPECT_TRUE(WaitReadable(p.fd[0], std::chrono::seconds(1))) << "a closed peer counts as readable";
    EXPECT_EQ(ReceiveNow(p.fd[0], buf, sizeof buf), 0);
    os::SetClock(previous);
}

}  // namespace
}  // namespace bluetooth
