/*
 * Tests the COM port classes from both sides. A recording port logs its open, configure and close
 * steps, so a table of changes can be checked against the exact sequence each one causes on a
 * closed or an open port. The fixture names one end of a relay as COM7 in the user registry; the
 * later tests open the real channel there and talk to it from the relay's other end, the last with
 * the sz program as sender. The registry value must be set before a channel is opened, which SetUp
 * sees to.
 */
#include "win/comm/win32/comm_win.h"

#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "indep/zmodem/receiver.h"
#include "indep/zmodem/transportchannel.h"
#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "platform/serial/testing/fakelines.h"
#include "platform/serial/testing/pty.h"
#include "testsupport/realdata.h"

namespace {

using serial::testing::Relay;

// The port side alone: what each change does to a closed and to an open port.
class RecordingPort : public TCommunicationComPort {
public:
    RecordingPort() : TCommunicationComPort(TComPortSettings{}, 4096, 4096) {}
    unsigned short Configure() override {
        // Logged before the outcome is known, so a refused configure still shows in the log.
        log += "configure ";
        // Baud 600 plays the setting a port refuses, which lets a test make Configure fail without
        // a device.
        return Settings().baud == 600 ? kCommOpenFailed : TComPort::Configure();
    }
    void Close() override {
        log += "close ";
        TCommunicationComPort::Close();
    }
    void PurgeInput() override {}
    void PurgeOutput() override {}
    // The assignment also yields the return value: no bytes moved and error word 0.
    unsigned short Read(char*, unsigned short, unsigned short* count) override { return *count = 0; }
    unsigned short Write(const char*, unsigned short, unsigned short* count) override { return *count = 0; }
    std::string log;

protected:
    unsigned short OpenDevice() override {
        log += "open ";
        // Port 9 is refused before the base class sets the open flag, so the port stays closed.
        return Settings().port == 9 ? kCommOpenFailed : TCommunicationComPort::OpenDevice();
    }
};

TEST(ComPort, ChangesReconfigureOnlyAnOpenPort) {
    struct Case {
        const char* what;
        bool openFirst;
        std::function<unsigned short(TComPort&)> change;
        unsigned short word;
        const char* log;
        bool openAfter;
    };
    TComPortSettings other;
    other.port = 2;
    TComPortSettings unopenable;
    unopenable.port = 9;
    // The logs are exact sequences. Moving an open port gives "configure" twice: the shared Open
    // configures already, and the change configures once more after it. A refused port ends at
    // "open " because OpenDevice fails before Configure is reached.
    const Case cases[] = {
        {"closed: a setting is only stored", false, [](TComPort& p) { return p.ChangeBaud(19200); }, 0, "", false},
        {"open: a setting is applied", true, [](TComPort& p) { return p.ChangeParity(1); }, 0, "configure ", true},
        {"open: a refused setting leaves it open", true, [](TComPort& p) { return p.ChangeBaud(600); },
         kCommOpenFailed, "configure ", true},
        {"the same port changes nothing", true, [](TComPort& p) { return p.ChangePort(0); }, 0, "", true},
        {"closed: another port is only stored", false, [](TComPort& p) { return p.ChangePort(3); }, 0, "", false},
        {"open: another port reopens", true, [](TComPort& p) { return p.ChangePort(3); }, 0,
         "close open configure configure ", true},
        {"settings open a closed port", false, [&](TComPort& p) { return p.ChangeSettings(other); }, 0,
         "open configure configure ", true},
        {"settings the port refuses leave it closed", true, [&](TComPort& p) { return p.ChangeSettings(unopenable); },
         kCommOpenFailed, "close open ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingPort port;
        // Opening and the open check go through the channel base while the change gets the
        // TComPort base, so each row also shows that both bases share one open state.
        TCommunication& channel = port;
        if (c.openFirst) {
            ASSERT_EQ(channel.Open(), 0);  // the channel's Open configures too
        }
        EXPECT_EQ(port.log, c.openFirst ? "open configure " : "");
        // Drops the opening steps, leaving only what the change itself does.
        port.log.clear();
        EXPECT_EQ(c.change(port), c.word);
        EXPECT_EQ(port.log, c.log);
        EXPECT_EQ(channel.IsOpen(), c.openAfter);
    }
    RecordingPort refused;
    // The port is still closed, so the refused speed is stored without an error and first fails
    // inside OpenAndConfigure.
    refused.ChangeBaud(600);
    EXPECT_EQ(refused.OpenAndConfigure(), kCommOpenFailed);
    EXPECT_EQ(refused.log, "open configure close ") << "a port that cannot be configured is closed again";
    EXPECT_FALSE(refused.IsOpen());
}

// COM7 (port index 6) is side A of a relay.
class CommWin : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the registry is used, so that the port entry goes to the temporary directory
        // and not to the user's own configuration.
        env_.Set("XDG_CONFIG_HOME", cfg_.path().c_str());
        ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM7",
                                                os::RegValue::Text(relay_.PathA())));
    }
    TComPortSettings Settings(uint32_t baud = 9600) {
        TComPortSettings s;
        // Ports count from 0, so 6 is the COM7 entered in SetUp.
        s.port = 6;
        s.baud = baud;
        return s;
    }

    // Members are destroyed in reverse order, so the directory outlives the environment setting
    // that names it.
    testsupport::TempDir cfg_;
    ostest::ScopedEnv env_;
    Relay relay_;
};

