/*
 * Exercises ISReceiver against a simulated receiver and against raw bytes on a pty. The search and
 * version tests connect through SimLink, whose manual clock lets the receiver settle, and then
 * compare the fields filled from the version reply. The log tests write hand-built frames into the
 * master end of a pty, so lengths, CRC and the return to the next frame are checked byte by byte
 * with no simulator answering. Version logs are also fed straight to the parsing functions, and
 * the POWERUP group is deleted over a live link.
 */
#include "halvork/link/receiver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "classlib/base/bytefield.h"
#include "classlib/base/crc32.h"
#include "halvork/link/tests/linkfixture.h"
#include "platform/serial/testing/pty.h"

namespace halvork {
namespace {

using testing::Boxes;
using testing::SimLink;

TEST(HalvorkVersionNumber, ReadsTheLeadingDecimal) {
    // Trailing text after the number is ignored ("2.000a" gives 2.0), while text that does not
    // start with a digit gives 0, as does an empty one.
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
        // The open port must really run at the found speed, not just the field that reports it.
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
    // Silent from the start, so no speed gets an answer and the search has to walk its whole list.
    link.sim->FallSilentAfter(0);
    ISReceiver rx(link.waits);
    EXPECT_FALSE(rx.ConnectSerial(link.Port()));
    EXPECT_FALSE(rx.Port().IsOpen());
    // Seven settles of two seconds make 14000 ms, counted on the manual clock and not in real
    // time.
    EXPECT_GE(link.Elapsed(), std::chrono::milliseconds(7 * 2000));
}

// Neighbouring rows isolate one rule each. From product 1.05 to 1.1 only RTCMV3 turns on, and
// 2.000 adds GLONASS. A DX has RTCMV3 even at 1.0 and takes GLONASS from the G in its card's name.
// Card version 3.100 reads as 3.1 and so falls short of the 3.2 that brings GLONASS corrections.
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
        // A new link for each row, because the result also depends on the model the link already
        // knows.
        ISReceiver rx(link.waits);
        ASSERT_TRUE(rx.ConnectSerial(link.Port()));
        EXPECT_EQ(rx.nReceiverModel, c.model);
        EXPECT_EQ(rx.bSupportsGlonass, c.glonass);
        EXPECT_EQ(rx.bSupportsRtcmV3, c.rtcmV3);
        EXPECT_EQ(rx.bSupportsGlonassCorrections, c.glonassCorrections);
    }
}

// The card's 3.2 grants GLONASS corrections only while the link does not yet know a DX, and the
// same reply then sets the model to DX. So the first read gives true and a second read of the
// unchanged reply gives false, the L1A card having no G that would grant them to a DX.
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
    // The socket variant installs a backend that lists one device, so the address 1 to 6 used
    // below matches nothing and has to end in the message box.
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

// A frame: sync, header of `header` bytes, body, its CRC.
std::string Frame(uint16_t id, const std::string& body, uint8_t header = 28, uint16_t announced = 0xFFFF) {
    std::string f(header, '\0');
    f[0] = '\xAA';
    f[1] = '\x44';
    f[2] = '\x12';
    // Byte 3 holds the header's length; the message id at offset 4 and the body length at offset 8
    // are 16-bit little-endian values.
    f[3] = static_cast<char>(header);
    bytefield::PutLE(f.data() + 4, id);
    // `announced` states a body length other than the true one. 0xFFFF means "use the true size",
    // so that value itself cannot be announced.
    bytefield::PutLE(f.data() + 8, announced == 0xFFFF ? static_cast<uint16_t>(body.size()) : announced);
    f += body;
    std::string crc(4, '\0');
    // The CRC covers sync, header and body, so it is taken once all three are in place.
    bytefield::PutLE(crc.data(), nTestCrc32::Compute(reinterpret_cast<const unsigned char*>(f.data()),
                                                     static_cast<int>(f.size())));
    return f + crc;
}

// A receiver opened directly on a pty, without the search, so that a test decides each byte that
// arrives. The order of the members matters: `waits` holds the address of `clock`, and `rx` is
// built from `waits` and opens the path of `pty`, so `rx` must come last. It is then also
// destroyed first, while the others still exist.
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
        SCOPED_TRACE("a reply line before the log goes with it");
        PtyReceiver p;
        p.Arrive("<OK\r\n" + Frame(37, "abcd") + "tail");
        ASSERT_TRUE(p.rx.ReadLog(2000));
        EXPECT_EQ(p.rx.GetLogId(), 37);
        // The body begins at offset 28, the header length that Frame uses by default.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.rx.LogArea()) + 28, 4), "abcd");
        EXPECT_EQ(p.rx.Port().FillCount(), 4);
    }
    {
        SCOPED_TRACE("a partial frame stays for the next call");
        PtyReceiver p;
        const std::string frame = Frame(99, std::string(100, 'x'));
        // The whole frame is 28 + 100 + 4 = 132 bytes. Only 60 arrive, behind a line end of two,
        // and all 62 must still be buffered after the timeout.
        p.Arrive("\r\n" + frame.substr(0, 60));
        EXPECT_FALSE(p.rx.ReadLog(500));
        EXPECT_EQ(p.rx.Port().FillCount(), 62);
        p.Arrive(frame.substr(60));
        ASSERT_TRUE(p.rx.ReadLog(500));
        EXPECT_EQ(p.rx.GetLogId(), 99);
        EXPECT_EQ(p.rx.Port().FillCount(), 0);
    }
    {
        SCOPED_TRACE("nothing at all");
        PtyReceiver p;
        EXPECT_FALSE(p.rx.ReadLog(0));
    }
}

