/*
 * Exercises the port driver against a pseudo-terminal instead of real hardware. A registry entry
 * maps COM7 to the slave side, the driver opens that, and the tests write and read the master side
 * as the remote receiver would. The fixture owns the single port and closes it after each test.
 * Time-out tests either use a zero time-out on bytes already queued, let an idle hook end the
 * wait, or run on a manual clock. Since a port's status keeps its last failure, tests that make
 * several calls clear it between them.
 */
#include "win/comm/portdrv/portdrv.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/clock.h"
#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "platform/serial/port.h"
#include "platform/serial/testing/pty.h"
#include "testsupport/realdata.h"

namespace {

using serial::testing::PtyPair;

// Port numbers count from zero, so COM7 is 6.
constexpr int kCom7 = 6;

// COM7 is the slave of a pty pair; the test plays the receiver on the master.
class PortDriver : public ::testing::Test {
protected:
    void SetUp() override {
        // The configuration directory is redirected before the registry is used, so that the port
        // mapping goes to the temporary directory and not to the user's own settings.
        env_.Set("XDG_CONFIG_HOME", cfg_.path().c_str());
        ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM7",
                                                os::RegValue::Text(pty_.SlavePath())));
    }
    void TearDown() override {
        // The sizes are shared by the whole process; without this the 64 bytes set by one test
        // would carry over into the next.
        PortSetQueueSizes(1050, 1050);
        if (port_)
            port_->Close();
    }
    // The status is not checked here, so each caller asserts it first. The fixture keeps
    // ownership; the returned pointer is valid until port_ is replaced.
    PortObject* Open(long baud = 9600) {
        port_ = PortOpenWin32(kCom7, baud, 'N', 8, 1);
        return port_.get();
    }
    // Puts bytes on the line and waits until the port has them all queued.
    void Feed(const std::string& bytes) {
        ASSERT_EQ(::write(pty_.Master(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        // Needs an empty input queue to start with, or older bytes would satisfy the count too
        // early. The loop has no time limit, so feed no more than the line can hold; 300 bytes is
        // the largest amount used here.
        while (port_->RxCount() < static_cast<int>(bytes.size()))
            PortDelayMs(*port_->waits, 1);
    }
    // The next n bytes the port sent (bounded wait).
    std::string Take(size_t n) {
        std::string got;
        // Each poll waits up to 1 ms, so a silent line ends the loop after about five seconds. The
        // short string is then returned, and the comparison in the test shows what did arrive.
        for (int polls = 0; got.size() < n && polls < 5000; ++polls) {
            pollfd pfd{pty_.Master(), POLLIN, 0};
            if (::poll(&pfd, 1, 1) == 1) {
                char buf[256];
                // Reading is capped at what is still wanted, so bytes beyond n stay on the line
                // for the next call.
                ssize_t r = ::read(pty_.Master(), buf, std::min(sizeof buf, n - got.size()));
                if (r > 0)
                    got.append(buf, static_cast<size_t>(r));
            }
        }
        return got;
    }

    // Members are destroyed in reverse order: the port goes before the pty it has open, and the
    // environment is restored before the directory it points to is removed.
    testsupport::TempDir cfg_;
    ostest::ScopedEnv env_;
    PtyPair pty_;
    std::unique_ptr<PortObject> port_;
};

TEST_F(PortDriver, OpensConfiguredAndMovesBytesBothWays) {
    ASSERT_EQ(Open(19200)->status, 0);
    EXPECT_EQ(port_->driver, kPortDriverSerial);
    // Asked of the master side, so this shows that the speed reached the terminal and not only the
    // driver's record.
    EXPECT_EQ(serial::SpeedOf(pty_.Master()), 19200u);
    ASSERT_EQ(PortWriteString(port_.get(), "group", kPortCrLf, 1000), 0);
    // count covers the 5 bytes of text; the CR and LF make the 7 bytes taken below.
    EXPECT_EQ(port_->count, 5);
    EXPECT_EQ(Take(7), "group\r\n");
    Feed("<OK\r\n");
    char line[16];
    EXPECT_EQ(PortReadLine(port_.get(), line, sizeof line, kPortCrLf, 1000), 0);
    EXPECT_STREQ(line, "<OK");
}

// Bytes already queued, then a read whose time-out has already run out: what
// the line holds at the deadline decides the result.
TEST_F(PortDriver, ReadLineCases) {
    struct Case {
        const char* name;
        std::string input;
        unsigned size;
        int terminator;
        // What the buffer must hold before its NUL, also when the read fails.
        std::string stored;
        int result;
    };
    // One byte of the size goes to the NUL: size 2 stores "A" and reports a full line at 'B'. A CR
    // at the end of the input is still undecided when time runs out: with CR LF as terminator it
    // is dropped as half of one, with 'Z' it is stored as data, and with no room left for it the
    // line counts as full.
    const std::vector<Case> cases = {
        {"crlf", "OK\r\n", 80, kPortCrLf, "OK", 0},
        {"lone cr kept", "A\rB\r\n", 80, kPortCrLf, "A\rB", 0},
        {"minus one is crlf too", "OK\r\nX", 80, kPortCrLfAlso, "OK", 0},
        {"nul terminator keeps cr lf", std::string("\r\n<OK"), 80, 0, "\r\n<OK", kPortNothingReceived},
        {"cr as terminator", "AB\rC", 80, 13, "AB", 0},
        {"lf as terminator keeps cr", "AB\r\nC", 80, 10, "AB\r", 0},
        {"size two holds one byte", "AB\r\n", 2, kPortCrLf, "A", kPortLineFull},
        {"stream without terminator fills", std::string(100, 'x'), 50, kPortCrLf, std::string(49, 'x'),
         kPortLineFull},
        {"pending cr stored at deadline", "A\r", 80, 'Z', "A\r", kPortNothingReceived},
        {"pending cr dropped at deadline", "A\r", 80, kPortCrLf, "A", kPortNothingReceived},
        {"pending cr without room", "A\r", 2, 'Z', "A", kPortLineFull},
    };
    ASSERT_EQ(Open()->status, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both resets matter: some cases leave bytes behind, such as the 'X' after "OK", and a
        // recorded kPortLineFull would spoil the next case's status check.
        port_->ClearStatus();
        PortDrainInput(port_.get());
        Feed(c.input);
        char buf[128];
        EXPECT_EQ(PortReadLine(port_.get(), buf, c.size, c.terminator, 0), c.result);
        EXPECT_EQ(std::string(buf, static_cast<size_t>(port_->count)), c.stored);
        EXPECT_EQ(buf[port_->count], '\0');
        // -8 is never recorded; -31 is.
        EXPECT_EQ(port_->status, c.result == kPortLineFull ? kPortLineFull : 0);
    }
}

TEST_F(PortDriver, ReadLineRefusesBadArgumentsAndRecordsThem) {
    ASSERT_EQ(Open()->status, 0);
    char buf[8];
    // Sizes 0 and 1 cannot hold a byte and its NUL; 256 and -3 are no accepted terminators.
    for (auto [size, terminator] : std::vector<std::pair<unsigned, int>>{{0, -2}, {1, -2}, {8, 256}, {8, -3}}) {
        port_->ClearStatus();
        EXPECT_EQ(PortReadLine(port_.get(), buf, size, terminator, 0), kPortInvalidArgument);
        EXPECT_EQ(port_->status, kPortInvalidArgument);
    }
    port_->ClearStatus();
    EXPECT_EQ(PortWriteString(port_.get(), "x", 300, 0), kPortInvalidArgument);
}

TEST_F(PortDriver, IdleHookRunsWhileWaitingAndItsAbortIsNotRecorded) {
    ASSERT_EQ(Open()->status, 0);
    int calls = 0;
    // The read below has no time limit, so only this hook can end it: the third call returns -50,
    // which becomes the read's result but leaves the status at 0.
    port_->waits->SetIdle([&] { return ++calls == 3 ? -50 : 0; });
    char buf[8];
    EXPECT_EQ(PortReadLine(port_.get(), buf, sizeof buf, kPortCrLf, -1), -50);
    EXPECT_EQ(port_->status, 0);
    // A timed byte read calls the hook at least once, even without time.
    calls = 0;
    port_->waits->SetIdle([&] { ++calls; return 0; });
    EXPECT_EQ(PortReadCharTimed(port_.get(), 0), kPortNothingReceived);
    EXPECT_EQ(calls, 1);
    // Feed itself waits in the same context and may run the hook, so calls is not checked from
    // here on.
    Feed("Q");
    EXPECT_EQ(PortReadCharTimed(port_.get(), 0), 'Q');
}

TEST_F(PortDriver, SetLineAcceptsAndRefuses) {
    ASSERT_EQ(Open()->status, 0);
    struct Case {
        long baud;
        char parity;
        int dataBits, stopBits;
        int result;
    };
    // 115200 and 115201 sit on either side of the baud limit, and 'e' shows that small letters are
    // accepted.
    for (const Case& c : std::vector<Case>{{115200, 'N', 8, 1, 0},
                                           {115201, 'N', 8, 1, kPortBadBaud},
                                           {9600, 'e', 7, 2, 0},
                                           {9600, 'X', 8, 1, kPortBadParity},
                                           {9600, 'N', 8, 0, kPortBadStopBits},
                                           {9600, 'N', 8, 3, kPortBadStopBits},
                                           {9600, 'N', 9, 1, kPortBadDataBits}}) {
        SCOPED_TRACE(c.baud);
        // SetLine returns the recorded status, so without this a refused case would make the next
        // good one appear to fail.
        port_->ClearStatus();
        EXPECT_EQ(port_->SetLine(c.baud, c.parity, c.dataBits, c.stopBits), c.result);
        EXPECT_EQ(port_->status, c.result);
    }
    // After the refusals, a good setting must still reach the terminal.
    port_->ClearStatus();
    ASSERT_EQ(port_->SetLine(38400, 'N', 8, 1), 0);
    EXPECT_EQ(serial::SpeedOf(pty_.Master()), 38400u);
}

TEST_F(PortDriver, WriteStringTerminators) {
    ASSERT_EQ(Open()->status, 0);
    // Empty text still sends its terminator.
    EXPECT_EQ(PortWriteString(port_.get(), "", kPortCrLf, 1000), 0);
    EXPECT_EQ(Take(2), "\r\n");
    // Unlike in reading, this value adds nothing when writing: the six bytes taken below are
    // "abc", "de" and 'Z', with no CR LF between them. count is 2 after the last write, as the
    // terminator is not counted.
    EXPECT_EQ(PortWriteString(port_.get(), "abc", kPortCrLfAlso, 1000), 0);
    EXPECT_EQ(PortWriteString(port_.get(), "de", 'Z', 1000), 0);
    EXPECT_EQ(port_->count, 2);
    EXPECT_EQ(Take(6), "abcdeZ");
}

TEST_F(PortDriver, TimedWriteThatNeverDrainsEndsOnlyByTheHook) {
    // Must come before Open, which copies the sizes into the port.
    PortSetQueueSizes(1050, 64);
    ASSERT_EQ(Open()->status, 0);
    int calls = 0;
    // Nobody reads the master side, so the write stalls and only the fifth hook call ends it.
    // count must then show a partial write.
    port_->waits->SetIdle([&] { return ++calls == 5 ? -77 : 0; });
    std::string big(1 << 20, 'z');  // far more than the line takes without a reader
    EXPECT_EQ(PortWriteBufferTimed(port_.get(), big.data(), static_cast<int>(big.size()), -1), -77);
    EXPECT_EQ(calls, 5);
    EXPECT_LT(port_->count, static_cast<int>(big.size()));
}

TEST_F(PortDriver, DrainInput) {
    ASSERT_EQ(Open()->status, 0);
    // Draining an empty line is a success too.
    EXPECT_EQ(PortDrainInput(port_.get()), 0);
    Feed(std::string(300, 'q'));
    EXPECT_EQ(PortDrainInput(port_.get()), 0);
    EXPECT_EQ(port_->RxCount(), 0);
}

TEST_F(PortDriver, FailedOpensKeepTheDefaultsAndCloseFreesThem) {
    // No such device, and a device another holder has.
    ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM8",
                                            os::RegValue::Text(cfg_.path().string() + "/none")));
    // Index 7 is COM8, mapped above to a path that does not exist.
    std::unique_ptr<PortObject> missing = PortOpenWin32(7, 9600, 'N', 8, 1);
    EXPECT_EQ(missing->status, kPortNotFound);
    // The helpers work on a port that failed to open, because its default operations answer
    // kPortNotSupported.
    EXPECT_EQ(PortDrainInput(missing.get()), kPortNotSupported);
    char buf[4];
    EXPECT_EQ(PortReadLine(missing.get(), buf, sizeof buf, kPortCrLf, 0), kPortNotSupported);
    EXPECT_EQ(missing->Close(), 0);

    ASSERT_EQ(Open()->status, 0);
    // The first port is still open here, which is what makes the second open fail.
    std::unique_ptr<PortObject> second = PortOpenWin32(kCom7, 9600, 'N', 8, 1);
    EXPECT_EQ(second->status, kPortInUse);
    EXPECT_EQ(second->Close(), 0);
}

