// The receiver link and the receiver operations against the simulated
// receiver: the speed search, Detect, Apply, Reset and the version read,
// the failures and a line with stray bytes.

#include <thread>

#include "indep/ncmc/ncmc.h"
#include "platform/irda/testing/simbackend.h"
#include "platform/serial/port.h"
#include "zuvex/strings.h"
#include "zuvex/tests/linktest.h"

namespace {

using namespace zuvex;
using zuvex::testing::LinkTest;
using zuvex::testing::SimZuvex;
using Lines = std::vector<std::string>;

// The search appends dots to this line as it goes on: none when the first speed answers, twelve
// after seven tries, which makes two for each further speed.
const std::string kSearching = "Searching for Pellion on PC serial port COM7...";
const std::string kConnected = "Connected successfully to Pellion receiver.";
const std::string kUnable = "Unable to connect to Pellion receiver.";
const std::string kCheck = "Check PC port settings and verify connection to receiver.";

TEST_F(LinkTest, SearchFrom19200FindsTheReceiverAt9600OnTheSeventhTry)
{
    StartReceiver(9600);
    ASSERT_TRUE(link_.ConnectSerial());
    // From its starting rate the search climbs to 115200, then wraps round to 1200 and climbs
    // again, ending just below where it began.
    EXPECT_EQ(link_.TriedRates(), (std::vector<int32_t>{19200, 38400, 57600, 115200, 1200, 2400, 9600}));
    EXPECT_EQ(status_.lines, (Lines{kSearching + "............", kConnected}));
    EXPECT_EQ(link_.currentBaud, 9600);
    link_.DisconnectSerial();
    EXPECT_FALSE(link_.SerialOpen());

    // The next search starts at the rate that worked.
    status_.Clear();
    // The list of tried rates is not emptied between searches: seven from the first and one from
    // this make eight.
    ASSERT_TRUE(link_.ConnectSerial());
    EXPECT_EQ(link_.TriedRates().size(), 8u);
    EXPECT_EQ(link_.TriedRates().back(), 9600);
    EXPECT_EQ(status_.lines, (Lines{kSearching, kConnected}));
}

TEST_F(LinkTest, ReceiverThatNeverAnswersCostsSevenTries)
{
    StartReceiver(19200);
    // 63 is the message that initialises the link. The receiver hears it at 19200 but stays
    // silent, so even the right speed counts as a failure.
    sim_->Ignore(63);
    EXPECT_FALSE(link_.ConnectSerial());
    EXPECT_EQ(link_.TriedRates().size(), 7u);
    EXPECT_EQ(status_.lines, (Lines{kSearching + "............", kUnable, kCheck}));
    // After a failed search the starting rate is still 19200, not the last speed tried.
    EXPECT_EQ(link_.currentBaud, 19200);
    EXPECT_FALSE(link_.SerialOpen());
}

TEST_F(LinkTest, PortThatCannotBeOpenedEndsTheSearchAtOnce)
{
    StartReceiver(19200);
    {
        // Held by another program.
        const auto holder = serial::Port::Open(sim_->PortPath());
        ASSERT_TRUE(holder);
        EXPECT_FALSE(link_.ConnectSerial());
        EXPECT_EQ(status_.lines,
                  (Lines{kSearching, "Error!  The selected COM port is already in use.", kUnable, kCheck}));
    }
    status_.Clear();
    MapPort(cfg_.path().string() + "/no-such-device");
    EXPECT_FALSE(link_.ConnectSerial());
    EXPECT_EQ(status_.lines, (Lines{kSearching, "Error!  The selected COM port was not found.", kUnable, kCheck}));
    // Covers both failures: a port that does not open ends the search before any speed is
    // recorded.
    EXPECT_TRUE(link_.TriedRates().empty());
}

TEST_F(LinkTest, DetectReadsMaskRateAndAlarm)
{
    StartReceiver(19200);
    ConfigValues shown;
    bool openWhileShown = false;
    ASSERT_TRUE(operations_.DetectCurrent([&](const ConfigValues& v) {
        shown = v;
        // The values are handed over while the link is still open, and it is closed before
        // DetectCurrent returns. A callback must not count on a closed port.
        openWhileShown = link_.SerialOpen();
    }));
    EXPECT_EQ(shown.mask, 10);  // 10.49 degrees
    EXPECT_EQ(shown.rate, 15);
    EXPECT_EQ(shown.alarm, 1);
    EXPECT_TRUE(openWhileShown);
    EXPECT_FALSE(link_.SerialOpen());
    EXPECT_EQ(status_.lines, (Lines{kSearching, kConnected, "Retrieving Pellion configuration data...", "",
                                    "Configuration downloaded successfully --- see values above."}));
}

TEST_F(LinkTest, ApplySendsMaskRateAndAlarmKeepingTheCarriedValues)
{
    StartReceiver(19200);
    // The order is rate, mask, alarm: 10 seconds is no mask and 5 is no rate, as the status lines
    // below confirm.
    ASSERT_TRUE(operations_.ApplyNew({10, 5, 2}));
    EXPECT_EQ(status_.lines, (Lines{kSearching, kConnected, "Updating Pellion configuration data...",
                                    "     - Elevation mask set to 5.", "     - Observation data rate set to 10.",
                                    "     - Alarm volume set to High.",
                                    "Pellion configuration update completed successfully."}));
    const SimZuvex::Settings now = sim_->Current();
    EXPECT_EQ(now.maskHundredths, 500);
    EXPECT_EQ(now.rate, 10);
    EXPECT_EQ(now.alarm, 2);
    EXPECT_TRUE(sim_->CarriedValuesKept());
    // Initialisation, mask, then 70 twice: first the request for the current configuration, then
    // the new one. The read has to come first because the new configuration carries values copied
    // from it.
    EXPECT_EQ(sim_->FramesHeard(), (std::vector<uint8_t>{63, 81, 70, 70}));
}

TEST_F(LinkTest, ApplyReportsAMaskThatIsNotAcknowledged)
{
    StartReceiver(19200);
    // With no acknowledgement for the mask, the update stops there: no line reports a setting as
    // made.
    sim_->Ignore(81);
    EXPECT_FALSE(operations_.ApplyNew({10, 75, 0}));
    EXPECT_EQ(status_.lines, (Lines{kSearching, kConnected, "Updating Pellion configuration data...",
                                    "Error!  Unable to complete configuration update."}));
    EXPECT_FALSE(link_.SerialOpen());
}

// A receiver that acknowledges another message than the one sent has not
// taken it: neither the link initialisation nor the new mask counts.
TEST_F(LinkTest, AnAcknowledgementNamingAnotherMessageIsNoSuccess)
{
    StartReceiver(19200);
    // The simulator still takes the mask and misnames just the acknowledgement, so the failure
    // comes from comparing ids and not from silence.
    sim_->AckAs(81, 49);
    EXPECT_FALSE(operations_.ApplyNew({10, 75, 0}));
    EXPECT_EQ(status_.lines, (Lines{kSearching, kConnected, "Updating Pellion configuration data...",
                                    "Error!  Unable to complete configuration update."}));

    status_.Clear();
    // A misnamed answer to the initialisation counts as none at each speed, so the search goes
    // through all seven.
    sim_->AckAs(63, 45);
    EXPECT_FALSE(link_.ConnectSerial());
    EXPECT_EQ(status_.lines, (Lines{kSearching + "............", kUnable, kCheck}));
}

TEST_F(LinkTest, ResetRestoresTheFactoryConfiguration)
{
    StartReceiver(19200);
    ASSERT_TRUE(operations_.ResetAll());
    EXPECT_EQ(sim_->Resets(), 1);
    // The simulator starts at rate 15 and its factory rate is 1, so equality here proves that the
    // reset arrived.
    EXPECT_EQ(sim_->Current().rate, SimZuvex::Factory().rate);
    EXPECT_EQ(status_.lines, (Lines{kSearching, kConnected,
                                    "Resetting Pellion receiver to default factory configuration...",
                                    "Pellion configuration reset was performed successfully."}));

    // The reset travels as a message 70, so ignoring that id blocks it while the connection still
    // succeeds.
    sim_->Ignore(70);
    EXPECT_FALSE(operations_.ResetAll());
    // The status was not cleared by the test, yet just this run's lines are expected: ResetAll
    // begins with an empty status.
    EXPECT_EQ(status_.lines, (Lines{kSearching, kConnected,
                                    "Resetting Pellion receiver to default factory configuration...",
                                    "Error!  Unable to complete Pellion reset command."}));
    EXPECT_EQ(sim_->Resets(), 1);
}

TEST_F(LinkTest, VersionReadShowsBothIds)
{
    StartReceiver(19200);
    ASSERT_TRUE(operations_.ReadVersionInfo());
    // The texts are 11 and 13 characters in fields filled with zeros, and must be shown without
    // that padding.
    EXPECT_EQ(status_.lines, (Lines{kSearching, kConnected, "Getting Pellion version information...", "",
                                    "Software ID: PLN-SW 3.10", "Boot SW ID: PLN-BOOT 1.02"}));
}

// A stray byte, a stale acknowledgement for another message, a damaged
// frame and a frame of another id shaped like the awaited reply (its sum
// is right for the reply's header too) before every frame cost nothing:
// frames are found by their start, header and sum, and a reply must carry
// the awaited id.
TEST_F(LinkTest, StrayBytesAndStaleFramesAreSkipped)
{
    StartReceiver(19200);
    // A sound acknowledgement for message 45: 1 + 0x7E + 0x81 + 5 + 0x2D = 0x0132, sent low byte
    // first as 32 01.
    const std::string staleAck = {0x01, 0x7E, (char)0x81, 0x05, 0x2D, 0, 0, 0, 0, 0x32, 0x01};
    // The header is valid, but its bytes add up to 0x0100, which would be sent as 00 01; the 00 02
    // here makes the sum wrong.
    const std::string damaged = {0x01, 0x31, (char)0xCE, 0x00, 0x00, 0x02};
    // Id 50 with 40 bytes, mask field 9000: taken for the status it would set 90 degrees.
    std::string otherId = {0x01, 0x32, (char)0xCD, 40};
    otherId += std::string(19, '\0') + std::string("\x28\x23", 2) + std::string(19, '\0');
    // An id and its complement add up to 0xFF whatever the id, so a message 49 with this payload
    // has the same sum, 371 = 0x0173. The sum alone cannot tell the two apart.
    const uint16_t sum = 1 + 0x32 + 0xCD + 40 + 0x28 + 0x23;
    otherId += std::string{static_cast<char>(sum & 0xFF), static_cast<char>(sum >> 8)};
    // The leading 0x55 is no start byte, and the 0x01 after it is a start without a header. The
    // search must resume at the very next byte, where the stale acknowledgement begins.
    sim_->NoiseBeforeFrames(std::string("\x55\x01", 2) + staleAck + damaged + otherId);
    ConfigValues shown;
    ASSERT_TRUE(operations_.DetectCurrent([&](const ConfigValues& v) { shown = v; }));
    EXPECT_EQ(shown.mask, 10);
    EXPECT_EQ(shown.rate, 15);
}

// A line that never falls silent, each byte a millisecond: sound frames
// nobody awaits, or the start of a frame that never ends. The wait ends
// within a frame's bytes after its deadline.
TEST(AwaitFrame, ALineThatNeverStopsEndsTheWaitAtItsDeadline)
{
    class Babbler final : public transport::ByteTransport {
    public:
        Babbler(os::ManualClock& clock, std::vector<uint8_t> pattern) : clock_(clock), pattern_(std::move(pattern)) {}
        // One byte and one millisecond per read, whatever length is asked for, so the count of
        // bytes served is also the time elapsed.
        long ReadNow(void* buffer, size_t) override
        {
            clock_.Advance(std::chrono::milliseconds(1));
            *static_cast<uint8_t*>(buffer) = pattern_[served++ % pattern_.size()];
            return 1;
        }
        long WriteNow(const void*, size_t length) override { return static_cast<long>(length); }
        // The line reports itself ready at all times, so no poll ever times out and the wait has
        // to check its deadline while bytes keep coming.
        bool PollReady(transport::Direction, transport::Millis) override { return true; }
        int InputCount() override { return 1; }
        int OutputCount() override { return 0; }
        void PurgeInput() override {}
        void PurgeOutput() override {}
        size_t served = 0;

    private:
        os::ManualClock& clock_;
        std::vector<uint8_t> pattern_;
    };
    const std::vector<uint8_t> unwanted = ncmc::Encode(50, {});
    // 0x50 and 0xAF are complements, so the header passes and the reader is drawn into collecting
    // a long payload.
    const std::vector<uint8_t> endless = {0x01, 0x50, 0xAF, 0xFF};  // 255 bytes promised, then this again
    for (const auto& pattern : {unwanted, endless}) {
        os::ManualClock clock;
        transport::WaitContext waits(&clock);
        Babbler line(clock, pattern);
        EXPECT_FALSE(AwaitFrame(line, waits, waits.After(transport::Millis(1000)),
                                [](const uint8_t* frame, size_t) { return frame[1] == 49; }));
        // At least 1000 bytes means that the wait did not give up before its 1000 milliseconds;
        // the upper bound allows for one frame begun just before the deadline.
        EXPECT_GE(line.served, 1000u);
        EXPECT_LE(line.served, 1000u + ncmc::kMaxFrame + ncmc::kSumSize + 1);
    }
}

TEST_F(LinkTest, BrandOneNamesItsReceiver)
{
    StartReceiver(19200);
    link_.brand = 1;
    sim_->Ignore(63);
    // Starting at the highest rate makes the search wrap at once to 1200; the last of its seven
    // tries is then 57600, the rate just below the start.
    link_.currentBaud = 115200;
    EXPECT_FALSE(operations_.ResetAll());
    ASSERT_EQ(status_.lines.size(), 3u);
    EXPECT_EQ(status_.lines[0], "Searching for Tavarin 31Q on PC serial port COM7..." + std::string(12, '.'));
    EXPECT_EQ(status_.lines[1], "Unable to connect to Tavarin 31Q receiver.");
    EXPECT_EQ(link_.TriedRates().front(), 115200);
    EXPECT_EQ(link_.TriedRates().back(), 57600);
}

// The infrared link to a named device on the simulated infrared stack; the
// receiver is played by a thread answering each frame.
class InfraredLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        backend_ = std::make_shared<irda::testing::SimBackend>();
        backend_->AddDevice({{1, 2, 3, 4}, "Pellion 7", {kIrdaService}});
        // Differs from the first device in the case of one letter, to show that names are compared
        // exactly.
        backend_->AddDevice({{9, 9, 9, 9}, "pellion 7", {kIrdaService}});
        irda::SetIrdaBackend(backend_);
        ASSERT_EQ(irda::IrdaLibInit(), 0);
    }
    void TearDown() override
    {
        // The library is shut down while its backend is still installed, the reverse of the order
        // in SetUp.
        irda::IrdaLibTerm();
        irda::SetIrdaBackend(nullptr);
    }

    std::shared_ptr<irda::testing::SimBackend> backend_;
    zuvex::testing::RecordedStatus status_;
    transport::WaitContext waits_;
    // Built from status_ and waits_, so it is declared after them and destroyed before them.
    ReceiverLink link_{status_, waits_};
};