TEST_F(CommWin, OpensConfiguresAndMovesBytes) {
    TCommunicationComWindows comm(Settings(), 4096, 4096);
    EXPECT_FALSE(comm.IsOpen());
    ASSERT_EQ(comm.Open(), 0) << comm.LastError();
    EXPECT_EQ(comm.Port()->DeviceBaud(), 9600u);
    unsigned short count = 0;
    EXPECT_EQ(comm.Write("ping", 4, &count), 0);
    EXPECT_EQ(count, 4);
    char buf[8] = {};
    ASSERT_EQ(::read(relay_.SlaveB(), buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "ping");

    EXPECT_EQ(comm.Read(buf, sizeof buf, &count), 0);  // nothing queued: 0 bytes, no error
    EXPECT_EQ(count, 0);
    ASSERT_EQ(::write(relay_.SlaveB(), "pong", 4), 4);
    ASSERT_TRUE(comm.WaitForInput(std::chrono::seconds(10)));
    std::string got;
    // The four bytes may arrive in pieces, so reads are joined until all are there. Each wait is
    // bounded, so a lost byte ends the loop and fails the comparison below.
    while (got.size() < 4 && comm.WaitForInput(std::chrono::seconds(10))) {
        ASSERT_EQ(comm.Read(buf, sizeof buf, &count), 0);
        got.append(buf, count);
    }
    EXPECT_EQ(got, "pong");
    // A pty has no modem lines: the carrier counts as present, no error words.
    EXPECT_TRUE(comm.IsCarrier());
    EXPECT_EQ(comm.GetErrors(), 0);
    comm.Close();
    // A closed channel has no error word of its own: it answers with the no-carrier word.
    EXPECT_EQ(comm.Read(buf, 1, &count), kCommNoCarrier);
    EXPECT_EQ(comm.GetErrors(), kCommNoCarrier);
}

TEST_F(CommWin, MissingCarrierAndLineErrorsShowInTheErrorWord) {
    TCommunicationComWindows comm(Settings(), 4096, 4096);
    ASSERT_EQ(comm.Open(), 0);
    serial::testing::FakeLines::State lines;
    lines.status = serial::kCts | serial::kDsr;  // no carrier
    comm.Port()->UseLineControl(std::make_unique<serial::testing::FakeLines>(&lines));
    lines.counters.framing = 2;
    lines.counters.overrun = 1;
    // The word is 0x20 | 0x10 | 0x04 = 0x34. Two framing errors still set just one bit, since the
    // word tells kinds of error and not their number.
    EXPECT_EQ(comm.GetErrors(), kCommNoCarrier | kCommFraming | kCommOverrun);
    // The counters have not moved since the last call, so the line errors are gone, while the
    // missing carrier is a lasting state and is reported again.
    EXPECT_EQ(comm.GetErrors(), kCommNoCarrier);  // counted once
    EXPECT_FALSE(comm.IsCarrier());
}

TEST_F(CommWin, OnlyTheTransferSpeedsAreAccepted) {
    for (uint32_t baud : {300u, 9600u, 14400u, 115200u}) {
        TCommunicationComWindows comm(Settings(baud), 4096, 4096);
        EXPECT_EQ(comm.Open(), 0) << baud;
    }
    for (uint32_t baud : {600u, 28800u, 230400u}) {
        TCommunicationComWindows comm(Settings(baud), 4096, 4096);
        // Open includes Configure, so an unsupported speed fails the opening and leaves no link
        // behind.
        EXPECT_EQ(comm.Open(), kCommOpenFailed) << baud;
        EXPECT_FALSE(comm.IsOpen());
    }
    struct Case {
        uint32_t baud;
        unsigned ms;
    } perByte[] = {{9600, 2}, {115200, 1}, {300, 34}};
    // The division is whole-number: 10000 / 9600 is 1, plus 1 gives 2; 115200 gives 0 + 1; 300
    // gives 33 + 1. The added 1 keeps fast speeds from yielding a zero wait.
    for (const auto& c : perByte)
        EXPECT_EQ(TCommunicationComWindows(Settings(c.baud), 4096, 4096).ByteTimeMs(), c.ms);
}

TEST_F(CommWin, ASecondUserIsRefusedAndChangesReconfigure) {
    TCommunicationComWindows first(Settings(), 4096, 4096), second(Settings(), 4096, 4096);
    ASSERT_EQ(first.Open(), 0);
    EXPECT_EQ(second.Open(), kCommOpenFailed);
    EXPECT_NE(second.LastError().find("in use"), std::string::npos);

    EXPECT_EQ(second.ChangeBaud(19200), 0);  // closed: only stored
    EXPECT_EQ(second.Settings().baud, 19200u);
    EXPECT_FALSE(second.IsOpen());

    EXPECT_EQ(first.ChangeBaud(38400), 0);
    EXPECT_EQ(first.Port()->DeviceBaud(), 38400u);
    // A refused speed reports its error but must not close the port, which the last check
    // confirms.
    EXPECT_EQ(first.ChangeBaud(28800), kCommOpenFailed);
    EXPECT_EQ(first.ChangePort(6), 0);  // same port: nothing happens
    EXPECT_TRUE(first.IsOpen());
}

TEST_F(CommWin, CarriesAZmodemReceiveFromSz) {
    if (!serial::testing::HaveProgram("sz"))
        GTEST_SKIP() << "lrzsz is not installed";
    testsupport::TempDir src, dst;
    std::ofstream(src / "ALMANAC.TXT") << "almanac body\n";
    TCommunicationComWindows comm(Settings(38400), 4096, 4096);
    ASSERT_EQ(comm.Open(), 0);
    // The sender sits on side B, so its bytes cross the relay to reach the COM7 side.
    serial::testing::ChildOnTty sz({"sz", "-q", "ALMANAC.TXT"}, relay_.SlaveB(), src.path().string());
    // The channel works on the link owned by comm and on its waits, so comm has to stay open until
    // the session is over.
    zmodem::TransportChannel channel(*comm.Link(), comm.Waits());
    zmodem::ZmodemSession session(channel);
    session.timeoutSeconds = 2;
    std::vector<std::filesystem::path> received;
    EXPECT_EQ(zmodem::ZmodemReceive(session, dst.path(), &received), 0);
    ASSERT_EQ(received.size(), 1u);
    // The name was sent in capitals and is expected in lower case on the receiving side.
    std::ifstream in(dst / "almanac.txt");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "almanac body");
    // An exit code of 0 shows that the sender, too, saw the transfer end properly.
    EXPECT_EQ(sz.Wait(60), 0);
}

}  // namespace
