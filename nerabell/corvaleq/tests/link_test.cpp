// The connection search, the handshake and the command exchange against
// the simulated receiver.

#include <optional>
#include <thread>

#include "nerabell/corvaleq/tests/fixture.h"

namespace nerabell::corvaleq::testing {
namespace {

// Each case connects with stored settings against a receiver at a given speed and port address,
// then checks the commands sent and the speed it ends at. The USB case asks for 115200 yet must
// send no COM command.
TEST_F(CorvaleQTest, ConnectBringsTheReceiverToTheStoredSettings) {
    struct Case {
        const char* what;
        uint32_t word;
        uint8_t portAddress;
        uint32_t simBaud;
        // Only null or not matters here; the count below looks for the 115200 command itself.
        const char* comCommand;  // null: none sent
        uint32_t speedAfter;
    };
    const Case cases[] = {
        {"already at 9600", kWord9600, 0x20, 9600, nullptr, 9600},
        {"switched to 115200", kWord115200, 0x20, 9600, "COM 115200", 115200},
        {"on its USB port", kWord115200, kPortUsb, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimCorvaleQ::Setup setup;
        setup.options = SimCorvaleQ::AtSpeed(c.simBaud);
        setup.portAddress = c.portAddress;
        SimCorvaleQ& sim = StartSim(setup);
        sim.AddFile("A.PDC", "abc");
        CorvaleQDevice& model = Model(2, c.word);
        ASSERT_EQ(model.Connect(), S_OK);
        EXPECT_TRUE(model.Connected());
        const auto commands = sim.Commands();
        ASSERT_GE(commands.size(), 3u);
        // The search opens with the text command, and connecting ends with a prepare command that
        // carries an empty name.
        EXPECT_EQ(commands.front(), "TEXT unlogall thisport");
        EXPECT_EQ(commands.back(), "FILEPREPARE ");
        EXPECT_EQ(Count(commands, "COM 115200"), c.comCommand ? 1 : 0);
        EXPECT_EQ(sim.Baud(), c.speedAfter);
        // Replies carry the port address they were sent from, which is how the model can tell USB
        // from a serial port.
        EXPECT_EQ(model.LastReplyPort(), c.portAddress);
        // The link works at the new speed.
        EXPECT_EQ(ChildNames(), std::vector<std::string>{"A.PDC"});
        // The model is dropped before the next pass replaces the simulator it talks to.
        model.Terminate();
        model_.reset();
    }
}

TEST_F(CorvaleQTest, VersionLogComesWithItsHeader) {
    SimCorvaleQ& sim = StartSim();
    CorvaleQDevice& model = Model();
    ASSERT_EQ(model.Connect(), S_OK);
    std::string log;
    ASSERT_EQ(model.QueryVersion(&log), S_OK);
    const std::string text = SimCorvaleQ::kVersionText;
    // The log is handed over whole: 28 header bytes, with the message id at offset 4, and then the
    // text.
    ASSERT_EQ(log.size(), 28 + text.size());
    EXPECT_EQ(static_cast<uint8_t>(log[0]), 0xAA);
    EXPECT_EQ(GetLe16(reinterpret_cast<const uint8_t*>(log.data()) + 4), kVersion);
    EXPECT_EQ(log.substr(28), text);
    // With log requests refused, the same query has to fail rather than return the earlier text.
    sim.Refuse(kLog);
    EXPECT_TRUE(FAILED(model.QueryVersion(&log)));
}

TEST_F(CorvaleQTest, ConnectWhenConnectedSendsNothing) {
    SimCorvaleQ& sim = StartSim();
    CorvaleQDevice& model = Model();
    ASSERT_EQ(model.Connect(), S_OK);
    const size_t heard = sim.Heard().size();
    EXPECT_EQ(model.Connect(), S_OK);
    // Without this wait, bytes still on their way would be missed and the comparison would pass
    // too early.
    sim.WaitQuiet();
    EXPECT_EQ(sim.Heard().size(), heard);
}

TEST_F(CorvaleQTest, SearchForASilentReceiverGivesUpAfterFortySeconds) {
    SimCorvaleQ& sim = StartSim();
    // From here on the simulator still notes what it hears, but the model gets no answers.
    sim.FallSilentAfter(0);
    CorvaleQDevice& model = Model();
    EXPECT_EQ(model.Connect(), E_FAIL);
    EXPECT_FALSE(model.Connected());
    EXPECT_TRUE(CancelSet()) << "the operation's later exchanges stop at once";
    // Measured on the manual clock, so the test does not take forty seconds of real time. The
    // limit is checked between cycles, hence the allowance above it.
    EXPECT_GT(Elapsed(), std::chrono::seconds(40));
    EXPECT_LT(Elapsed(), std::chrono::seconds(43)) << "one break cycle more at most";
    EXPECT_GE(Count(sim.Commands(), "LOG 93"), 10);
    // Each place pushed on the prompt must be popped again, even though the search failed.
    EXPECT_EQ(prompt_.Depth(), 0);
    EXPECT_EQ(prompt_.Lines("SetTitle").front(), "SetTitle Connecting...");
}

TEST_F(CorvaleQTest, CancelEndsTheSearchAtTheNextCycle) {
    SimCorvaleQ& sim = StartSim();
    sim.FallSilentAfter(0);
    CorvaleQDevice& model = Model();
    HRESULT result = S_OK;
    // Connect blocks until the search ends, so it runs on a thread of its own while the test
    // watches the probes; `result` is read only after the join.
    std::thread connect([&] { result = model.Connect(); });
    // Two probes went unanswered: the user gives up.
    while (Count(sim.Commands(), "LOG 93") < 2)
        sim.WaitHeard(sim.Heard().size() + 1);
    prompt_.Press(prompt::kRespondCancel);
    connect.join();
    EXPECT_EQ(result, E_ABORT) << "a search the user stopped is not a failed connection";
    EXPECT_LT(Elapsed(), std::chrono::seconds(40));
    // Two probes were seen before the press; the margin covers those sent while the cancel was on
    // its way.
    EXPECT_LE(Count(sim.Commands(), "LOG 93"), 4);
}

// With the receiver's own waits (2 s a byte, 250 ms breaks, the pauses
// between them), a Cancel pressed while the search waits is seen within a
// quarter second of the clock, whichever wait it falls in.
TEST_F(CorvaleQTest, CancelEndsTheSearchWithinAQuarterSecondWhereverItWaits) {
    // What the model has done so far: the commands the receiver heard and
    // how much of the clock passed since the search first showed its speed.
    using Since = std::optional<std::chrono::steady_clock::duration>;
    struct Moment {
        const char* name;
        bool (*now)(const std::vector<std::string>& commands, Since sinceTrying);
    };
    const Moment moments[] = {
        {"breaking and pausing before the probe",
         [](const std::vector<std::string>& commands, Since sinceTrying) {
             // Requires the clock to have moved since the speed was shown, so the press falls
             // inside a wait, and no probe to have been heard yet.
             return sinceTrying && sinceTrying->count() > 0 && Count(commands, "LOG 93") == 0;
         }},
        {"waiting for the probe's answer",
         [](const std::vector<std::string>& commands, Since) { return Count(commands, "LOG 93") >= 1; }},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        ClearCancel();
        SimCorvaleQ& sim = StartSim();
        sim.FallSilentAfter(0);
        CorvaleQDevice& model = Model();
        // Replaces the short waits that Model() sets, since the quarter-second bound means little
        // with them.
        model.SetTimings({});
        std::optional<std::chrono::steady_clock::time_point> tryingAt, cancelAt;
        // The window's Cancel is answered from within the waits' message pump.
        auto outer = port::SetMessagePump([&] {
            // The time of the first "Trying " line is kept; later ones do not move it.
            if (!tryingAt && prompt_.Logged("Trying "))
                tryingAt = clock_.Monotonic();
            const Since since = tryingAt ? Since(clock_.Monotonic() - *tryingAt) : std::nullopt;
            // Presses once only, and records the moment from which the delay is measured.
            if (!cancelAt && moment.now(sim.Commands(), since)) {
                prompt_.Press(prompt::kRespondCancel);
                cancelAt = clock_.Monotonic();
            }
        });
        const HRESULT result = model.Connect();
        // Put back before the assertions: the pump refers to locals of this pass, and a failing
        // ASSERT would leave the test with it still installed.
        port::SetMessagePump(std::move(outer));
        ASSERT_TRUE(cancelAt) << "the search never reached that wait";
        EXPECT_EQ(result, E_ABORT);
        EXPECT_LT(clock_.Monotonic() - *cancelAt, std::chrono::milliseconds(250));
        model_->Terminate();
        model_.reset();
    }
}

// The three known prompts connect and "AUX1" does not, although all four answers carry the same
// OK.
TEST_F(CorvaleQTest, HandshakeNeedsAKnownPortPrompt) {
    const std::pair<const char*, HRESULT> cases[] = {{"COM2", S_OK}, {"USB1", S_OK}, {"XCOM1", S_OK}, {"AUX1", E_FAIL}};
    for (const auto& [promptText, expected] : cases) {
        SCOPED_TRACE(promptText);
        SimCorvaleQ::Setup setup;
        setup.prompt = promptText;
        StartSim(setup);
        CorvaleQDevice& model = Model();
        EXPECT_EQ(model.Connect(), expected);
        EXPECT_EQ(model.Connected(), expected == S_OK);
        model.Terminate();
        model_.reset();
        // The cancel flag outlives the model, so a case that failed must not leave it set for the
        // next.
        ClearCancel();
    }
}

TEST_F(CorvaleQTest, HandshakePassesOverNoiseAndEndsAtACancelAsACancel) {
    struct Case {
        const char* what;
        std::string beforeOk;
        bool cancelWhileWaiting;
        HRESULT expected;
    };
    const Case cases[] = {
        {"noise and a stale answer before it", "\x80\xff\r\n<OK\r\n", false, S_OK},
        {"a cancel while it is awaited", "", true, E_ABORT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimCorvaleQ::Setup setup;
        setup.beforeOk = c.beforeOk;
        // Runs when the second "unlogall thisport" is heard and replaces its answer, so the model
        // is waiting for the handshake when the flag is set.
        if (c.cancelWhileWaiting)
            setup.handshakeHeard = [] { SetCancel(); };
        SimCorvaleQ& sim = StartSim(setup);
        sim.AddFile("A.PDC", "abc");
        CorvaleQDevice& model = Model();
        EXPECT_EQ(model.Connect(), c.expected);
        EXPECT_EQ(model.Connected(), c.expected == S_OK);
        // One comes from the search and one from the handshake; a third would mean that the
        // handshake was repeated.
        EXPECT_EQ(Count(sim.Commands(), "TEXT unlogall thisport"), 2);
        if (c.expected == S_OK) {
            EXPECT_EQ(ChildNames(), std::vector<std::string>{"A.PDC"});
        }
        model.Terminate();
        model_.reset();
        ClearCancel();
    }
}

// A refusal and a lost receiver both fail a command, and the probe tells them apart: as it is
// answered, the command is not sent again and no new search starts.
TEST_F(CorvaleQTest, ACommandTheLiveReceiverRefusesFailsAfterOneTryAndAProbe) {
    SimCorvaleQ& sim = StartSim();
    sim.AddFile("A.PDC", "abc");
    CorvaleQDevice& model = Model();
    ASSERT_EQ(model.Connect(), S_OK);
    sim.Refuse(kFileRename);
    const size_t before = sim.Commands().size();
    EXPECT_EQ(model.RenameFile("A.PDC", "B.PDC"), E_FAIL);
    const std::vector<std::string> all = sim.Commands();
    // Skips what connecting sent, leaving only the commands caused by the rename.
    const std::vector<std::string> after(all.begin() + static_cast<long>(before), all.end());
    EXPECT_EQ(after, (std::vector<std::string>{"REFUSED 201", "LOG 93"}));
    EXPECT_TRUE(prompt_.Lines("Run").empty()) << "no failure box for a refused command";
    EXPECT_FALSE(CancelSet());
}

// Setting the dump mode differs from the rename above: the refusal is the only command heard, with
// no probe after it.
TEST_F(CorvaleQTest, DumpModeRefusedIsReturnedWithoutProbeOrRetry) {
    SimCorvaleQ& sim = StartSim();
    CorvaleQDevice& model = Model();
    ASSERT_EQ(model.Connect(), S_OK);
    sim.Refuse(kDumpMode);
    const size_t before = sim.Commands().size();
    EXPECT_EQ(model.SetDumpMode(0), E_FAIL);
    const std::vector<std::string> all = sim.Commands();
    const std::vector<std::string> after(all.begin() + static_cast<long>(before), all.end());
    EXPECT_EQ(after, std::vector<std::string>{"REFUSED 237"});
}

TEST_F(CorvaleQTest, AReceiverLostMidwayIsSearchedForAgainThenTheUserIsTold) {
    SimCorvaleQ& sim = StartSim();
    CorvaleQDevice& model = Model();
    ASSERT_EQ(model.Connect(), S_OK);
    sim.FallSilentAfter(0);
    // Nothing is answered any more, so the call returns only after the new search has failed too,
    // with the cancel flag set and the connection dropped.
    const HRESULT hr = model.SelectFile("A.PDC");
    EXPECT_TRUE(FAILED(hr));
    EXPECT_TRUE(CancelSet());
    EXPECT_FALSE(model.Connected());
    // Once cancelled, every exchange stops before sending.
    const size_t heard = sim.Heard().size();
    // The flag from the failed search is still set, so this call must fail without a single byte
    // reaching the receiver.
    EXPECT_EQ(model.SelectFile("A.PDC"), E_FAIL);
    sim.WaitQuiet();
    EXPECT_EQ(sim.Heard().size(), heard);
}

}  // namespace
}  // namespace nerabell::corvaleq::testing
