#include "platform/transport/fdtransport.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "platform/serial/testing/pty.h"

// Bytes over a serial line (side A of a relay) as the transport moves them,
// on the machine's clock, and the relay the serial tests stand on.

namespace {

using namespace std::chrono_literals;
using serial::testing::Relay;

transport::WaitContext& Waits() {
    static transport::WaitContext waits;
    return waits;
}

// The count written or read (0 when the time ran out), or -1 on failure.
long Write(transport::ByteTransport& link, const void* data, size_t n, transport::Millis wait) {
    size_t written = 0;
    auto io = transport::Write(link, Waits(), data, n, &written, Waits().After(wait));
    return io == transport::Io::Failed ? -1 : static_cast<long>(written);
}
long Read(transport::ByteTransport& link, void* buffer, size_t max, transport::Millis wait) {
    size_t got = 0;
    auto io = transport::Read(link, Waits(), buffer, max, &got, Waits().After(wait));
    return io == transport::Io::Failed ? -1 : static_cast<long>(got);
}

// Reads exactly n bytes from a descriptor, waiting for each piece.
std::string ReadFd(int fd, size_t n) {
    std::string out;
    while (out.size() < n) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10'000) <= 0)
            break;
        char buf[256];
        ssize_t got = ::read(fd, buf, std::min(sizeof buf, n - out.size()));
        if (got > 0)
            out.append(buf, static_cast<size_t>(got));
    }
    return out;
}

TEST(SerialLine, MovesBytesBothWaysInRawMode) {
    Relay relay;
    auto port = transport::SerialTransport::Open(relay.PathA());
    ASSERT_TRUE(port);
    // Every byte value, CR and LF and ^C included, arrives unchanged.
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    ASSERT_EQ(Write(*port, all.data(), all.size(), 5s), 256);
    EXPECT_EQ(ReadFd(relay.SlaveB(), 256), all);

    ASSERT_EQ(::write(relay.SlaveB(), "\r\nOK\x03", 5), 5);
    std::string got;
    while (got.size() < 5) {
        char buf[16];
        long n = Read(*port, buf, sizeof buf, 10s);
        ASSERT_GT(n, 0);
        got.append(buf, static_cast<size_t>(n));
    }
    EXPECT_EQ(got, "\r\nOK\x03");
    EXPECT_EQ(port->InputCount(), 0);
}

TEST(SerialLine, ReadWithNothingQueuedEndsEmpty) {
    Relay relay;
    auto port = transport::SerialTransport::Open(relay.PathA());
    ASSERT_TRUE(port);
    char c;
    EXPECT_EQ(Read(*port, &c, 1, 0ms), 0);
    EXPECT_EQ(Read(*port, &c, 1, 20ms), 0);
    EXPECT_EQ(transport::Drain(*port, Waits(), Waits().After(1s)), transport::Io::Ok);
}

TEST(SerialRelay, DamagesTheShareOfBytesAskedFor) {
    Relay relay({false, 1.0, 7});
    auto port = transport::SerialTransport::Open(relay.PathA());
    ASSERT_TRUE(port);
    std::string sent(200, 'A');
    ASSERT_EQ(Write(*port, sent.data(), sent.size(), 5s), 200);
    std::string got = ReadFd(relay.SlaveB(), 200);
    ASSERT_EQ(got.size(), 200u);
    for (char c : got)
        EXPECT_NE(c, 'A');
    EXPECT_EQ(relay.Damaged(), 200u);
}

// Which bytes of one direction are damaged depends on the seed alone: not
// on what the other direction carries, nor on how the writes are cut.
TEST(SerialRelay, ASeedDamagesTheSameBytesOfEachDirectionInEveryRun) {
    std::string sent(60'000, '\0');
    for (size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<char>(i * 7);
    auto damagedAtoB = [&](size_t cut, bool otherWayToo) {
        Relay relay({false, 1e-3, 42});
        auto port = transport::SerialTransport::Open(relay.PathA());
        EXPECT_TRUE(port);
        std::string got;
        for (size_t at = 0; at < sent.size(); at += cut) {
            if (otherWayToo) {
                const std::string back(500, 'b');
                EXPECT_EQ(::write(relay.SlaveB(), back.data(), back.size()), 500);
                char scrap[500];
                for (long got = 0, n = 1; got < 500 && n > 0; got += n)
                    n = Read(*port, scrap, sizeof scrap - static_cast<size_t>(got), 5s);
            }
            const size_t n = std::min(cut, sent.size() - at);
            EXPECT_EQ(Write(*port, sent.data() + at, n, 5s), static_cast<long>(n));
            got += ReadFd(relay.SlaveB(), n);
        }
        return got;
    };
    const std::string alone = damagedAtoB(3'001, false);
    EXPECT_NE(alone, sent);
    EXPECT_TRUE(alone == damagedAtoB(1'000, true));
    EXPECT_TRUE(alone == damagedAtoB(1'500, false));
}

TEST(SerialRelay, PassesNoFasterThanTheSetSpeed) {
    Relay relay({true, 0, 1});
    auto port = transport::SerialTransport::Open(relay.PathA());
    ASSERT_TRUE(port);
    ASSERT_TRUE(port->Device().Configure({4800, 8, serial::Parity::None, 1, serial::FlowControl::None}));
    std::string sent(480, 'x');  // one second of line at 4800 baud
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Write(*port, sent.data(), sent.size(), 10s), 480);
    EXPECT_EQ(ReadFd(relay.SlaveB(), 480), sent);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 900ms);
}

}  // namespace
