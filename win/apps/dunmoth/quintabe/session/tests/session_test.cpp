// Connect, list, delete, reset and disconnect against simulated receivers.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/serial/port.h"
#include "win/apps/dunmoth/quintabe/session/tests/sessionfixture.h"

namespace sessiontest {
namespace {

using simrx::Dialect;
using Strings = std::vector<std::string>;

// One run of the search: `configured` is the speed the PC is set to and `receiverAt` the speed the
// receiver really uses. The name becomes the suffix of the test name.
struct SearchCase {
    const char* name;
    Dialect dialect;
    long configured;
    uint32_t receiverAt;
    std::vector<uint32_t> trials;  // speeds of the probes, in order
};

// Start is left to the test body, since its arguments come from the case.
class BaudSearch : public SessionTest, public ::testing::WithParamInterface<SearchCase> {};

// The probes go out in the search order; a receiver found at another speed
// is switched to the configured one and put back at disconnect.
TEST_P(BaudSearch, FindsSwitchesAndRestores) {
    const SearchCase& c = GetParam();
    Start(c.dialect, c.receiverAt, c.configured);
    Connect();
    // Decides what both halves of the test expect: a speed change after connecting and its
    // reversal at disconnect.
    const bool switched = c.receiverAt != static_cast<uint32_t>(c.configured);
    std::vector<uint32_t> probes = c.trials;
    // For PlainFoundLast the simulator therefore notes 9600, 38400, 19200 and then 19200 once
    // more.
    if (switched)
        probes.push_back(c.receiverAt);  // the switch is sent at the found speed
    EXPECT_EQ(sim_->ProbeSpeeds(), probes);
    // The found speed stays on record after the switch, although the receiver now runs at the
    // configured one.
    EXPECT_EQ(session_->FoundBaud(), static_cast<long>(c.receiverAt));
    EXPECT_EQ(sim_->Baud(), static_cast<uint32_t>(c.configured));
    EXPECT_TRUE(sink_.HasStatus("Found GNSS Card on COM5 at " + std::to_string(c.receiverAt))) << Dump();
    // Compared with `switched`, so the line must also be absent when the speeds already agree.
    EXPECT_EQ(sink_.HasStatus("Changing baud rate to " + std::to_string(c.configured)), switched);
    EXPECT_TRUE(sink_.HasStatus("Connected to COM5, " + std::to_string(c.configured) + ", 8, N, 1, N"));
    EXPECT_TRUE(sink_.connected);
    EXPECT_EQ(sink_.waitDepth, 0);

    const size_t before = sim_->Commands().size();
    // The same command connects and disconnects, depending on the session's state.
    session_->CmConnect();  // disconnect
    EXPECT_FALSE(session_->Connected());
    EXPECT_FALSE(sink_.connected);
    EXPECT_TRUE(sink_.tree.empty());
    EXPECT_EQ(sink_.status.back(), "Disconnected.");
    if (switched) {
        // Commands may still be on their way through the pty when CmConnect returns, so the test
        // waits for them before it reads the simulator's state.
        ASSERT_TRUE(sim_->WaitForCommands(before + 2));
        EXPECT_EQ(sim_->Baud(), c.receiverAt);
        EXPECT_TRUE(sink_.HasStatus("Reseting card to original state."));
    } else {
        ASSERT_TRUE(sim_->WaitForCommands(before + 1));
        // With nothing to restore, "sleep" is the whole farewell.
        EXPECT_EQ(HeardSince(before), Strings{"sleep"});
    }
    // Sleep is required only of a receiver whose speed was not switched.
    EXPECT_TRUE(sim_->Asleep() || switched);
    EXPECT_EQ(session_->Port(), nullptr);
}

// The trials start with the configured speed and go on through 38400, 19200 and 9600, leaving out
// the one already tried. The search ends at the first answer, so IsFoundSecond lists two speeds.
INSTANTIATE_TEST_SUITE_P(
    BothDialects, BaudSearch,
    ::testing::Values(SearchCase{"PlainFoundLast", Dialect::Plain, 9600, 19200, {9600, 38400, 19200}},
                      SearchCase{"PlainAtConfigured", Dialect::Plain, 19200, 19200, {19200}},
                      SearchCase{"PlainFrom38400", Dialect::Plain, 38400, 9600, {38400, 19200, 9600}},
                      SearchCase{"IsFoundSecond", Dialect::IS, 19200, 38400, {19200, 38400}},
                      SearchCase{"IsFrom9600", Dialect::IS, 9600, 19200, {9600, 38400, 19200}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, NoAnswerAnywhereSearchesTwiceThenGivesUp) {
    // 57600 is not among the speeds tried, so the receiver is present but can't be reached.
    Start(Dialect::Plain, 57600, 9600);
    // Called directly, because the fixture's Connect asserts success.
    session_->CmConnect();
    EXPECT_FALSE(session_->Connected());
    EXPECT_FALSE(sink_.connected);
    // Two full rounds of three speeds, each beginning with the configured 9600.
    EXPECT_EQ(sim_->ProbeSpeeds(), (std::vector<uint32_t>{9600, 38400, 19200, 9600, 38400, 19200}));
    EXPECT_EQ(std::count(sink_.status.begin(), sink_.status.end(), "Searching stopped."), 2);
    EXPECT_TRUE(sink_.HasStatus("Please wait ..."));
    EXPECT_EQ(session_->Port(), nullptr);
    EXPECT_EQ(sink_.waitDepth, 0);
}

// With no receiver on the line the user is told so, with the port's device,
// instead of a failed directory listing.
TEST_F(SessionTest, NoAnswerSaysNoReceiverAnsweredAndNamesThePortsDevice) {
    Start(Dialect::Plain, 57600, 9600);
    session_->CmConnect();
    EXPECT_FALSE(session_->Connected());
    // `pcPort` counts from zero, so 4 is shown as COM5, while the device path is looked up by the
    // index itself.
    const std::string said = "No receiver answered on COM" + std::to_string(settings_.pcPort + 1) + " (" +
                             serial::DevicePathOfIndex(settings_.pcPort) + ") at any speed.";
    ASSERT_FALSE(sink_.status.empty());
    // rfind from position 0 tests for a prefix; the advice checked next follows in the same line.
    EXPECT_EQ(sink_.status.back().rfind(said, 0), 0u) << sink_.status.back();
    EXPECT_NE(sink_.status.back().find("Check that the receiver is switched on"), std::string::npos);
    EXPECT_FALSE(sink_.HasStatus("Failed to get directory information"));
    EXPECT_EQ(sink_.waitDepth, 0);
}

TEST_F(SessionTest, MissingPortIsReportedAndNothingConnects) {
    Start(Dialect::Plain, 9600, 9600);
    // Set after Start, which puts the port back to COM5. The session asks for its settings through
    // a callback and so sees the change.
    settings_.pcPort = 2;  // COM3: mapped to a path that does not exist
    ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM3",
                                            os::RegValue::Text((cfg_.path() / "none").string())));
    session_->CmConnect();
    EXPECT_FALSE(session_->Connected());
    // Twice, like the two rounds of a search that gets no answer.
    EXPECT_EQ(std::count(sink_.status.begin(), sink_.status.end(), "COM3 was not found on your computer."), 2);
    // The simulator still sits on COM5, so an empty list shows that the session did not turn to
    // another port.
    EXPECT_TRUE(sim_->ProbeSpeeds().empty());
}

TEST_F(SessionTest, ProbeAnswerThatIsOurOwnEchoIsNoReceiver) {
    // A line that sends every byte straight back.
    Start(Dialect::Plain, 9600, 9600);
    serial::testing::PtyPair loop;
    // Start has mapped COM5 to the simulator; this points it at the echoing pty instead.
    ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM5",
                                            os::RegValue::Text(loop.SlavePath())));
    std::atomic<bool> stop{false};
    serial::testing::QuietGate gate;
    // The fixture's own wait covers just the simulator. Without this one the manual clock could
    // run out a time-out before the echo thread has sent the bytes back.
    settleAlso_ = [&] { gate.WaitQuiet(loop.Master()); };
    // From here to the join nothing may leave the test early: destroying a thread that can still
    // be joined ends the process. Hence no ASSERT in between.
    std::thread echo([&] {
        char buf[256];
        while (!stop) {
            pollfd pfd{loop.Master(), POLLIN, 0};
            // The 20 ms limit lets the thread look at `stop` again when the line is silent.
            if (gate.Poll(&pfd, 20) == 1) {
                ssize_t n = ::read(loop.Master(), buf, sizeof buf);
                if (n > 0)
                    (void)!::write(loop.Master(), buf, static_cast<size_t>(n));
            }
        }
    });
    session_->CmConnect();
    // The hook refers to `gate` and `loop`, which die with this test body, while TearDown destroys
    // the session afterwards and may still use the clock.
    settleAlso_ = nullptr;
    stop = true;
    // The thread reads the pty by reference, so it must have ended before `loop` goes.
    echo.join();
    EXPECT_FALSE(session_->Connected());
    EXPECT_FALSE(sink_.HasStatus("Found GNSS Card on COM5 at 9600"));
}

