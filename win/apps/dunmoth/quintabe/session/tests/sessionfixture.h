/*
 * Start creates the simulator, enters its pty in a registry kept in a temporary folder, and builds
 * a session that fetches its settings through a callback. From there a test drives the session,
 * reads the sink for what the user would see, and reads the simulator for the commands that
 * arrived. Time is a manual clock whose settle hook first waits for the simulator, so time-outs
 * cost no real time and don't overtake an answer. Start must come before Connect, and changes to
 * the settings belong between the two.
 */
#pragma once
// A receiver session on COM5, which is a simulated receiver's pty; a sink
// that records what the user would see and answers from a script.

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/clock.h"
#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "testsupport/realdata.h"
#include "win/apps/dunmoth/quintabe/session/receiversession.h"
#include "win/apps/dunmoth/quintabe/session/testing/simreceiver.h"

namespace sessiontest {

// Records accumulate until a test clears them, except the tree, which the session clears itself. A
// test may script answers, a file name or a callback beforehand.
class RecordingSink : public ReceiverSessionSink {
public:
    void AppendStatus(const std::string& line) override { status.push_back(line); }
    // Lets the session replace a progress line with its final form; on an empty list it does
    // nothing.
    void RemoveLastStatus() override {
        if (!status.empty())
            status.pop_back();
    }
    // Answers are used up in order. An empty script means Yes, so a test that scripts nothing
    // agrees to everything, deletions included.
    SinkAnswer Message(const std::string& text, const std::string& caption, SinkButtons, SinkIcon) override {
        messages.push_back(text);
        captions.push_back(caption);
        if (answers.empty())
            return SinkAnswer::Yes;
        SinkAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    void ClearReceiverTree() override { tree.clear(); }
    void AddReceiverItem(const ReceiverItem& item) override { tree.push_back(item); }
    void ConnectionChanged(bool c) override { connected = c; }
    // Waits may nest, so they are counted. The depth is back at zero when each BeginWait has had
    // its EndWait. An empty text counts too but is not recorded.
    void BeginWait(const std::string& text) override {
        ++waitDepth;
        if (!text.empty())
            waitTexts.push_back(text);
    }
    void EndWait() override { --waitDepth; }
    // The path goes both ways: the name asked about is recorded first, then replaced if the test
    // wants a rename.
    FileExistsAnswer FileExists(std::string* path) override {
        fileExistsAsked.push_back(*path);
        if (!renameTo.empty())
            *path = renameTo;
        return fileExists;
    }
    void ConfigurationReceived(const std::string& name) override { received.push_back(name); }
    int Idle() override {
        if (onIdle) {
            // Moved out and cleared before the call, because the callback may itself lead to
            // another wait and come back here. The local copy also keeps the callable alive while
            // it runs.
            auto run = std::move(onIdle);
            // A moved-from std::function has no specified state, so it is emptied explicitly.
            onIdle = nullptr;
            run();
        }
        return 0;
    }

    // Matches a whole line, not a part of one.
    bool HasStatus(const std::string& line) const {
        return std::find(status.begin(), status.end(), line) != status.end();
    }
    std::vector<std::string> TreeTexts() const {
        std::vector<std::string> t;
        for (const ReceiverItem& i : tree)
            t.push_back(i.text);
        return t;
    }

    std::vector<std::string> status, messages, captions, waitTexts, fileExistsAsked, received;
    std::vector<ReceiverItem> tree;
    std::deque<SinkAnswer> answers;  // Yes when empty
    FileExistsAnswer fileExists = FileExistsAnswer::Overwrite;
    std::string renameTo;
    std::function<void()> onIdle;  // run once, from inside the next wait
    bool connected = false;
    int waitDepth = 0;
};

// Port indexes count from zero.
constexpr int kCom5 = 4;

// The session runs on a manual clock: its time-outs pass at once, but only
// after the simulated receiver has answered what it was sent.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before any registry access, so that tests write to the temporary folder and
        // not to the user's own settings.
        env_.Set("XDG_CONFIG_HOME", cfg_.path().c_str());
        clock_.SetSettle([this] {
            // The clock can be used before Start, when there is no simulator yet.
            if (sim_)
                sim_->WaitQuiet();
            if (settleAlso_)
                settleAlso_();
        });
        before_ = os::SetClock(&clock_);
    }
    void TearDown() override {
        // The session goes first, while the manual clock and the simulator it may still use are in
        // place.
        session_.reset();
        // The process-wide clock must not keep pointing at `clock_`, which dies with the fixture.
        os::SetClock(before_);
        settleAlso_ = nullptr;
    }

    // A receiver of the dialect at `receiverBaud`; the PC configured for
    // `configured`.
    void Start(simrx::Dialect dialect, uint32_t receiverBaud, long configured = 9600) {
        sim_ = std::make_unique<simrx::SimReceiver>(dialect, receiverBaud);
        // A failed ASSERT here leaves just Start; the calling test goes on.
        ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM5",
                                                os::RegValue::Text(sim_->PortPath())));
        ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle", "ConfigType",
                                                os::RegValue::DWord(dialect == simrx::Dialect::IS ? 1 : 0)));
        settings_.pcPort = kCom5;
        settings_.speed = configured;
        // Settings are fetched when the session asks, so a test can still change them after Start.
        session_ = std::make_unique<ReceiverSession>(sink_, [this] { return settings_; });
        ReceiverSessionTiming timing;
        timing.pauseMs = 100;
        timing.probeReadMs = 300;
        timing.retryPauseMs = 100;
        timing.secondPerExtraMs = 10;
        session_->SetTiming(timing);
    }
    void Connect() {
        session_->CmConnect();
        // This ends Connect and not the test, so lines after a failed Connect still run. The dump
        // shows both sides of the exchange.
        ASSERT_TRUE(session_->Connected()) << Dump();
    }
    std::string Dump() const {
        std::string s;
        for (const std::string& l : sink_.status)
            s += "  status: " + l + "\n";
        if (sim_)
            for (const std::string& c : sim_->Commands())
                s += "  heard: " + c + "\n";
        return s;
    }
    // The commands heard since `from`.
    std::vector<std::string> HeardSince(size_t from) const {
        std::vector<std::string> all = sim_->Commands();
        // The bound keeps the iterator in range when `from` exceeds the number of commands; the
        // result is then empty.
        return std::vector<std::string>(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
    }

    testsupport::TempDir cfg_;
    ostest::ScopedEnv env_;
    os::ManualClock clock_;
    os::Clock* before_ = nullptr;
    std::function<void()> settleAlso_;  // another peer of a test, settled too
    // Members are destroyed in reverse order, so the session declared last goes before the sink,
    // settings and simulator it uses.
    RecordingSink sink_;
    ReceiverSerialSettings settings_;
    std::unique_ptr<simrx::SimReceiver> sim_;
    std::unique_ptr<ReceiverSession> session_;
};

inline simrx::SimGroup Group(const std::string& name) {
    simrx::SimGroup g;
    g.name = name;
    return g;
}

}  // namespace sessiontest
