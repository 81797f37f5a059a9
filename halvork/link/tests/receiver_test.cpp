#include "halvork/link/receiver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "classlib/base/bytefield.h"
#include "halvork/link/tests/linkfixture.h"
#include "platform/serial/testing/pty.h"

namespace halvork {
namespace {

using testing::Boxes;
using testing::SimLink;

TEST(HalvorkVersionNumber, ReadsTheLeadingDecimal) {
    const std::pair<const char*, double> cases[] = {
        {"3.2", 3.2}, {"1.05", 1.05}, {"2.000a", 2.0}, {"12", 12}, {"", 0}, {"V2.0", 0}, {"3.", 3},
        {"1.1234567890123456789", 1.12345678901234},  // only 16 characters count
    };
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(VersionNumber(text), value) << text;
}

TEST(HalvorkReceiverSearch, FindsTheReceiverAtItsSpeedAndStopsWhenThePortWillNotOpen) {
    for (uint32_t baud : {9600u, 4800u, 57600u}) {
        SCOPED_TRACE(baud);
        SimLink link(baud);
        ISReceiver rx(link.waits);
        ASSERT_TRUE(rx.ConnectSerial(link.Port()));
        EXPECT_EQ(rx.nBaudRate, static_cast<int>(baud));
        EXPECT_TRUE(rx.Port().IsOpen());
        EXPECT_EQ(rx.Port().BaudRate(), static_cast<int>(baud));
    }
    SimLink link(9600);
    ISReceiver rx(link.waits);
    EXPECT_FALSE(rx.ConnectSerial("/dev/no-such-halvork-port"));
    // One failed open ends the search: no 2-second settle was waited.
    EXPECT_LT(link.Elapsed(), std::chrono::milliseconds(2000));
    EXPECT_FALSE(rx.Port().IsOpen());
}

TEST(HalvorkReceiverSearch, ASilentPortIsTriedAtEverySpeedThenClosed) {
    SimLink link(9600);
    link.sim->FallSilentAfter(0);
    ISReceiver rx(link.waits);
    EXPECT_FALSE(rx.ConnectSerial(link.Port()));
    EXPECT_FALSE(rx.Port().IsOpen());
    EXPECT_GE(link.Elapsed(), std::chrono::milliseconds(7 * 2000));
}

TEST(HalvorkReceiverVersion, TheCapabilityTable) {
    struct Case {
        const char* what;
        simrx::SimVersion version;
        uint8_t model;
        bool glonass, rtcmV3, glonassCorrections;
    } cases[] = {
        {"product 1.05", {true, true, "G2A", "3.100", "HalvorK RX", "1.05"}, 0, false, false, false},
        {"product 1.1", {true, true, "G2A", "3.100", "HalvorK RX", "1.1"}, 0, false, true, false},
        {"product 2.000", {true, true, "G2A", "3.100", "HalvorK RX", "2.000"}, 0, true, true, false},
        {"product 0", {true, true, "G2A", "3.100", "HalvorK RX", "0"}, 0, false, false, false},
        {"product without digits", {true, true, "G2A", "3.100", "HalvorK RX", "beta"}, 0, false, false, false},
        {"card 3.2", {true, true, "L1A", "3.2", "HalvorK RX", "1.05"}, 0, false, false, true},
        {"card 3.2 of a lower-case DX", {true, true, "L1A", "3.2", "halvore dx", "1.0"}, 1, false, true, true},
        {"DX with a G card", {true, true, "G2A", "1.0", "HalvorE DX", "1.0"}, 1, true, true, true},
        {"DX without a G", {true, true, "L1A", "1.0", "HalvorE DX", "1.0"}, 1, false, true, false},
        {"no product", {true, false, "G2A", "3.000", "", ""}, 0, false, false, false},
        {"nothing", {false, false, "", "", "", ""}, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimLink link(9600);
        link.sim->SetVersion(c.version);
        ISReceiver rx(link.waits);
        ASSERT_TRUE(rx.ConnectSerial(link.Port()));
        EXPECT_EQ(rx.nReceiverModel, c.model);
        EXPECT_EQ(rx.bSupportsGlonass, c.glonass);
        EXPECT_EQ(rx.bSupportsRtcmV3, c.rtcmV3);
        EXPECT_EQ(rx.bSupportsGlonassCorrections, c.glonassCorrections);
    }
}

TEST(HalvorkReceiverVersion, TheCardRuleLooksAtTheModelFromBeforeTheReply) {
    SimLink link(9600);
    link.sim->SetVersion({true, true, "L1A", "3.2", "HalvorE DX", "1.0"});
    ISReceiver rx(link.waits);
    ASSERT_TRUE(rx.ConnectSerial(link.Port()));
    EXPECT_TRUE(rx.bSupportsGlonassCorrections);
    // Asked again, the link already knows a DX: the card's version no longer counts.
    ASSERT_TRUE(rx.ReadVersion());
    EXPECT_FALSE(rx.bSupportsGlonassCorrections);
}

TEST(HalvorkReceiverBluetooth, ConnectsAndIdentifiesOverTheLibrary) {
    SimLink link(0, true);
    link.sim->SetVersion({true, true, "G2A", "3.300", "HalvorE DX", "1.2"});
    Boxes boxes;
    ISReceiver rx(link.waits);
    ASSERT_TRUE(rx.ConnectBluetooth(testing::kAddress));
    EXPECT_EQ(rx.nReceiverModel, 1);
    EXPECT_TRUE(rx.bSupportsGlonass);
    const uint8_t other[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(rx.ConnectBluetooth(other));
    EXPECT_EQ(boxes.shown.back(),
              "Unable to connect to receiver. Please ensure that the Bluetooth dongle is plugged in and the receiver "
              "is on.");
}

// A frame: sync, header of `header` bytes, body, 4 CRC bytes (never checked).
std::string Frame(uint16_t id, const std::string& body, uint8_t header = 28, uint16_t announced = 0xFFFF) {
    std::string f(header, '\0');
    f[0] = '\xAA';
    f[1] = '\x44';
    f[2] = '\x12';
    f[3] = static_cast<char>(header);
    bytefield::PutLE(f.data() + 4, id);
    bytefield::PutLE(f.data() + 8, announced == 0xFFFF ? static_cast<uint16_t>(body.size()) : announced);
    return f + body + "\x01\x02\x03\x04";
}

struct PtyReceiver {
    PtyReceiver() : rx(waits) { EXPECT_TRUE(rx.Port().Open(pty.SlavePath(), 9600)); }
    void Arrive(const std::string& bytes) {
        ASSERT_EQ(::write(pty.Master(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    os::ManualClock clock;
    transport::WaitContext waits{&clock};
    serial::testing::PtyPair pty;
    ISReceiver rx;
};

TEST(HalvorkReadLog, TakesOneFrameAndLeavesOrDropsTheRestAsTheyDeserve) {
    {
        SCOPED_TRACE("a reply line before the log goes with it; a wrong CRC is accepted");
        PtyReceiver p;
        p.Arrive("<OK\r\n" + Frame(37, "abcd") + "tail");
        ASSERT_TRUE(p.rx.ReadLog(2000));
        EXPECT_EQ(p.rx.GetLogId(), 37);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.rx.LogArea()) + 28, 4), "abcd");
        EXPECT_EQ(p.rx.Port().FillCount(), 4);
    }
    {
        SCOPED_TRACE("a partial frame stays for the next call");
        PtyReceiver p;
        const std::string frame = Frame(99, std::string(100, 'x'));
        p.Arrive("\r\n" + frame.substr(0, 60));
        EXPECT_FALSE(p.rx.ReadLog(500));
        EXPECT_EQ(p.rx.Port().FillCount(), 62);
        p.Arrive(frame.substr(60));
        ASSERT_TRUE(p.rx.ReadLog(500));
        EXPECT_EQ(p.rx.GetLogId(), 99);
        EXPECT_EQ(p.rx.Port().FillCount(), 0);
    }
    {
        SCOPED_TRACE("an announced length of 3000 is thrown away with up to 2048 bytes behind it");
        PtyReceiver p;
        p.Arrive("x" + Frame(5, std::string(3000, 'y'), 28, 3000));
        EXPECT_FALSE(p.rx.ReadLog(500));
        EXPECT_EQ(p.rx.Port().FillCount(), 1 + 28 + 3000 + 4 - 3 - 1 - 2048);
    }
    {
        SCOPED_TRACE("a header shorter than its fixed fields is not taken as one");
        PtyReceiver p;
        p.Arrive("x" + Frame(37, "", 4) + "rest-of-the-reply");
        EXPECT_FALSE(p.rx.ReadLog(500));
        EXPECT_EQ(p.rx.Port().Find(0, "\xAA\x44\x12", 3), -1);
    }
    {
        SCOPED_TRACE("a frame longer than the log area is refused and left");
        PtyReceiver p;
        p.Arrive("x" + Frame(5, std::string(2030, 'y')));
        EXPECT_FALSE(p.rx.ReadLog(500));
        EXPECT_EQ(p.rx.Port().FillCount(), 1 + 28 + 2030 + 4);
    }
    {
        SCOPED_TRACE("nothing at all");
        PtyReceiver p;
        EXPECT_FALSE(p.rx.ReadLog(0));
    }
}

TEST(HalvorkDeleteGroup, SucceedsOnlyWhenTheReceiverTookIt) {
    SimLink link(9600);
    ISReceiver rx(link.waits);
    ASSERT_TRUE(rx.ConnectSerial(link.Port()));
    // No POWERUP group yet: the receiver refuses.
    EXPECT_FALSE(rx.DeleteGroup());
    EXPECT_EQ(rx.SendChecked("group add POWERUP\r\n"), Response::Ok);
    EXPECT_TRUE(rx.DeleteGroup());
    EXPECT_EQ(link.sim->Commands().back(), "group del POWERUP");
    link.sim->FallSilentAfter(0);
    EXPECT_FALSE(rx.DeleteGroup());
}

}  // namespace
}  // namespace halvork
