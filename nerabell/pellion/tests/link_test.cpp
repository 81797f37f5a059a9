// The link layer over a scripted port, and the local-file conversion on
// small files: the rate search, the rate byte, acknowledgements, bytes left
// from one operation, the settings word, and the description frame's moves.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "indep/ncmc/ncmc.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/pellion/link.h"
#include "nerabell/pellion/plqfile.h"
#include "platform/os/clock.h"
#include "testsupport/realdata.h"

namespace {

using namespace nerabell;
using namespace nerabell::pellion;

// Checks the link layer and the download conversion with no receiver behind them. The LinkTest
// fixture opens a Link over a port that reads from a queue and records writes and rates, so a test
// fills the queue, calls the link, then compares both the result and the record. That record
// belongs to the fixture, because the port itself is handed over to the link. PlqTest instead
// writes a short stream to a temporary file, converts it in place and reads it back.
std::string Sealed(Frame f)
{
    ncmc::Seal(f);
    return std::string(f.begin(), f.end());
}

// A port that answers from a script and records what it was asked.
class ScriptedPort final : public LinkPort {
public:
    // Kept outside the port so that a test can still fill the input and read the record after the
    // port has been moved into the link.
    struct Log {
        std::vector<uint32_t> rates;
        std::string written;
        std::deque<uint8_t> input;
    };
    explicit ScriptedPort(Log& log) : log_(log) {}
    bool ReadByte(uint8_t* byte) override {
        if (log_.input.empty())
            return false;
        *byte = log_.input.front();
        log_.input.pop_front();
        return true;
    }
    bool Write(const uint8_t* data, size_t length, bool) override {
        log_.written.append(reinterpret_cast<const char*>(data), length);
        return true;
    }
    // The timeout is ignored: an empty queue counts as an expired wait at once. The byte is copied
    // out but stays queued, so a later ReadByte still returns it.
    bool AwaitByte(std::chrono::milliseconds, uint8_t* peek) override {
        if (log_.input.empty())
            return false;
        if (peek)
            *peek = log_.input.front();
        return true;
    }
    // Accepts any rate, so a search never stops early because of the port and its whole sequence
    // is recorded.
    bool SetRate(uint32_t baud) override {
        log_.rates.push_back(baud);
        return true;
    }

private:
    Log& log_;
};

class LinkTest : public ::testing::Test {
protected:
    // The clock and the cancel flag are not fixture members, so each test has to install the one
    // and clear the other. TearDown takes the clock out again because clock_ dies with the
    // fixture.
    void SetUp() override {
        os::SetClock(&clock_);
        ClearCancel();
    }
    void TearDown() override { os::SetClock(nullptr); }
    void Open(uint32_t word = 0x82A10) {
        LinkSettings settings;
        settings.word = word;
        link_.OpenOver(std::make_unique<ScriptedPort>(log_), LinkKind::kSerial, settings);
    }
    void Input(const std::string& bytes) { log_.input.insert(log_.input.end(), bytes.begin(), bytes.end()); }

