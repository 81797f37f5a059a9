#include "nerabell/port/portwrapper.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "nerabell/port/testing/memoryzmodem.h"
#include "nerabell/port/tests/ptyports.h"
#include "nerabell/port/zmodem.h"
#include "platform/os/clock.h"
#include "platform/serial/port.h"
#include "platform/serial/testing/fakelines.h"

namespace nerabell::port {
namespace {

namespace fs = std::filesystem;
namespace fr = testing::frames;
using Millis = std::chrono::milliseconds;

class Wrapper : public testing::PtyPorts {
protected:
    void SetUp() override {
        PtyPorts::SetUp();
        PortLibInit();
    }
    void TearDown() override {
        PortLibTerm();
        PtyPorts::TearDown();
    }
    PortHandle Open(int32_t readTimeout = 200) {
        PortSettings s;
        s.portIndex = kFirstCom - 1;
        s.baud = 115200;
        s.parity = kParityNone;
        s.stopBits = kStopOne;
        s.readTimeout = readTimeout;
        return PortOpen(&s);
    }
};

TEST_F(Wrapper, OpenFillsDefaultTimeoutsAndSettingsReadBack) {
    struct Case {
        uint8_t parity;
        int32_t stop;
        uint8_t parityBack;
        int32_t stopBack;
    } cases[] = {
        {kParityNone, kStopTwo, kParityNone, kStopTwo},
        {0, kStopOne, kParityNone, kStopOne},  // the line runs without parity, and says so
        {kParityEven, 0, kParityEven, kStopOne},
        {200, 9, kParityNone, kStopOne},  // unknown codes fall back to none and one
        {kParitySpace, kStopOne, kParitySpace, kStopOne},
    };
    for (const auto& c : cases) {
        PortSettings s;
        s.portIndex = kFirstCom - 1;
        s.parity = c.parity;
        s.stopBits = c.stop;
        s.callerValue3 = 77;
        PortHandle h = PortOpen(&s);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(s.readTimeout, 3000);
        EXPECT_EQ(s.writeTimeout, 3000);
        PortSettings back;
        ASSERT_EQ(PortGetConfig(h, &back), 1);
        EXPECT_EQ(back.parity, c.parityBack);
        EXPECT_EQ(back.stopBits, c.stopBack);
        EXPECT_EQ(back.baud, 9600);
        EXPECT_EQ(back.sendBufferSize, 4096);
        EXPECT_EQ(back.callerValue3, 77);
        EXPECT_EQ(PortClose(h), 0);
        EXPECT_EQ(PortGetConfig(h, &back), 0);
        EXPECT_EQ(back.readTimeout, 0);
    }
    PortSettings missing;
    missing.portIndex = 98;
    EXPECT_EQ(PortOpen(&missing), nullptr);
}

TEST_F(Wrapper, HandshakeTurnsXonXoffOnInTheLayer) {
    PortHandle h = Open();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(PortSetHandshake(h, 1), 1);
    ComPortConfig c;
    ASSERT_EQ(ComPortGetConfig(h, &c), kComOk);
    EXPECT_EQ(c.xonXoff, 1);
    // A later settings change keeps it.
    PortSettings s;
    ASSERT_EQ(PortGetConfig(h, &s), 1);
    s.baud = 19200;
    ASSERT_EQ(PortSetConfig(h, s), 1);
    ASSERT_EQ(ComPortGetConfig(h, &c), kComOk);
    EXPECT_EQ(c.xonXoff, 1);
    EXPECT_EQ(c.baud, 19200);
    ASSERT_EQ(PortSetHandshake(h, 0), 1);
    ASSERT_EQ(ComPortGetConfig(h, &c), kComOk);
    EXPECT_EQ(c.xonXoff, 0);
}

bool WaitForRx(PortHandle h, size_t count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (static_cast<size_t>(PortRxCount(h)) < count) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The writer thread frees the ring's room only after the device has taken
// the bytes, a moment after the peer may already read them.
bool WaitForTxRoom(PortHandle h, int32_t room) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (PortTxFree(h) < room) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST_F(Wrapper, LinesEndAtCrLfAndALoneCrIsKept) {
    PortHandle h = Open(50);
    ASSERT_NE(h, nullptr);
    struct Case {
        std::string input;
        int32_t size;
        int32_t result;
        std::string line;
    } cases[] = {
        {"AB\r\n", 16, 2, "AB"},
        {"A\rB\r\n", 16, 3, "A\rB"},
        {"\r\n", 16, 0, ""},
        {"0123456789abcdefXY\r\n", 16, 0, "0123456789abcde"},  // no end within 15 bytes
        {"no end", 16, 0, "no end"},                              // time-out, partial line kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        PortFlushRx(h);
        Feed(c.input);
        // The whole input is in the ring before the read, so the read's short
        // time-out can only end a line that has no end.
        ASSERT_TRUE(WaitForRx(h, c.input.size()));
        char buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(PortReadLine(h, buffer, c.size), c.result);
        EXPECT_EQ(std::string(buffer, c.line.size()), c.line);
        if (c.result > 0) {
            EXPECT_EQ(buffer[c.result], '\0');
        }
        // Let what is left of the input arrive, then drop it.
        uint8_t rest;
        while (PortReadByte(h, &rest)) {
        }
    }
}

TEST_F(Wrapper, BlocksMoveWholeAndAFullRingStopsAWrite) {
    PortHandle h = Open(2000);
    ASSERT_NE(h, nullptr);
    std::string block;
    for (int i = 0; i < 5000; ++i) block += static_cast<char>(i % 253);
    std::thread feeder([&] { Feed(block); });
    std::string got(block.size(), '\0');
    EXPECT_EQ(PortRead(h, reinterpret_cast<uint8_t*>(got.data()), 5000), 5000);
    feeder.join();
    EXPECT_EQ(got, block);

    const auto* data = reinterpret_cast<const uint8_t*>(block.data());
    EXPECT_EQ(PortWrite(h, data, 4000), 4000);
    EXPECT_EQ(PortTxPending(h), 0);  // drained
    EXPECT_EQ(Take(4000), block.substr(0, 4000));

    ComPortSuspendWriter(h);
    std::string big(10000, 'x');
    EXPECT_EQ(PortWrite(h, reinterpret_cast<const uint8_t*>(big.data()), 10000), 4095);
    EXPECT_EQ(PortTxFree(h), 0);
    EXPECT_EQ(PortWriteString(h, "more"), 0);
    ComPortResumeWriter(h);
    EXPECT_EQ(Take(4095).size(), 4095u);
    ASSERT_TRUE(WaitForTxRoom(h, 4));
    EXPECT_EQ(PortWriteString(h, "tail"), 4);
    EXPECT_EQ(Take(4), "tail");
}

// The time-outs of the wrapper's reads and of the ZMODEM class on a port
// run on the process clock: with a manual clock installed they pass at once,
// each counted in full and once, while every byte the device sent before
// still arrives.
// A settings change or a close waits for the queue to leave, unless the
// caller's stop says so: then the queue is dropped, never sent later.
TEST_F(Wrapper, AStopEndsTheDrainOfASettingsChangeOrCloseAndDropsTheQueue) {
    const struct {
        const char* what;
        bool close;
    } cases[] = {{"settings change", false}, {"close", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PortHandle h = Open();
        ASSERT_NE(h, nullptr);
        ComPortConfig held;
        ASSERT_EQ(ComPortGetConfig(h, &held), kComOk);
        held.ctsHandshake = 1;
        ASSERT_EQ(ComPortSetConfig(h, held), kComOk);
        serial::testing::FakeLines::State lines;
        lines.status = serial::kDsr;  // CTS off holds the output
        ComPortDevice(h)->UseLineControl(std::make_unique<serial::testing::FakeLines>(&lines));
        for (char ch : std::string("held")) ASSERT_EQ(ComPortWriteByte(h, static_cast<uint8_t>(ch)), kComOk);
        int asked = 0;
        auto stop = [&] { return ++asked > 2; };
        if (c.close) {
            EXPECT_EQ(PortClose(h, stop), 0);
            EXPECT_GT(asked, 2);
            continue;
        }
        PortSettings s;
        ASSERT_EQ(PortGetConfig(h, &s), 1);
        ASSERT_EQ(PortSetConfig(h, s, stop), 1);  // also lifts the handshake
        EXPECT_EQ(ComPortTxUnsent(h), 0);
        lines.status = serial::kCts | serial::kDsr;
        ASSERT_EQ(ComPortWriteByte(h, '!'), kComOk);
        EXPECT_EQ(Take(1), "!") << "nothing dropped was sent";
        EXPECT_EQ(PortClose(h), 0);
    }
}

class ManualClockPort : public Wrapper {
protected:
    void SetUp() override {
        Wrapper::SetUp();
        previous_ = os::SetClock(&clock_);
    }
    void TearDown() override {
        os::SetClock(previous_);
        Wrapper::TearDown();
    }
    void Restart() { start_ = clock_.Monotonic(); }
    Millis Elapsed() const { return std::chrono::duration_cast<Millis>(clock_.Monotonic() - start_); }

    os::ManualClock clock_;
    os::Clock* previous_ = nullptr;
    std::chrono::steady_clock::time_point start_ = clock_.Monotonic();
};

TEST_F(ManualClockPort, AReadThatRunsOutOfBytesTimesOutOnTheClock) {
    constexpr int32_t kTimeout = 3000;
    struct Case {
        const char* what;
        std::string input;
        std::function<int32_t(PortHandle)> read;
        int32_t result;
    } cases[] = {
        {"a byte from a silent line", "",
         [](PortHandle h) {
             uint8_t byte = 0;
             return PortReadByte(h, &byte);
         },
         0},
        {"a block that stops short", "AB",
         [](PortHandle h) {
             uint8_t buffer[5] = {};
             return PortRead(h, buffer, sizeof buffer);
         },
         2},
        {"a line without its end", "no end",
         [](PortHandle h) {
             char buffer[16] = {};
             return PortReadLine(h, buffer, sizeof buffer);
         },
         0},
    };
    PortHandle h = Open(kTimeout);
    ASSERT_NE(h, nullptr);
    int pumped = 0;
    auto pump = SetMessagePump([&] { ++pumped; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Feed(c.input);
        Restart();
        pumped = 0;
        EXPECT_EQ(c.read(h), c.result);
        EXPECT_EQ(Elapsed(), Millis(kTimeout));
        EXPECT_EQ(PortRxPending(h), 0);
        EXPECT_GT(pumped, 0) << "the owner's messages flow while the read waits";
    }
    SetMessagePump(pump);
}

// The receiver's waits, down to the port's, are the clock's: the short wait
// for the sender's last word after ZFIN, and the silence of a sender gone in
// the middle of a file.
TEST_F(ManualClockPort, ZmodemGivesUpOnASilentSenderOnTheClock) {
    struct Case {
        const char* what;
        std::string script;
        int result;
        Millis atLeast, below;
        bool fileKept;
    } cases[] = {
        {"silent after ZFIN", fr::WholeFile("f.txt", "payload") + fr::Hex(ZFIN), ZModem::kDone, Millis(2000),
         Millis(4000), true},
        {"gone in the middle of a file",
         fr::Binary(ZFILE) + fr::Subpacket(fr::FileInfo("f.bin", 90000), 'k') + fr::Binary(ZDATA, 0) +
             fr::Subpacket(std::string(1024, 'd'), 'i'),
         ZModem::kFailed, Millis(4000), Millis(60'000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dst;
        PortHandle h = Open(1000);
        ASSERT_NE(h, nullptr);
        ZModem z;
        z.Begin(h, dst.path());
        Feed(c.script);
        Restart();
        EXPECT_EQ(z.ReceiveFiles(), c.result);
        EXPECT_GE(Elapsed(), c.atLeast);
        EXPECT_LT(Elapsed(), c.below);
        if (c.fileKept) {
            std::ifstream in(dst.path() / "f.txt");
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "payload");
        } else {
            EXPECT_TRUE(fs::is_empty(dst.path()));
        }
        EXPECT_EQ(PortClose(h), 0);
    }
}

// A Cancel while a send waits for room on a line that takes nothing more
// ends the wait within one slice, as a cancel rather than a failed line.
TEST_F(ManualClockPort, CancelWhileASendWaitsForRoomEndsIt) {
    PortHandle h = Open(1000);
    ASSERT_NE(h, nullptr);
    const fs::path source = cfg_.path() / "big.bin";
    std::ofstream(source, std::ios::binary) << std::string(1 << 20, 's');
    std::atomic<bool> cancel{false}, lineRuns{false}, finished{false};
    bool full = false;
    // The line takes nothing until the first wait that finds no room or no
    // input, where the user cancels; it runs again once the owner's
    // messages flow after that, which they do not while a write waits.
    // The bytes wait in the ring, or in the device when they went straight
    // to it.
    clock_.SetSettle([&] {
        if (!cancel) {
            pollfd device{ComPortDevice(h)->Fd(), POLLOUT, 0};
            full = PortTxFree(h) < kComRingSize / 2 || ::poll(&device, 1, 0) == 0;
            cancel = true;
        }
    });
    auto pump = SetMessagePump([&] {
        if (cancel) lineRuns = true;
    });
    std::thread line([&] {
        char buffer[4096];
        while (!finished) {
            if (!lineRuns) {
                std::this_thread::yield();
                continue;
            }
            pollfd p{Master(), POLLIN, 0};
            if (::poll(&p, 1, 10) == 1 && ::read(Master(), buffer, sizeof buffer) <= 0) break;
        }
    });
    ZModem z;
    z.SetCancel(&cancel);
    z.Begin(h, {});
    Feed(fr::Hex(ZRINIT, fr::kCrc32Flags) + fr::Hex(ZRPOS, 0));
    EXPECT_EQ(z.SendFiles({source}), ZModem::kCancelled);
    lineRuns = true;  // for End's drain, also when the owner's messages never flowed
    finished = true;
    line.join();
    SetMessagePump(pump);
    EXPECT_TRUE(full) << "the cancel came while the send waited for room";
}

TEST(PortChecksumTest, PublishedCheckValuesAndArguments) {
    uint16_t digits[9];
    for (int i = 0; i < 9; ++i) digits[i] = static_cast<uint16_t>(0x7700 | ('1' + i));  // high bytes ignored
    struct Case {
        int32_t type;
        uint32_t start, value;
    } cases[] = {
        {kChecksumCrc16, 0x1234, 0x31C3},     {kChecksumSum8, 0, 0xDD},
        {kChecksumCrc32, 0, 0x340BC6D9},      {kChecksumCrc16From, 0, 0x31C3},
        {kChecksumCrc32From, 0xFFFFFFFF, 0x340BC6D9},
    };
    for (auto c : cases) {
        uint32_t v = c.start;
        ASSERT_EQ(PortChecksum(c.type, &v, digits, 9), 1) << c.type;
        EXPECT_EQ(v, c.value) << c.type;
    }
    // The shift-in form equals type 3 once two zero bytes have been fed.
    uint16_t padded[11] = {};
    std::copy(digits, digits + 9, padded);
    uint32_t shifted = 0;
    ASSERT_EQ(PortChecksum(kChecksumCrc16ShiftIn, &shifted, padded, 11), 1);
    EXPECT_EQ(shifted, 0x31C3u);
    uint32_t kept = 0xABCD;
    EXPECT_EQ(PortChecksum(kChecksumCrc16, &kept, digits, 0), 1);
    EXPECT_EQ(kept, 0xABCDu);
    EXPECT_EQ(PortChecksum(6, &kept, digits, 9), 0);
    EXPECT_EQ(PortChecksum(kChecksumCrc16, &kept, nullptr, 9), 0);
    EXPECT_EQ(PortChecksum(kChecksumCrc16, nullptr, digits, 9), 0);
}

TEST(PortWrapperMisc, IndexRangeWaitAndPump) {
    EXPECT_EQ(PortIndexValid(49), 1);
    EXPECT_EQ(PortIndexValid(50), 0);
    EXPECT_EQ(PortIndexValid(-1), 0);
    EXPECT_EQ(PortLibVersion(), 0x20001);
    int pumped = 0;
    auto old = SetMessagePump([&] { ++pumped; });
    EXPECT_EQ(PortWaitMs(nullptr, 0), 0u);
    EXPECT_EQ(pumped, 0);
    EXPECT_GE(PortWaitMs(nullptr, 15), 15u);
    EXPECT_GT(pumped, 0);
    SetMessagePump(old);
}

// On a session's waits the wait keeps their clock and ends at their stop:
// a cancel, or idle work that says so, also one a peer causes meanwhile.
TEST(PortWrapperMisc, AWaitOnASessionsWaitsEndsAtItsStop) {
    struct Case {
        const char* what;
        bool cancelBefore;
        bool cancelBySettle;   // a peer cancels once the wait has begun
        bool idleBySettle;     // the idle work says stop once a peer has run
        uint32_t elapsed;
    } cases[] = {
        {"no stop", false, false, false, 1500},
        {"cancelled before", true, false, false, 0},
        {"cancelled while waiting", false, true, false, 0},
        {"idle work says stop", false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        os::ManualClock clock;
        transport::WaitContext waits(&clock);
        bool stopNow = false, idleRan = false;
        waits.SetIdle([&] {
            idleRan = true;
            return stopNow ? transport::WaitContext::kCancelled : 0;
        });
        if (c.cancelBefore)
            waits.Cancel();
        clock.SetSettle([&] {
            if (c.cancelBySettle)
                waits.Cancel();
            stopNow = c.idleBySettle;
        });
        const auto start = clock.Monotonic();
        EXPECT_EQ(PortWaitMs(nullptr, 1500, waits), c.elapsed);
        EXPECT_EQ(clock.Monotonic() - start, std::chrono::milliseconds(c.elapsed));
        EXPECT_EQ(idleRan, !c.cancelBefore) << "the idle work stands for the pump";
    }
}

}  // namespace
}  // namespace nerabell::port
