/*
 * Tests the serial side against a simulated receiver on a pseudo-terminal: setting the line, the
 * order in which speeds are tried, picking the port name from the version answer, and the speed
 * change when a connection opens. The search and connection tests share SerialSearch, whose manual
 * clock spares them the real waits. A connection is opened only after DetectBaudRate has found the
 * receiver, since opening builds on the speed and port name found there.
 */
#include "lissomar/core/comport.h"

#include <gtest/gtest.h>

#include "lissomar/core/filecommands.h"
#include "lissomar/testing/simreceiver.h"
#include "platform/serial/testing/fakelines.h"
#include "platform/serial/testing/pty.h"

namespace lissomar {
namespace {

using testing::SimHvReceiver;

// A receiver on a pty at one speed, searched for on a manual clock.
struct SerialSearch {
    // The receiver runs on a real thread while the clock is manual, so the settle hook lets it go
    // quiet before time moves on. The members' order matters: waits points to clock and port uses
    // waits, so each must be built after the one it needs.
    explicit SerialSearch(SimHvReceiver::Setup setup) : sim(setup), waits(&clock), port(waits) {
        clock.SetSettle([this] { sim.WaitQuiet(); });
    }
    SimHvReceiver sim;
    os::ManualClock clock;
    transport::WaitContext waits;
    CComPort port;
};

// The line drops DTR and RTS where the device has modem lines; a device
// without them (a pseudo-terminal) is set all the same.
TEST(SerialLine, RunsAtItsSpeedWithDtrAndRtsDropped) {
    serial::testing::PtyPair pty;
    auto port = transport::SerialTransport::Open(pty.SlavePath());
    ASSERT_TRUE(port);
    ASSERT_EQ(port->Lines(), nullptr);
    SetReceiverLine(*port, 57600);
    EXPECT_EQ(port->Baud(), 57600u);
    // Read from the other end of the pair, which shows that the device itself was set and the
    // speed not merely remembered.
    EXPECT_EQ(serial::SpeedOf(pty.Master()), std::optional<uint32_t>(57600));

    serial::testing::FakeLines::State lines;
    lines.dtr = lines.rts = true;  // as opening a terminal leaves them
    port->Device().UseLineControl(std::make_unique<serial::testing::FakeLines>(&lines));
    SetReceiverLine(*port, 115200);
    EXPECT_FALSE(lines.dtr);
    EXPECT_FALSE(lines.rts);
    EXPECT_EQ(port->Baud(), 115200u);
}

TEST(ReceiverSearch, FindsTheReceiverAtItsSpeed) {
    // The attempts follow from the search order listed in the next test: 9600 is first, 115200
    // second and 57600 sixth.
    struct Case {
        uint32_t baud;
        size_t attempts;
    } cases[] = {{9600, 1}, {115200, 2}, {57600, 6}};
    for (const auto& c : cases) {
        SerialSearch s({.baud = c.baud, .port = "COM2"});
        ASSERT_EQ(s.port.DetectBaudRate(s.sim.PortPath()), CComPort::Search::Found) << c.baud;
        EXPECT_EQ(s.port.DetectedBaud(), c.baud);
        EXPECT_EQ(s.port.Tried().size(), c.attempts) << c.baud;
        EXPECT_EQ(s.port.Tried().back(), c.baud);
        EXPECT_EQ(s.port.ReceiverPortName(), "COM2");
        EXPECT_FALSE(s.port.IsOpen()) << "the search leaves the port closed";
        if (c.attempts > 1) {
            EXPECT_GT(s.sim.Noise(), 0u) << "commands at the wrong speeds were noise to it";
        }
    }
}

TEST(ReceiverSearch, SevenSilentAttemptsFindNothing) {
    // 1200 is not among the speeds tried, so each attempt meets silence, including the second one
    // at 9600 that ends the search.
    SerialSearch s({.baud = 1200});
    EXPECT_EQ(s.port.DetectBaudRate(s.sim.PortPath()), CComPort::Search::NoAnswer);
    EXPECT_EQ(s.port.Tried(), (std::vector<uint32_t>{9600, 115200, 38400, 4800, 19200, 57600, 9600}));
    // A path that cannot be opened is told apart from a receiver that stays silent.
    EXPECT_EQ(s.port.DetectBaudRate("/nonexistent/tty"), CComPort::Search::PortFailed);
    EXPECT_FALSE(s.port.LastError().empty());
}

TEST(ReceiverSearch, PortNamesAreSearchedInOrder) {
    struct Case {
        const char* answers;
        CComPort::Search result;
        // "XCOM2" also contains "COM2", so the longer name has to be looked for first. "USB1" is
        // reported without its digit, and "ICOM" contains "COM" but no number, so it matches
        // nothing.
        const char* name;
    } cases[] = {{"XCOM2", CComPort::Search::Found, "XCOM2"},
                 {"USB1", CComPort::Search::Found, "USB"},
                 {"COM3", CComPort::Search::Found, "COM3"},
                 {"ICOM", CComPort::Search::NoPortName, ""}};
    for (const auto& c : cases) {
        SerialSearch s({.port = c.answers});
        EXPECT_EQ(s.port.DetectBaudRate(s.sim.PortPath()), c.result) << c.answers;
        EXPECT_EQ(s.port.ReceiverPortName(), c.name);
    }
}

TEST(SerialConnection, SwitchesTheReceiverTo115200UnlessOnUsb) {
    {
        SerialSearch s({.baud = 9600, .port = "COM1"});
        ASSERT_EQ(s.port.DetectBaudRate(s.sim.PortPath()), CComPort::Search::Found);
        ASSERT_TRUE(s.port.OpenConnection(s.sim.PortPath()));
        // The switch is the last command heard, so nothing followed it at the old speed. The
        // receiver and the line must then both be at 115200, or the directory listing below would
        // get no answer.
        EXPECT_EQ(s.sim.Commands().back(), "com COM1 115200");
        EXPECT_EQ(s.sim.Baud(), 115200u);
        EXPECT_EQ(s.sim.LineSpeed(), 115200u);
        s.sim.AddCardFile("F.GPS", "data");
        EXPECT_EQ(ListDirectory(*s.port.Link()).size(), 1u) << "the link works at the new speed";
    }
    {
        // A receiver naming its port USB gets no speed change, so the line stays at the 9600 where
        // it was found.
        SerialSearch s({.baud = 9600, .port = "USB"});
        ASSERT_EQ(s.port.DetectBaudRate(s.sim.PortPath()), CComPort::Search::Found);
        ASSERT_TRUE(s.port.OpenConnection(s.sim.PortPath()));
        EXPECT_EQ(s.sim.LineSpeed(), 9600u);
        // The simulated version answer says "HvK-RX"; the query returns the model without that
        // prefix.
        EXPECT_EQ(QueryModelSerial(*s.port.Link()), "RX");
    }
}

}  // namespace
}  // namespace lissomar