// The dialect to list in, and whether the receiver has a schedule; without one the tree must have
// no schedule line.
struct ListCase {
    const char* name;
    Dialect dialect;
    bool withSchedule;
};

class Listing : public SessionTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(Listing, TreeShowsScheduleAndConfigurations) {
    const ListCase& c = GetParam();
    // Equal speeds, so no switch of speed mixes into the listing.
    Start(c.dialect, 19200, 19200);
    sim_->AddGroup(Group("Static"));
    sim_->AddGroup(Group("RTK_Base"));
    if (c.withSchedule)
        sim_->AddSession({"Static", "dmtwrfs0800", "1000"});
    Connect();
    Strings expected = {"Configurations", "Static", "RTK_Base"};
    // The schedule stands above the "Configurations" heading, and the groups below it keep the
    // receiver's order.
    if (c.withSchedule)
        expected.insert(expected.begin(), "Schedule.sch");
    EXPECT_EQ(sink_.TreeTexts(), expected);
    // The session's own list and what the sink was shown must not drift apart.
    EXPECT_EQ(session_->ReceiverItems(), sink_.tree);
    EXPECT_EQ(sink_.tree.back(), (ReceiverItem{"RTK_Base", 1, ReceiverItemKind::Configuration}));
    EXPECT_TRUE(sink_.HasStatus("Getting directory information...done."));
    // HasStatus compares whole lines, so this shows that the progress line was replaced by the
    // "done" line and not left above it.
    EXPECT_FALSE(sink_.HasStatus("Getting directory information..."));
    const Strings heard = sim_->Commands();
    EXPECT_NE(std::find(heard.begin(), heard.end(), "sleep off"), heard.end());
}