TEST_F(InfraredLinkTest, DevicesAreFoundByTheirExactName)
{
    std::vector<std::string> names;
    ASSERT_EQ(ListIrdaDeviceNames(names), kSOk);
    EXPECT_EQ(names, (std::vector<std::string>{"Pellion 7", "pellion 7"}));
    uint8_t id[4] = {};
    ASSERT_EQ(FindIrdaDeviceId("pellion 7", id), kSOk);
    EXPECT_EQ(id[0], 9);
    // A mere beginning of a name does not match, and a null buffer is refused even though the
    // device exists.
    EXPECT_EQ(FindIrdaDeviceId("Pellion", id), kEFail);
    EXPECT_EQ(FindIrdaDeviceId("Pellion 7", nullptr), kEInvalidArg);
}

TEST_F(InfraredLinkTest, EmptyDeviceNameFailsAtOnce)
{
    link_.mode = ReceiverLink::Mode::Infrared;
    EXPECT_FALSE(link_.Connect());
    EXPECT_EQ(status_.lines, (Lines{"Establishing IrDA connection to Pellion receiver ...", kUnable, kCheck}));
    // The failed attempt leaves no socket open.
    EXPECT_EQ(backend_->OpenSockets(), 0);
}

TEST_F(InfraredLinkTest, ConnectsAndReadsTheReceiverStatus)
{
    link_.mode = ReceiverLink::Mode::Infrared;
    link_.irdaDeviceName = "Pellion 7";
    std::jthread receiver([this] {  // joined also when an assertion returns early
        auto peer = backend_->Peer(0);
        // Initialisation, then the status request: acknowledge both, answer the second.
        const std::string init = peer->Take(14);
        const std::string ack63 = {0x01, 0x7E, (char)0x81, 0x05, 63, 0, 0, 0, 0, 0x44, 0x01};
        peer->Send(ack63);
        peer->Take(6);
        const std::string ack49 = {0x01, 0x7E, (char)0x81, 0x05, 49, 0, 0, 0, 0, 0x36, 0x01};
        std::string reply = {0x01, 0x31, (char)0xCE, 40};
        reply += std::string(19, '\0') + std::string("\xD2\x04", 2) + std::string(19, '\0');  // 1234
        uint16_t sum = 0;
        // Each char goes through uint8_t because char may be signed: 0xCE would otherwise count as
        // -50 and spoil the sum.
        for (char c : reply)
            sum = static_cast<uint16_t>(sum + static_cast<uint8_t>(c));
        reply += static_cast<char>(sum & 0xFF);
        reply += static_cast<char>(sum >> 8);
        // Acknowledgement and reply go out in one piece, so the link must keep what follows the
        // acknowledgement and find the reply in it.
        peer->Send(ack49 + reply);
    });
    ASSERT_TRUE(link_.Connect());
    int mask = 0;
    EXPECT_TRUE(link_.ReadReceiverStatus(&mask));
    receiver.join();
    // 1234 hundredths, sent as D2 04, is 12.34 degrees, reported as 12.
    EXPECT_EQ(mask, 12);
    link_.Disconnect();
    EXPECT_FALSE(link_.IrdaOpen());
    EXPECT_EQ(status_.lines, (Lines{"Establishing IrDA connection to Pellion receiver Pellion 7...",
                                    kConnected}));
}

}  // namespace