// A refused frame loses only its sync bytes: the reader goes on to the next
// sound frame, also one that begins inside the refused one.
TEST(HalvorkReadLog, RefusedFramesAreSkippedToTheNextSoundOne) {
    std::string flipped = Frame(37, "abcd");
    // Offset 29 is the second body byte. The CRC was made before the bit is flipped, so it no
    // longer matches.
    flipped[29] ^= 0x04;
    std::string badCrc = Frame(37, "abcd");
    badCrc.back() ^= 0x01;
    const struct {
        const char* what;
        std::string refused;
    } cases[] = {
        {"a flipped body byte", flipped},
        {"a flipped CRC bit", badCrc},
        {"a header shorter than its fixed fields", Frame(37, "", 4)},
        {"a message length beyond the log area", Frame(5, std::string(10, 'y'), 28, 3000)},
        {"a frame longer than the log area", Frame(5, std::string(2030, 'y'))},
        {"cut off by the next frame", Frame(5, std::string(200, 'q')).substr(0, 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PtyReceiver p;
        // The 200 trailing bytes let the cut-off frame reach its announced size: it needs 28 + 200
        // + 4 = 232 bytes, and 40 + 36 + 200 = 276 are there. It therefore fails on its CRC
        // instead of waiting for more, and the search must still find the good frame inside the
        // bytes it claimed. The padding itself stays unread.
        p.Arrive("x" + c.refused + Frame(99, "good") + std::string(200, 'p'));
        ASSERT_TRUE(p.rx.ReadLog(500));
        EXPECT_EQ(p.rx.GetLogId(), 99);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.rx.LogArea()) + 28, 4), "good");
        EXPECT_EQ(p.rx.Port().FillCount(), 200);
    }
    PtyReceiver p;
    p.Arrive("x" + flipped + "rest-of-the-reply");
    EXPECT_FALSE(p.rx.ReadLog(500));
    // With no sound frame behind it the read fails, but the refused sync bytes must be gone, or
    // the next call would meet the same frame again.
    EXPECT_EQ(p.rx.Port().Find(0, "\xAA\x44\x12", 3), -1);
}

// A VERSION log is read only as far as its bytes go: neither its body
// length nor its component count takes the reader past them (each log in a
// buffer of its own size, so a look past it is caught).
TEST(HalvorkReceiverVersion, CountsAndLengthsAreBoundByTheLogsBytes) {
    // One product record naming the DX, version 2.0.
    std::string record(kVersionRecordSize, '\0');
    // The component type stands at offset 0, the product name at 4 and the version text at 52.
    // Each replacement is as long as what it overwrites (10 and 3 characters), so the record keeps
    // its size.
    bytefield::PutLE(record.data(), kProductComponent);
    record.replace(4, 10, "HalvorE DX");
    record.replace(52, 3, "2.0");
    auto body = [&](uint32_t count, const std::string& records) {
        std::string b(4, '\0');
        bytefield::PutLE(b.data(), count);
        return b + records;
    };
    auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    const std::string missing(kVersionRecordSize, '\0');
    {
        SCOPED_TRACE("a count of a million over one record");
        const auto b = bytes(body(1'000'000, missing));
        EXPECT_EQ(ReadCapabilities(b.data(), static_cast<int>(b.size()), 0), Capabilities{});
        // Preset to 7 to show that a failed search sets the index back to 0 and does not leave it
        // alone.
        int index = 7;
        EXPECT_FALSE(ISReceiver::FindVersionComponent(b.data(), static_cast<int>(b.size()), kProductComponent, &index));
        EXPECT_EQ(index, 0);
    }
    {
        SCOPED_TRACE("a body length beyond the log's bytes");
        std::string log = Frame(kVersionLogId, body(6, record));
        // The length now claims six records where one follows. That one must still be read, hence
        // the DX with version 2.0 in the result.
        bytefield::PutLE(log.data() + 8, uint16_t{4 + 6 * kVersionRecordSize});
        const auto b = bytes(log);
        EXPECT_EQ(CapabilitiesOfLog(b.data(), static_cast<int>(b.size()), 0), (Capabilities{1, false, true, false}));
    }
    {
        SCOPED_TRACE("a log shorter than its fixed fields");
        // Nine bytes end in the middle of the length field at offset 8. Nothing can be read, so
        // the model passed in, 1, comes back unchanged.
        const auto b = bytes(Frame(kVersionLogId, "").substr(0, 9));
        EXPECT_EQ(CapabilitiesOfLog(b.data(), static_cast<int>(b.size()), 1), Capabilities{1});
    }
    {
        SCOPED_TRACE("more records than the work area holds");
        std::string records;
        for (int i = 0; i < 6; ++i)
            records += missing;
        // The DX record is the seventh, behind six empty ones. Its bytes are present, but it lies
        // past the work area and must not count.
        const auto b = bytes(Frame(kVersionLogId, body(7, records + record)));
        EXPECT_EQ(CapabilitiesOfLog(b.data(), static_cast<int>(b.size()), 0), Capabilities{});
    }
}

TEST(HalvorkDeleteGroup, SucceedsOnlyWhenTheReceiverTookIt) {
    SimLink link(9600);
    ISReceiver rx(link.waits);
    ASSERT_TRUE(rx.ConnectSerial(link.Port()));
    // No POWERUP group yet: the receiver refuses.
    EXPECT_FALSE(rx.DeleteGroup());
    // Creates the group, so that the same call that was just refused now has something to delete.
    EXPECT_EQ(rx.SendChecked("group add POWERUP\r\n"), Response::Ok);
    EXPECT_TRUE(rx.DeleteGroup());
    EXPECT_EQ(link.sim->Commands().back(), "group del POWERUP");
    // Silence has to count as a failure just as a refusal does.
    link.sim->FallSilentAfter(0);
    EXPECT_FALSE(rx.DeleteGroup());
}

}  // namespace
}  // namespace halvork