    os::ManualClock clock_;
    ScriptedPort::Log log_;
    // Declared after log_ and therefore destroyed before it: the port owned by the link holds a
    // reference to log_.
    Link link_;
};

TEST_F(LinkTest, ASilentReceiverIsProbedAtSixtyNineRatesAndThenFailsIdentification)
{
    Open();
    EXPECT_EQ(link_.ChangeReceiverRate(0), S_OK);  // the probe itself never fails
    ASSERT_EQ(log_.rates.size(), 70u);             // 69 probe rates, then the command rate
    EXPECT_EQ(std::vector<uint32_t>(log_.rates.begin(), log_.rates.begin() + 6),
              (std::vector<uint32_t>{19200, 9600, 115200, 57600, 38400, 19200}));
    // Indices 0 to 68 are the probes, so this is the last of them. Index 69 is the rate chosen by
    // bit 0x10 of the default settings word.
    EXPECT_EQ(log_.rates[68], 300u);
    EXPECT_EQ(log_.rates[69], 9600u);
    // The silence shows up here and not in the rate change, so a caller must identify the receiver
    // before relying on the link.
    EXPECT_EQ(link_.Identify(), E_FAIL);
}

TEST_F(LinkTest, CancelEndsTheProbe)
{
    Open();
    // Set before the search starts, so not even the first rate may reach the port.
    SetCancel();
    EXPECT_EQ(link_.ChangeReceiverRate(0), E_FAIL);
    EXPECT_TRUE(log_.rates.empty());
    // Tests outside this fixture do not run its SetUp and would otherwise start cancelled.
    ClearCancel();
}

TEST(RateByte, RefusesRatesTheByteCannotHold)
{
    // The expected bytes are 0x80 plus the rate in units of 300: 9600 / 300 = 32 gives 0xA0, and
    // 38100 / 300 = 127 gives 0xFF. 38400 would need 128, which does not fit in the seven bits
    // left, and 1000 is not a multiple of 300.
    const std::pair<uint32_t, int> cases[] = {{300, 0x81},    {9600, 0xA0},  {19200, 0xC0},  {38100, 0xFF},
                                              {38400, -1},    {57600, -1},   {115200, -1},   {1000, -1},
                                              {0, -1}};
    for (const auto& [rate, byte] : cases) {
        const auto b = RateByte(rate);
        EXPECT_EQ(b ? int{*b} : -1, byte) << rate;
    }
}

TEST_F(LinkTest, TheCommandLinkIsSetTo19200WhatEverTheTransferRate)
{
    struct Case {
        uint32_t word;
        uint8_t rateByte;
        uint32_t portRate;
    } cases[] = {{0x82A10, 0xA0, 9600}, {0x82A20, 0xC0, 19200}, {0x82A40, 0xC0, 19200}, {0xA2A00, 0xC0, 19200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // Assigned in place, so references to log_ stay valid, while written[4] and rates.back()
        // below can come from this round alone.
        log_ = {};
        Open(c.word);
        ASSERT_EQ(link_.ChangeReceiverRate(9600), S_OK);
        ASSERT_GE(log_.written.size(), 5u);
        // The frame header takes four bytes, so index 4 is the first payload byte. The argument is
        // 9600 in each round, yet the byte follows the settings word and stops at 19200: 0xA2A00,
        // which configures 115200, still gives 0xC0.
        EXPECT_EQ(static_cast<uint8_t>(log_.written[4]), c.rateByte);
        EXPECT_EQ(log_.rates.back(), c.portRate);
    }
}

TEST_F(LinkTest, AcknowledgementsListingSeveralIds)
{
    Open();
    // 70 stands second, so looking at the first id alone would miss it.
    const uint8_t ids[] = {63, 70, 45};
    Input(Sealed(AckFrame(ids)));
    EXPECT_EQ(link_.WaitAck(70), S_OK);
    Input(Sealed(AckFrame(ids)));
    EXPECT_EQ(link_.WaitAck(110), E_FAIL);
    EXPECT_TRUE(log_.input.empty());  // one frame read, no more
}

TEST_F(LinkTest, EachOperationStartsWithoutTheBytesTheLastOneLeft)
{
    // A damaged frame whose payload holds an acknowledgement and a whole
    // memory summary of an earlier request.
    const std::string stale = Sealed(SummaryFrame({100, 200, 9}));
    std::string payload = Sealed(AckFrame(std::vector<uint8_t>{70}));
    payload += stale;
    // Length 4 is a bare header. The payload is appended before sealing so that the sum covers it.
    Frame outer = NewFrame(30, 4);
    outer.insert(outer.end(), payload.begin(), payload.end());
    std::string damaged = Sealed(outer);
    // Breaks the second of the two sum bytes, so the outer frame is rejected while the frames
    // inside it stay whole and can be found.
    damaged.back() ^= 1;
    const std::string fresh = Sealed(SummaryFrame({300, 400, 2}));

    MemorySummary summary;
    for (bool clear : {false, true}) {
        SCOPED_TRACE(clear);
        log_ = {};
        Open();
        Input(damaged);
        ASSERT_EQ(link_.WaitAck(70), S_OK);
        // Queued before BeginOperation and expected to survive it: what gets dropped is input the
        // link has already taken in, not what still waits at the port.
        Input(fresh);
        if (clear)
            link_.BeginOperation();
        ASSERT_EQ(link_.ReadMemorySummary(&summary), S_OK);
        // Without the call the stale summary with 9 files answers first; with it the fresh one
        // with 2 does.
        EXPECT_EQ(summary.files, clear ? 2 : 9);
        link_.Close();
    }
}

TEST(SettingsWord, LinkKindAndRateNeedExactlyOneBit)
{
    EXPECT_EQ(LinkKindOf(0x42A10), LinkKind::kIrda);
    EXPECT_EQ(LinkKindOf(0x82A10), LinkKind::kSerial);
    // 0xC2A10 has both the 0x40000 and the 0x80000 bit and 0x02A10 has neither. In the same way
    // 0x82A30 below sets two rate bits, 0x10 and 0x20.
    EXPECT_FALSE(LinkKindOf(0xC2A10));
    EXPECT_FALSE(LinkKindOf(0x02A10));
    EXPECT_EQ(ConfiguredRate(0x82A10), 9600u);
    EXPECT_EQ(ConfiguredRate(0xA2A00), 115200u);
    EXPECT_FALSE(ConfiguredRate(0x82A30));
    EXPECT_EQ(ProbeRates().size(), 69u);
    Link link;
    LinkSettings twoKinds;
    twoKinds.word = 0xC2A10;
    EXPECT_EQ(link.Open(twoKinds, 9600), E_FAIL);
}

class PlqTest : public ::testing::Test {
protected:
    // Writes a downloaded file (the stream from its byte 5) and converts it.
    bool Convert(const std::string& stream, std::string* local, bool* bad) {
        // The first bytes of the stream travel beside the file, not in it, so the stream must hold
        // at least kHeldBytes.
        HeldBytes held{};
        std::copy_n(stream.begin(), kHeldBytes, held.begin());
        const auto path = dir_ / "download.bin";
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the conversion opens it.
        std::ofstream(path, std::ios::binary) << stream.substr(kHeldBytes);
        DirectoryEntry entry;
        entry.name = "SITE";
        entry.raw[0] = 0xAB;
        const bool ok = ConvertDownload(path.c_str(), held, [&] { return std::optional(entry); }, bad);
        std::ifstream in(path, std::ios::binary);
        local->assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return ok;
    }
    testsupport::TempDir dir_;
};

TEST_F(PlqTest, TheDescriptionFrameBecomesTheHeaderWhereverItLies)
{
    Frame description = NewFrame(kMsgFileSystem, 165);
    description[4] = kSubDescription;
    // Payload byte 5 is the first header byte and must come out as local[0].
    description[5] = 'P';
    const std::string d = Sealed(description);
    const std::string a = Sealed(NewFrame(23, 20)), b = Sealed(NewFrame(49, 7));
    struct Case {
        const char* what;
        std::string stream, frames;
    } cases[] = {{"first", d + a + b, a + b}, {"second", a + d + b, a + b}, {"last", a + b + d, a + b}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string local;
        // Starts true so that the conversion has to clear it.
        bool bad = true;
        ASSERT_TRUE(Convert(c.stream, &local, &bad));
        EXPECT_FALSE(bad);
        // The description is 165 bytes plus a 2-byte sum. Without its first 5 bytes that leaves
        // 162, exactly the 160-byte header and its sum, so 198 stream bytes give 193.
        ASSERT_EQ(local.size(), c.stream.size() - kHeldBytes);
        EXPECT_EQ(local[0], 'P');
        // The directory entry's raw bytes are copied into the header from offset 78.
        EXPECT_EQ(static_cast<uint8_t>(local[78]), 0xAB);
        EXPECT_EQ(static_cast<uint8_t>(local[75]), 111);  // left 0 by the description
        const auto sum = ncmc::FrameSum(reinterpret_cast<const uint8_t*>(local.data()), 160);
        EXPECT_EQ(static_cast<uint8_t>(local[160]), sum & 0xFF);
        EXPECT_EQ(local.substr(162), c.frames);
    }
}

TEST_F(PlqTest, FilesThatDoNotParseAreRefused)
{
    Frame description = NewFrame(kMsgFileSystem, 165);
    description[4] = kSubDescription;
    const std::string d = Sealed(description), a = Sealed(NewFrame(23, 20));
    std::string badSum = a;
    badSum.back() ^= 1;
    std::string badAfter = d + a;
    // Third from the end is the last payload byte, just before the two sum bytes, so here the
    // content is damaged and not the sum.
    badAfter[badAfter.size() - 3] ^= 0x40;
    // For the short case, a is 22 bytes and d is 167, so cutting at 100 ends the stream inside the
    // description.
    const std::pair<const char*, std::string> cases[] = {
        {"no description", a + a},
        {"bad sum before it", badSum + d},
        {"cut short", (a + d).substr(0, 100)},
        {"damaged frame after it", badAfter},
    };
    for (const auto& [what, stream] : cases) {
        SCOPED_TRACE(what);
        std::string local;
        bool bad = false;
        EXPECT_FALSE(Convert(stream, &local, &bad));
        EXPECT_TRUE(bad);
    }
    // A receiver file of 19 bytes or less leaves an empty file, which converts.
    std::string local;
    bool bad = false;
    EXPECT_TRUE(Convert(std::string(kHeldBytes, '\0'), &local, &bad));
    EXPECT_TRUE(local.empty());
}

}  // namespace
