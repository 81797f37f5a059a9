/*
 * Checks how one binary log is picked out of a byte stream. Each case queues its bytes on a socket
 * pair, and ReadFrom runs the real transport and buffered reader over them until a log is accepted
 * or the manual clock reaches the time limit. The cases cover damaged, oversized and nested logs,
 * where the reader must drop a candidate without losing a sound log behind it.
 */
#include "lissomar/core/oem4log.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "classlib/base/bytefield.h"
#include "lissomar/testing/simreceiver.h"
#include "platform/os/clock.h"
#include "platform/transport/rfcommtransport.h"

namespace lissomar {
namespace {

using testing::MakeLog;

// Bytes queued on a socket, read back as one log on a manual clock.
struct Reading {
    bool ok = false;
    Oem4Log log;
};
Reading ReadFrom(const std::string& bytes, size_t limit = kMaxLogBytes) {
    int fd[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0);
    // All bytes are sent before anything is read, on one thread, so the send buffer must take the
    // longest case whole or the send would block.
    int size = 1 << 20;
    ::setsockopt(fd[1], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    EXPECT_EQ(::send(fd[1], bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    os::ManualClock clock;
    transport::WaitContext waits(&clock);
    // The sending end stays open during the read, so input that is cut short ends by the time
    // limit and not by an end of stream.
    transport::RfcommTransport t(fd[0]);
    Reading r;
    BufferedReader reader(t, waits);
    r.ok = ReadOem4Log(reader, std::chrono::milliseconds(1000), limit, &r.log);
    ::close(fd[0]);
    ::close(fd[1]);
    return r;
}

// Each case gives the log that must be read, or none.
TEST(Oem4Log, ReadsOnlySoundLogsAndResyncsToTheNextOne) {
    const std::string good = MakeLog(147, std::string(16, 'm'));
    std::string flipped = good;
    // Byte 30 lies in the body, behind the 28-byte header, so the header still reads well and the
    // checksum alone gives the damage away.
    flipped[30] ^= 0x01;
    std::string shortHeader = MakeLog(147, "x");
    // Byte 3 is the header's own length. A header of 9 bytes would end before its message length
    // field is complete.
    shortHeader[3] = 9;
    // 28 + 4319 + 4 = 4351 bytes is the largest log; one more is refused.
    const std::string largest = MakeLog(8192, std::string(4319, 'z'));
    const std::string tooLarge = MakeLog(8192, std::string(4320, 'z'));
    // A log cut off by a sound one: its announced length takes that one in.
    const std::string cutOff = MakeLog(5, std::string(200, 'q')).substr(0, 40);
    struct Case {
        const char* what;
        std::string bytes;
        // The limit counts the whole log: 28 + 2100 + 4 = 2132 bytes is over kSearchLogBytes,
        // though the log itself is sound.
        size_t limit;
        std::string log;
    } cases[] = {
        {"sound", good, kMaxLogBytes, good},
        {"after noise and a false sync", std::string(10'000, '\x55') + "\xAA\x44\x13" + good, kMaxLogBytes, good},
        {"one CRC bit", flipped, kMaxLogBytes, ""},
        {"one CRC bit, then a sound log", flipped + largest, kMaxLogBytes, largest},
        {"a sound log inside a refused one", cutOff + good + std::string(200, 'p'), kMaxLogBytes, good},
        {"header shorter than its length field", shortHeader, kMaxLogBytes, ""},
        {"header shorter than its length field, then a sound log", shortHeader + good, kMaxLogBytes, good},
        {"4351 bytes", largest, kMaxLogBytes, largest},
        {"4352 bytes", tooLarge, kMaxLogBytes, ""},
        {"over the search's limit", MakeLog(37, std::string(2100, 'v')), kSearchLogBytes, ""},
        {"cut short", good.substr(0, good.size() - 1), kMaxLogBytes, ""},
        {"nothing", "", kMaxLogBytes, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reading r = ReadFrom(c.bytes, c.limit);
        EXPECT_EQ(r.ok, !c.log.empty());
        if (r.ok) {
            EXPECT_EQ(std::string(r.log.bytes.begin(), r.log.bytes.end()), c.log);
        }
    }
    Reading r = ReadFrom(good);
    EXPECT_EQ(r.log.Id(), 147);
    // The message length counts the body alone, without header and checksum.
    EXPECT_EQ(r.log.MessageLength(), 16u);
}

}  // namespace
}  // namespace lissomar
