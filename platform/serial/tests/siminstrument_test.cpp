/*
 * Tests SimInstrument through a small echo dialect, with the test playing the PC on the other end
 * of a pty or relay. Send and Receive move raw bytes on the port's descriptor, while the
 * instrument's thread answers by itself. The tests therefore wait on Noise, WaitHeard, WaitQuiet
 * or the reply before they check its state.
 */
#include "platform/serial/testing/siminstrument.h"

#include <poll.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/serial/port.h"

namespace {

using serial::testing::SimInstrument;

// Answers each line "X\n" with "<X>\n"; "FAST\n" moves it to 19,200 Bd.
class EchoInstrument : public SimInstrument {
public:
    explicit EchoInstrument(Options options) : SimInstrument(options) { Start(); }
    ~EchoInstrument() override { Stop(); }
    std::vector<std::string> Blocks(std::vector<std::string> blocks) { return Mangle(std::move(blocks)); }

private:
    void Serve() override {
        // A silence of 50 ms returns to Run, which checks for a stop and calls again. A line
        // interrupted by a longer pause loses its first part, so tests send whole lines.
        std::optional<std::string> line = ReadUntil("\n", 256, 50);
        if (!line)
            return;
        if (*line == "FAST\n") {
            SetBaud(19200);  // before the answer, which the PC takes as done
            Write("<FAST>\n");
            return;
        }
        // The line always ends in a newline here, so "B\n" becomes "<B>\n".
        Write("<" + line->substr(0, line->size() - 1) + ">\n");
    }
};

std::unique_ptr<serial::Port> OpenAt(const std::string& path, uint32_t baud) {
    auto port = serial::Port::Open(path);
    if (port) {
        serial::LineSettings settings;
        settings.baud = baud;
        port->Configure(settings);
    }
    return port;
}

// What arrives on the PC side until `count` bytes, or silence of a second.
std::string Receive(int fd, size_t count) {
    // The count only ends the waiting: extra bytes in the last read are kept, so an overlong reply
    // fails the comparison.
    std::string got;
    while (got.size() < count) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 1000) != 1)
            break;
        char buf[256];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

// ASSERT_EQ needs a void function, and a failure leaves only this helper, not the calling test.
void Send(int fd, const std::string& bytes) { ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

TEST(SimInstrument, HearsOnlyAtItsOwnSpeedAndFollowsASwitch) {
    for (bool relay : {false, true}) {
        SCOPED_TRACE(relay ? "behind a relay" : "on a pty");
        SimInstrument::Options options;
        options.baud = 9600;
        options.relay = relay;
        EchoInstrument instrument(options);

        auto wrong = OpenAt(instrument.PortPath(), 4800);
        ASSERT_TRUE(wrong);
        Send(wrong->Fd(), "A\n");
        // A relay passes bytes on in its own time: wait until both arrived.
        for (int i = 0; i < 5000 && instrument.Noise() < 2; ++i)
            ::usleep(1000);
        EXPECT_EQ(instrument.Noise(), 2u);
        EXPECT_EQ(instrument.Heard(), "");
        // The port must be closed first, as a second open of the same path is refused.
        wrong.reset();

        auto port = OpenAt(instrument.PortPath(), 9600);
        ASSERT_TRUE(port);
        Send(port->Fd(), "B\nFAST\n");
        // The 11 bytes are 4 for "<B>\n" and 7 for "<FAST>\n". Waiting for them matters because
        // the speed is compared when a byte is read: reconfiguring earlier could turn unread input
        // into noise.
        EXPECT_EQ(Receive(port->Fd(), 11), "<B>\n<FAST>\n");
        EXPECT_EQ(instrument.Baud(), 19200u);
        serial::LineSettings fast;
        fast.baud = 19200;
        ASSERT_TRUE(port->Configure(fast));
        Send(port->Fd(), "C\n");
        EXPECT_EQ(Receive(port->Fd(), 4), "<C>\n");
        EXPECT_EQ(instrument.Heard(), "B\nFAST\nC\n");
    }
}

TEST(SimInstrument, FallsSilentMidway) {
    EchoInstrument instrument({});
    auto port = OpenAt(instrument.PortPath(), 9600);
    ASSERT_TRUE(port);
    instrument.FallSilentAfter(1);
    Send(port->Fd(), "1\n2\n");
    ASSERT_TRUE(instrument.WaitHeard(4));
    // WaitHeard can return before the second line has been handled, as a byte is logged before
    // Serve sees it.
    instrument.WaitQuiet();
    EXPECT_EQ(Receive(port->Fd(), 8), "<1>\n");
    EXPECT_TRUE(instrument.Silent());
}

TEST(SimInstrument, MischiefDropsDuplicatesAndSwapsRepeatably) {
    std::vector<std::string> blocks;
    for (int i = 0; i < 200; ++i)
        blocks.push_back(std::to_string(i));
    SimInstrument::Options options;
    options.mischief = {0.1, 0.1, 0.1, 7};
    // Each instrument has its own generator, so equal seeds give equal results; a second call on
    // one instrument would continue its sequence instead.
    EchoInstrument a(options), b(options);
    std::vector<std::string> first = a.Blocks(blocks), second = b.Blocks(blocks);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, blocks);
    size_t out_of_order = 0;
    // Dropped blocks leave the numbers rising and duplicates leave them equal, so only a swap can
    // make one smaller than the one before.
    for (size_t i = 1; i < first.size(); ++i)
        out_of_order += std::stoi(first[i]) < std::stoi(first[i - 1]);
    EXPECT_GT(out_of_order, 0u);
    EXPECT_EQ(EchoInstrument({}).Blocks(blocks), blocks);  // no mischief: as given
}

TEST(SimInstrument, KeepsAFileList) {
    EchoInstrument instrument({});
    instrument.AddFile("A.DAT", "abc", 0x21, 86400);
    instrument.AddFile("B.DAT", "");
    ASSERT_TRUE(instrument.FindFile("A.DAT"));
    EXPECT_EQ(instrument.FindFile("A.DAT")->attributes, 0x21);
    EXPECT_EQ(instrument.Files().size(), 2u);
    EXPECT_TRUE(instrument.RemoveFile("B.DAT"));
    EXPECT_FALSE(instrument.RemoveFile("B.DAT"));
    EXPECT_FALSE(instrument.FindFile("B.DAT"));
}

}  // namespace