INSTANTIATE_TEST_SUITE_P(BothDialects, Listing,
                         ::testing::Values(ListCase{"Plain", Dialect::Plain, true},
                                           ListCase{"PlainNoSchedule", Dialect::Plain, false},
                                           ListCase{"Is", Dialect::IS, true},
                                           ListCase{"IsNoSchedule", Dialect::IS, false}),
                         [](const auto& info) { return std::string(info.param.name); });


// Buttons pressed while the session waits on the receiver (their messages
// arrive through the pumped wait) do nothing.
TEST_F(SessionTest, ButtonsPressedDuringAWaitAreRefused) {
    Start(Dialect::Plain, 9600, 9600);
    sim_->AddGroup(Group("Static"));
    bool ran = false;
    // Set before Connect, so it runs in the first wait of connecting. The sink clears it before
    // the call, which keeps the waits that follow from running it again.
    sink_.onIdle = [&] {
        ran = true;
        EXPECT_TRUE(session_->Busy());
        session_->CmConnect();
        session_->CmDeleteOnReceiver("Static");
        session_->CmDeleteAllOnReceiver();
        session_->CmResetReceiver();
    };
    Connect();
    // Without this the test would pass if connecting had no wait at all.
    EXPECT_TRUE(ran);
    // A single probe means the nested CmConnect started no second search, and Connect has already
    // shown that it did not disconnect.
    EXPECT_EQ(sim_->ProbeSpeeds(), std::vector<uint32_t>{9600});
    // The refusal comes before any confirmation is asked for.
    EXPECT_TRUE(sink_.messages.empty());
    EXPECT_EQ(sim_->Groups().size(), 1u);
}

// The handshake the settings ask for, not RTS/CTS whatever they say.
TEST_F(SessionTest, HandshakeFollowsTheFlowControlSetting) {
    struct Case {
        int flow;
        bool rtsCts, xon;
        const char* shown;
    };
    for (const Case& c : std::vector<Case>{{0, false, false, "N"}, {1, true, false, "CTS"}, {2, false, true, "XON"}}) {
        SCOPED_TRACE(c.flow);
        // Each case gets a new simulator and session. The sink is kept and its lines pile up, so
        // the three endings must differ for HasStatus to mean anything.
        Start(Dialect::Plain, 9600, 9600);
        // Has to precede Connect, since the session reads its settings through the callback.
        settings_.flowControl = c.flow;
        Connect();
        EXPECT_EQ(sim_->RtsCtsOn(), c.rtsCts);
        EXPECT_EQ(sim_->XonXoffOn(), c.xon);
        EXPECT_TRUE(sink_.HasStatus("Connected to COM5, 9600, 8, N, 1, " + std::string(c.shown))) << Dump();
        // Disconnects, so the old session is finished with the port before the next Start replaces
        // the simulator.
        session_->CmConnect();
    }
}

TEST_F(SessionTest, ButtonsDoNothingWhileNotConnected) {
    // A session exists but Connect is left out, so the buttons meet a valid object with no
    // receiver behind it.
    Start(Dialect::Plain, 9600, 9600);
    session_->CmDeleteOnReceiver("Static");
    session_->CmDeleteAllOnReceiver();
    session_->CmResetReceiver();
    EXPECT_TRUE(sink_.messages.empty());
    EXPECT_TRUE(sim_->Commands().empty());
}

}  // namespace
}  // namespace sessiontest
