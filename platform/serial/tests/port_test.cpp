/*
 * Checks opening, configuring and naming serial ports against pseudo-terminals, so no hardware is
 * needed. Most tests open side A of a Relay and look at what the Port reports back. Modem lines,
 * breaks and error counts, which a pty lacks, come from a FakeLines object whose State the test
 * changes and reads directly. The last test follows COM names through the user registry to device
 * paths.
 */
#include "platform/serial/port.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "platform/serial/testing/fakelines.h"
#include "platform/serial/testing/pty.h"
#include "testsupport/realdata.h"

namespace {

using namespace std::chrono_literals;
using serial::Port;
using serial::testing::Relay;

// Linux lets a process with CAP_SYS_ADMIN open a terminal despite its exclusive mode (TIOCEXCL),
// so under root that mode alone would not give this refusal.
TEST(SerialPort, SecondOpenIsRefusedAsInUseEvenForRoot) {
    Relay relay;
    auto first = Port::Open(relay.PathA());
    ASSERT_TRUE(first);
    serial::OpenError error{};
    std::string message;
    EXPECT_FALSE(Port::Open(relay.PathA(), &error, &message));
    EXPECT_EQ(error, serial::OpenError::InUse);
    EXPECT_NE(message.find("in use"), std::string::npos);
    // Releasing the first port must free the path, which shows that the refusal came from its
    // holder.
    first.reset();
    EXPECT_TRUE(Port::Open(relay.PathA()));
}

TEST(SerialPort, OpenFailuresSayWhy) {
    testsupport::TempDir dir;
    struct Case {
        std::string path;
        serial::OpenError error;
    } cases[] = {
        {(dir / "missing").string(), serial::OpenError::NotFound},
        {"/dev/null", serial::OpenError::NotATerminal},
    };
    for (const auto& c : cases) {
        serial::OpenError error{};
        std::string message;
        EXPECT_FALSE(Port::Open(c.path, &error, &message)) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
        EXPECT_NE(message.find(c.path), std::string::npos) << message;
    }
}

// 14400, 28800, 128000 and 256000 have no B constant in Linux's termios. The speed is read back
// from the device, so a rate rounded to a neighbour would fail.
TEST(SerialPort, EverySpeedIsSetIncludingThoseWithoutConstants) {
    Relay relay;
    auto port = Port::Open(relay.PathA());
    ASSERT_TRUE(port);
    for (uint32_t baud : {300u, 1200u, 2400u, 4800u, 9600u, 14400u, 19200u, 28800u, 38400u, 57600u, 115200u,
                          128000u, 230400u, 256000u}) {
        serial::LineSettings s;
        s.baud = baud;
        std::string message;
        ASSERT_TRUE(port->Configure(s, &message)) << baud << ": " << message;
        EXPECT_EQ(port->DeviceBaud(), baud);
    }
}

TEST(SerialPort, FramingParityAndFlowAreAcceptedAndBadValuesRefused) {
    Relay relay;
    auto port = Port::Open(relay.PathA());
    ASSERT_TRUE(port);
    for (auto parity : {serial::Parity::None, serial::Parity::Odd, serial::Parity::Even, serial::Parity::Mark,
                        serial::Parity::Space})
        for (auto flow : {serial::FlowControl::None, serial::FlowControl::XonXoff, serial::FlowControl::RtsCts}) {
            serial::LineSettings s{19200, 7, parity, 2, flow};
            EXPECT_TRUE(port->Configure(s));
        }
    // Each entry breaks one field only (9 data bits, 3 stop bits, speed 0), and the message must
    // name that field.
    struct Bad {
        serial::LineSettings s;
        const char* says;
    } bad[] = {
        {{9600, 9, serial::Parity::None, 1, serial::FlowControl::None}, "data bits"},
        {{9600, 8, serial::Parity::None, 3, serial::FlowControl::None}, "stop bits"},
        {{0, 8, serial::Parity::None, 1, serial::FlowControl::None}, "speed"},
    };
    for (const auto& b : bad) {
        std::string message;
        EXPECT_FALSE(port->Configure(b.s, &message));
        EXPECT_NE(message.find(b.says), std::string::npos) << message;
    }
    // The refused settings had 8 or 9 data bits, so a 7 can only come from the accepted ones.
    EXPECT_EQ(port->Settings().dataBits, 7);  // a refusal leaves the last good settings
}

TEST(SerialPort, PtyHasNoLinesAndCountsTheCarrierAsPresent) {
    Relay relay;
    auto port = Port::Open(relay.PathA());
    ASSERT_TRUE(port);
    EXPECT_FALSE(port->LinesAvailable());
    EXPECT_TRUE(port->Carrier());
    EXPECT_FALSE(port->TakeErrors().Any());
}

TEST(SerialPort, FakeLinesCarryStatusBreaksAndErrorCounts) {
    Relay relay;
    auto port = Port::Open(relay.PathA());
    ASSERT_TRUE(port);
    // This is declared after port and so would be destroyed before it; the reset at the end closes
    // the port while FakeLines can still use its pointer to the state.
    serial::testing::FakeLines::State state;
    port->UseLineControl(std::make_unique<serial::testing::FakeLines>(&state));
    EXPECT_TRUE(port->LinesAvailable());
    EXPECT_TRUE(port->Carrier());
    // With CTS as the only bit set the carrier is gone, though ModemStatus still returns the rest.
    state.status = serial::kCts;
    EXPECT_FALSE(port->Carrier());
    EXPECT_EQ(port->ModemStatus(), serial::kCts);

    EXPECT_TRUE(port->SendBreak(1ms));
    EXPECT_EQ(state.breaks, 1);
    EXPECT_FALSE(state.breakOn);

    state.counters.parity = 3;
    state.counters.framing = 1;
    auto e = port->TakeErrors();
    EXPECT_EQ(e.parity, 3u);
    EXPECT_EQ(e.framing, 1u);
    EXPECT_FALSE(port->TakeErrors().Any());  // counted once

    EXPECT_TRUE(port->SetDtr(true));
    EXPECT_TRUE(state.dtr);
    port.reset();  // closing drops DTR and RTS
    EXPECT_FALSE(state.dtr);
    EXPECT_FALSE(state.rts);
}

TEST(SerialPort, ComNamesMapThroughTheRegistryElseToTtyS) {
    testsupport::TempDir dir;
    ostest::ScopedEnv env;
    // Set before the first lookup, so that the results do not depend on ports stored in the user's
    // own configuration.
    env.Set("XDG_CONFIG_HOME", dir.path().c_str());
    EXPECT_EQ(serial::DevicePathOf("COM1"), "/dev/ttyS0");
    EXPECT_EQ(serial::DevicePathOf("\\\\.\\com12"), "/dev/ttyS11");
    EXPECT_EQ(serial::DevicePathOf("/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(serial::DevicePathOf("COM0"), std::nullopt);
    EXPECT_EQ(serial::DevicePathOf("COMx"), std::nullopt);

    Relay relay;
    ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM5",
                                            os::RegValue::Text(relay.PathA())));
    EXPECT_EQ(serial::DevicePathOf("COM5"), relay.PathA());
    // A port list's line leads back to its number, whatever device it showed.
    EXPECT_EQ(serial::DevicePathOf("COM5 (" + relay.PathA() + ")"), relay.PathA());
    // The number decides and the path in brackets is ignored; without a valid number, as in COMx
    // below, even a plausible path gives nothing.
    EXPECT_EQ(serial::DevicePathOf("COM5 (/dev/gone)"), relay.PathA());
    EXPECT_EQ(serial::DevicePathOf("COMx (/dev/ttyS0)"), std::nullopt);
    // PortPresent counts from 0, so 4 is COM5.
    EXPECT_TRUE(serial::PortPresent(4));
    EXPECT_FALSE(serial::PortPresent(-1));
    auto port = Port::Open(*serial::DevicePathOf("COM5"));
    ASSERT_TRUE(port);
    EXPECT_TRUE(serial::PortPresent(4));  // in use, still present
}

}  // namespace