TEST(PortDriverDelays, RunTheHookUntilTheirTimeHasPassed) {
    // With a manual clock the delays move time forward instead of sleeping, so the test takes no
    // real time.
    os::ManualClock clock;
    transport::WaitContext waits(&clock);
    int calls = 0;
    waits.SetIdle([&] { ++calls; return 0; });
    const auto start = clock.Monotonic();
    PortDelayTicks(waits, 3);  // 3 x 55 ms
    EXPECT_GE(clock.Monotonic() - start, std::chrono::milliseconds(165));
    EXPECT_GT(calls, 0);
    // A negative hook ends a delay at once, with its value.
    waits.SetIdle([] { return -9; });
    EXPECT_EQ(PortDelayMs(waits, 1000), -9);
}

// Two sessions, each with its own idle work and cancel: a wait runs only its
// own session's, and a cancel ends only that session's waits; on a manual
// clock a time-out passes without real waiting.
TEST_F(PortDriver, IdleWorkAndCancelBelongToTheSession) {
    os::ManualClock clock;
    // Both contexts share one clock but have their own hook and cancel state; only the first is
    // given to the port.
    transport::WaitContext first(&clock), second(&clock);
    int firstCalls = 0, secondCalls = 0;
    first.SetIdle([&] { ++firstCalls; return 0; });
    second.SetIdle([&] { ++secondCalls; return 0; });
    port_ = PortOpenWin32(kCom7, 9600, 'N', 8, 1, &first);
    ASSERT_EQ(port_->status, 0);
    const auto start = clock.Monotonic();
    char line[8];
    EXPECT_EQ(PortReadLine(port_.get(), line, sizeof line, kPortCrLf, 60'000), kPortNothingReceived);
    // The whole 60,000 ms must pass, no more and no less, when nothing arrives.
    EXPECT_EQ(clock.Monotonic() - start, std::chrono::minutes(1));
    EXPECT_GT(firstCalls, 0);
    EXPECT_EQ(secondCalls, 0);
    // The cancel comes before the read starts and still ends it, although the read has no time
    // limit.
    first.Cancel();
    EXPECT_EQ(PortReadLine(port_.get(), line, sizeof line, kPortCrLf, -1), transport::WaitContext::kCancelled);
    // The second context was not cancelled, so its delay runs to the end and returns 0.
    EXPECT_EQ(PortDelayMs(second, 100), 0);
    EXPECT_GT(secondCalls, 0);
}

TEST(PortDriverDummy, AnswersNotSupportedAndSurvivesClose) {
    // One shared object that the caller does not own, ready for use where no real port could be
    // made; hence the kPortNoMemory status.
    PortObject* dummy = PortGetDummy();
    EXPECT_EQ(dummy->status, kPortNoMemory);
    EXPECT_EQ(dummy->number, -1);
    EXPECT_EQ(dummy->driver, kPortDriverDummy);
    EXPECT_EQ(dummy->ReadChar(), kPortNotSupported);
    EXPECT_EQ(dummy->WriteChar('a'), kPortNotSupported);
    EXPECT_EQ(dummy->SetLine(9600, 'N', 8, 1), kPortNotSupported);
    EXPECT_EQ(dummy->RxCount(), kPortNotSupported);
    EXPECT_EQ(dummy->ModemStatus(), kPortNotSupported);
    std::vector<std::string> lines;
    EXPECT_EQ(dummy->Dump([&](const char* l) { lines.emplace_back(l); }), kPortNotSupported);
    EXPECT_EQ(lines, (std::vector<std::string>{"Port dump not supported for this driver", ""}));
    dummy->ClearStatus();
    EXPECT_EQ(dummy->status, 0);
    // Closed twice, as two holders would: nothing is released, it stays usable.
    EXPECT_EQ(dummy->Close(), 0);
    EXPECT_EQ(dummy->Close(), 0);
    EXPECT_EQ(PortGetDummy(), dummy);
    // Asking for the dummy again puts back the status that ClearStatus had reset.
    EXPECT_EQ(PortGetDummy()->status, kPortNoMemory);
}

TEST_F(PortDriver, DumpDescribesTheLine) {
    ASSERT_EQ(Open(19200)->status, 0);
    std::vector<std::string> lines;
    EXPECT_EQ(port_->Dump([&](const char* l) { lines.emplace_back(l); }), 0);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "");
    // The rate is padded to six columns, which gives 19200 one more space after it.
    EXPECT_EQ(lines[1], "Port type:  MS Windows  DCB BaudRate: 19200   ByteSize: 8  Parity: 0");
    // A quarter of the default receive size: 1050 / 4 is 262.
    EXPECT_EQ(lines[5], "XonLim: 262   XoffLim: 262   EofChr: 00  EvtChr: 00");
    EXPECT_EQ(lines[9], "8250:0000");
}

}  // namespace
