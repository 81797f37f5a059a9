/*
 * Runs whole ZMODEM receive jobs against the real sz program, joined through a relay, and also the
 * refusals that need no peer. The fixture maps COM names to device paths in the user registry; the
 * job asks FakeOwner for port, speed and folder and reports to FakeUi, which records what it is
 * told for the checks. Execute returns when the job is over, so Send has to start the peer before
 * it. Tests that need sz skip themselves when it is not installed.
 */
#include "win/transf/ztransf.h"

#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "platform/serial/testing/fakelines.h"
#include "platform/serial/testing/pty.h"
#include "testsupport/realdata.h"

namespace {

namespace fs = std::filesystem;
using serial::testing::ChildOnTty;
using serial::testing::Relay;

// The port counts from 0, so the default 2 is COM3, the one SetUp joins to the relay. An empty
// folder makes GetFolder report failure.
struct FakeOwner : TTransferOwner {
    std::string folder;
    int speed = 38400, port = 2;
    bool GetFolder(std::string* out) override {
        *out = folder;
        return !folder.empty();
    }
    int GetSpeed() override { return speed; }
    int GetPort() override { return port; }
};

// Serves both as the job's user interface and as the observer of its progress: OpenProgress hands
// out the object itself, so the dialog calls and the engine's codes land in one record.
struct FakeUi : TTransferUi, zmodem::ZmodemObserver {
    std::vector<int> messages;
    std::vector<std::string> statusLines;
    std::vector<int> codes;
    int carrierAnswer = 1, carrierAsked = 0;
    bool cancel = false, progressClosed = false;
    void ShowMessage(int id, const std::string&) override { messages.push_back(id); }
    int WaitForCarrier(TCommunication&) override {
        ++carrierAsked;
        return carrierAnswer;
    }
    zmodem::ZmodemObserver* OpenProgress() override { return this; }
    void StatusLine(const std::string& text) override { statusLines.push_back(text); }
    void CloseProgress() override { progressClosed = true; }
    void Notify(int code, const zmodem::ZmodemStatus&) override { codes.push_back(code); }
    bool CancelRequested() override { return cancel; }
};

// COM3 is side A of a relay; COM1, COM2 and COM4 name nothing.
class TransferJob : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the registry is opened, so that the port entries go under the temporary
        // directory and not into the user's own settings.
        env_.Set("XDG_CONFIG_HOME", cfg_.path().c_str());
        auto reg = os::UserRegistry();
        const char* key = "Software\\Travek\\Orbelle\\Ports";
        for (const char* com : {"COM1", "COM2", "COM4"})
            ASSERT_TRUE(reg.SetValue(key, com, os::RegValue::Text((cfg_ / "none").string())));
        ASSERT_TRUE(reg.SetValue(key, "COM3", os::RegValue::Text(relay_.PathA())));
        owner_.folder = dst_.path().string();
    }
    // Writes the files into src_ and starts sz on side B. The names are passed bare, so sz has to
    // run with src_ as its working directory to find them.
    void Send(const std::vector<std::string>& names) {
        std::vector<std::string> argv = {"sz", "-q"};
        for (const auto& n : names) {
            std::ofstream(src_ / n) << "content of " << n;
            argv.push_back(n);
        }
        sz_ = std::make_unique<ChildOnTty>(argv, relay_.SlaveB(), src_.path().string());
    }

    // Members are destroyed in reverse order: the sender goes before the relay it talks through,
    // then the environment setting, and the temporary directories last.
    testsupport::TempDir cfg_, src_, dst_;
    ostest::ScopedEnv env_;
    Relay relay_;
    FakeOwner owner_;
    FakeUi ui_;
    std::unique_ptr<ChildOnTty> sz_;
};

TEST_F(TransferJob, OneFileReceivedFillsTheResultPathAndKeepsTheCurrentFolder) {
    if (!serial::testing::HaveProgram("sz"))
        GTEST_SKIP() << "lrzsz is not installed";
    // Read before the job runs, so that the check below can tell whether the process's working
    // directory was left as it was.
    auto before = fs::current_path();
    Send({"ALM.TXT"});
    TTransferZModemReceive job(owner_, ui_);
    job.Execute();
    // The file sent as ALM.TXT is expected under a lower-case name.
    EXPECT_EQ(job.ResultPath(), (dst_ / "alm.txt").string());
    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_TRUE(ui_.statusLines.empty());  // success sends no status text
    EXPECT_TRUE(ui_.progressClosed);
    // Whatever the engine reports in between, the observer must see the transfer bracketed by this
    // pair of codes.
    EXPECT_EQ(ui_.codes.front(), zmodem::kCodeCreated);
    EXPECT_EQ(ui_.codes.back(), zmodem::kCodeFreed);
    EXPECT_EQ(ui_.carrierAsked, 0);  // a pty counts as having a carrier
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_EQ(sz_->Wait(60), 0);
}

