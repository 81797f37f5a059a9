/*
 * Runs the waits over one end of a local socket pair while the test plays the peer on the other.
 * The steps share the pair, so each one empties it before the next.
 */
#include "platform/transport/rfcommtransport.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/os/clock.h"

namespace {

using namespace std::chrono_literals;
using transport::Io;

TEST(RfcommTransportTest, TheWaitsRunOverAStreamSocketUntilThePeerCloses) {
    int fd[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0);
    transport::RfcommTransport t(fd[0]);
    os::ManualClock clock;
    transport::WaitContext waits(&clock);
    EXPECT_EQ(t.Baud(), 0u);
    EXPECT_EQ(t.Lines(), nullptr);

    size_t done = 0;
    ASSERT_EQ(transport::Write(t, waits, "log direntb\r\n", 13, &done, waits.After(1s)), Io::Ok);
    char buffer[64] = {};
    ASSERT_EQ(::read(fd[1], buffer, sizeof buffer), 13);

    char nothing[4];
    // The socket is empty, so the wait runs to its deadline on the manual clock and Read reports
    // Timeout, not the failure a closed peer gives.
    EXPECT_EQ(transport::Read(t, waits, nothing, sizeof nothing, &done, waits.After(1s)), Io::Timeout);

    ASSERT_EQ(::write(fd[1], "stale", 5), 5);
    EXPECT_EQ(t.InputCount(), 5);
    t.PurgeInput();
    EXPECT_EQ(t.InputCount(), 0);

    ASSERT_EQ(::write(fd[1], "reply", 5), 5);
    ASSERT_EQ(transport::Read(t, waits, buffer, sizeof buffer, &done, waits.After(1s)), Io::Ok);
    EXPECT_EQ(std::string(buffer, done), "reply");

    ::close(fd[1]);
    EXPECT_EQ(t.ReadNow(buffer, sizeof buffer), -1) << "a closed peer is gone";
    // Without MSG_NOSIGNAL this write would end the process with SIGPIPE.
    EXPECT_EQ(t.WriteNow("x", 1), -1);
    // WriteNow's -1 ends Write as Failed at once; the deadline a second away plays no part.
    EXPECT_EQ(transport::Write(t, waits, "x", 1, &done, waits.After(1s)), Io::Failed);
    ::close(fd[0]);
}

}  // namespace