TEST_F(TransferJob, TwoFilesLeaveTheResultPathEmpty) {
    if (!serial::testing::HaveProgram("sz"))
        GTEST_SKIP() << "lrzsz is not installed";
    Send({"a.txt", "b.txt"});
    TTransferZModemReceive job(owner_, ui_);
    job.Execute();
    // With two files there is no single path to give, so it stays empty although both have
    // arrived.
    EXPECT_TRUE(job.ResultPath().empty());
    EXPECT_TRUE(fs::exists(dst_ / "a.txt"));
    EXPECT_TRUE(fs::exists(dst_ / "b.txt"));
    EXPECT_EQ(sz_->Wait(60), 0);
}

// A present port beyond COM4 carries a transfer, chosen or as the first
// present one.
TEST_F(TransferJob, APortBeyondCom4CarriesATransfer) {
    if (!serial::testing::HaveProgram("sz"))
        GTEST_SKIP() << "lrzsz is not installed";
    const char* key = "Software\\Travek\\Orbelle\\Ports";
    // COM3 is taken out of use and the relay moves to COM7. Port 6 names it directly, counting
    // from 0, while -1 has to pass COM1 to COM6 before finding it.
    ASSERT_TRUE(os::UserRegistry().SetValue(key, "COM3", os::RegValue::Text((cfg_ / "none").string())));
    for (int n = 5; n <= 9; ++n)
        ASSERT_TRUE(os::UserRegistry().SetValue(key, "COM" + std::to_string(n),
                                                os::RegValue::Text(n == 7 ? relay_.PathA() : (cfg_ / "none").string())));
    for (int port : {6, -1}) {
        SCOPED_TRACE(port);
        // A new record for each round keeps the messages of the first out of the checks on the
        // second.
        FakeUi ui;
        owner_.port = port;
        const std::string name = "com" + std::to_string(port) + ".txt";
        Send({name});
        TTransferZModemReceive job(owner_, ui);
        job.Execute();
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(job.ResultPath(), (dst_ / name).string());
        // Waiting here lets the first sender finish before the next round starts another on the
        // same relay.
        EXPECT_EQ(sz_->Wait(60), 0);
    }
}

TEST_F(TransferJob, NoUsablePortOrSpeedSaysSoAndDoesNothingElse) {
    // Counting from 0, port 5 is COM6, 10 is COM11 and 0 is COM1, whose entries point to a path
    // that does not exist. The case {2, 0} asks for a speed of 0.
    struct Case {
        int port, speed;
    } cases[] = {{-1, 38400}, {5, 38400}, {10, 38400}, {2, 0}, {0, 38400}};
    // Only COM12 present: a port of -1 finds none among the COM1 to COM9 listed.
    const char* key = "Software\\Travek\\Orbelle\\Ports";
    for (int n = 5; n <= 9; ++n)
        ASSERT_TRUE(os::UserRegistry().SetValue(key, "COM" + std::to_string(n),
                                                os::RegValue::Text((cfg_ / "none").string())));
    serial::testing::PtyPair twelve;
    ASSERT_TRUE(os::UserRegistry().SetValue(key, "COM12", os::RegValue::Text(twelve.SlavePath())));
    ASSERT_TRUE(os::UserRegistry().SetValue(key, "COM11", os::RegValue::Text((cfg_ / "none").string())));
    ASSERT_TRUE(os::UserRegistry().SetValue(key, "COM3", os::RegValue::Text((cfg_ / "none").string())));
    for (const auto& c : cases) {
        FakeUi ui;
        owner_.port = c.port;
        owner_.speed = c.speed;
        TTransferZModemReceive job(owner_, ui);
        job.Execute();
        EXPECT_EQ(ui.messages, std::vector<int>{IDS_TRANSF_NOPORT}) << c.port << " " << c.speed;
        // No code at all means the job gave up before an observer was told of a transfer.
        EXPECT_TRUE(ui.codes.empty());
    }
}

// The refusal is told through the status line and not a message box, and the progress dialog has
// to be closed on this path too.
TEST_F(TransferJob, WithoutAFolderTheTransferFails) {
    owner_.folder.clear();
    TTransferZModemReceive job(owner_, ui_);
    job.Execute();
    EXPECT_EQ(ui_.statusLines, std::vector<std::string>{"Unable to complete transfer."});
    EXPECT_TRUE(ui_.progressClosed);
}

// No sender is started, so the job has to notice the cancel request while nothing answers on the
// line. The expected text is kTextTransferAborted, with its full stop, not the similar one for the
// outcome box.
TEST_F(TransferJob, CancelledBeforeAnyPeerIsReportedAsAborted) {
    ui_.cancel = true;
    TTransferZModemReceive job(owner_, ui_);
    job.Execute();
    EXPECT_EQ(ui_.statusLines, std::vector<std::string>{"Transfer aborted."});
    EXPECT_TRUE(fs::is_empty(dst_.path()));
}

}  // namespace
