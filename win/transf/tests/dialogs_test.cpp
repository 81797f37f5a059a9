// The transfer dialogs on the screen: setup, wait for a carrier, and a
// receive from lrzsz's sz through the progress dialog.
#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "platform/serial/testing/pty.h"
#include "platform/ui/controls.h"
#include "platform/ui/frame.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"
#include "win/transf/dlgcset.h"
#include "win/transf/ownermsg.h"
#include "win/transf/xferres.h"
#include "win/transf/xferwindows.h"

namespace {

using namespace owl;
namespace fs = std::filesystem;

// The setup dialog gets this array by address and reads it up to the zero, so it must outlive the
// message.
const uint16_t kSpeeds[] = {300, 1200, 9600, 38400, 0};

// A window that keeps the transfer settings, as the almanac dialog does.
class TOwner : public TFrameWindow {
public:
    TOwner() : TFrameWindow(nullptr, "owner") {}
    std::string folder;
    long speed = 38400;
    // Negative stands for no port chosen yet, which makes the setup dialog propose the first
    // present one.
    long port = -1;
    // Counts path messages only. CmOk sends the path first, so zero shows that it stopped at the
    // folder check.
    int stores = 0;

    bool Find(TEventInfo& info) override {
        static const TResponseTable table{
            OnMessage(WM_COMM_GETPATH, &TOwner::GetPath),   OnMessage(WM_COMM_GETSPEED, &TOwner::GetSpeed),
            OnMessage(WM_COMM_GETPORT, &TOwner::GetPort),   OnMessage(WM_COMM_SETPATH, &TOwner::SetPath),
            OnMessage(WM_COMM_SETSPEED, &TOwner::SetSpeed), OnMessage(WM_COMM_SETPORT, &TOwner::SetPort),
            OnMessage(WM_COMM_GETSPEEDLIST, &TOwner::GetSpeeds),
        };
        return table.Find(*this, info) || TFrameWindow::Find(info);
    }
    TResult GetPath(TParam1, TParam2 buffer) {
        // Copies at most 260 bytes and fills the rest of them with zeros; the last byte of the
        // caller's 261 is left alone.
        std::strncpy(reinterpret_cast<char*>(buffer), folder.c_str(), kCommPathChars - 1);
        return !folder.empty();
    }
    TResult GetSpeed(TParam1, TParam2) { return speed; }
    TResult GetPort(TParam1, TParam2) { return port; }
    TResult SetPath(TParam1, TParam2 text) {
        // Takes a copy, because the text is gone once CmOk returns.
        folder = reinterpret_cast<const char*>(text);
        ++stores;
        return 1;
    }
    TResult SetSpeed(TParam1, TParam2 value) {
        speed = static_cast<long>(value);
        return 1;
    }
    TResult SetPort(TParam1, TParam2 value) {
        port = static_cast<long>(value);
        return 1;
    }
    TResult GetSpeeds(TParam1, TParam2) { return reinterpret_cast<TResult>(kSpeeds); }
};

// COM1 to COM4 name the ptys given, or nothing.
class TransferDialogs : public uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // Set before a test body opens the registry, so that the port mappings land in a temporary
        // folder and not in the user's own configuration.
        env_.Set("XDG_CONFIG_HOME", cfg_.path().c_str());
        owner_ = std::make_unique<TOwner>();
        owner_->Create();
        owner_->folder = dir_.path().string();
    }
    void TearDown() override {
        // The owner is a window, so it has to go while the GUI of the base fixture still stands.
        owner_.reset();
        GuiTest::TearDown();
    }
    // Writes all four ports each time, so none is left over from elsewhere. An empty or absent
    // path gets a file that does not exist: {"", x} makes COM2 the only present port.
    void MapPorts(const std::vector<std::string>& paths) {
        auto reg = os::UserRegistry();
        for (size_t n = 0; n < 4; ++n)
            ASSERT_TRUE(reg.SetValue("Software\\Travek\\Orbelle\\Ports", "COM" + std::to_string(n + 1),
                                     os::RegValue::Text(n < paths.size() && !paths[n].empty()
                                                            ? paths[n]
                                                            : (cfg_ / "none").string())));
    }
    static TComboBox& Combo(TWindow& dialog, int id) { return *dynamic_cast<TComboBox*>(dialog.ChildWithId(id)); }
    static std::vector<std::string> Entries(TComboBox& combo) {
        std::vector<std::string> entries;
        for (int i = 0; i < combo.GetCount(); ++i)
            entries.push_back(combo.GetString(i));
        return entries;
    }

    // Members are destroyed from the last to the first, so the environment is put back before the
    // temporary folders are removed.
    testsupport::TempDir cfg_, dir_;
    ostest::ScopedEnv env_;
    std::unique_ptr<TOwner> owner_;
};

TEST_F(TransferDialogs, SetupOffersThePresentPortsAndHandsTheChoiceToItsOwner) {
    serial::testing::PtyPair com1, com3;
    MapPorts({com1.SlavePath(), "", com3.SlavePath()});
    fs::create_directory(dir_ / "data");
    // The trailing slash is there on purpose: the folder must come back without it.
    owner_->folder = (dir_ / "data").string() + "/";
    owner_->speed = 4800;  // not offered: the first speed is proposed
    std::vector<std::string> ports, speeds;
    std::string port, speed;
    // Execute blocks, so the step is queued beforehand and runs while the dialog is open. It
    // copies the texts into locals for the checks that follow the dialog's end.
    PushModalStep([&](TWindow& w) {
        ports = Entries(Combo(w, IDC_SETUP_PORT));
        speeds = Entries(Combo(w, IDC_SETUP_SPEED));
        port = Combo(w, IDC_SETUP_PORT).GetText();
        speed = Combo(w, IDC_SETUP_SPEED).GetText();
        EXPECT_TRUE(uitest::Screenshot(w, owl::uitest::ScreenshotPath("transfer-setup.png")));
        dynamic_cast<TDialog&>(w).PressButton(IDOK);
    });
    TDialogCommSetup setup(owner_.get(), "Orbelle", owner_.get());
    EXPECT_EQ(setup.Execute(), IDOK);
    EXPECT_EQ(ports, (std::vector<std::string>{"COM1", "COM3"}));
    EXPECT_EQ(port, "COM1");  // the owner had none
    EXPECT_EQ(speeds, (std::vector<std::string>{"300", "1200", "9600", "38400"}));
    EXPECT_EQ(speed, "300");
    EXPECT_EQ(owner_->folder, (dir_ / "data").string());
    // The first speed was merely proposed, but OK hands back whatever is selected, so it replaces
    // the owner's 4800.
    EXPECT_EQ(owner_->speed, 300);
    EXPECT_EQ(owner_->port, 0);
}

TEST_F(TransferDialogs, SetupKeepsAnInvalidFolderOutAndWarnsOfAnEmptyOne) {
    serial::testing::PtyPair com2;
    MapPorts({"", com2.SlavePath()});
    owner_->folder = (dir_ / "missing").string();
    owner_->port = 1;
    std::vector<std::string> told;
    // Serves both message boxes: notes the text, then presses OK so that CmOk can go on.
    auto answer = [&](TWindow& box) {
        told.push_back(box.GetDlgItemText(IDC_MESSAGEBOX_TEXT));
        dynamic_cast<TDialog&>(box).PressButton(IDOK);
    };
    // Each press of OK runs CmOk, which opens a message box before PressButton returns. Both boxes
    // are therefore answered by the later steps while this one is still running.
    PushModalStep([&](TWindow& w) {
        auto& dlg = dynamic_cast<TDialog&>(w);
        dlg.PressButton(IDOK);  // refused: the dialog stays
        EXPECT_EQ(owner_->stores, 0);
        dlg.SetDlgItemText(IDC_SETUP_FOLDER, "");
        dlg.PressButton(IDOK);  // accepted after a warning
    });
    // Queued after the dialog's step, since steps are taken in order: the setup dialog opens
    // first, then the box for the invalid folder, then the one for the empty folder.
    PushModalStep(answer);
    PushModalStep(answer);
    TDialogCommSetup setup(owner_.get(), "Orbelle", owner_.get());
    EXPECT_EQ(setup.Execute(), IDOK);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[0].find("either invalid or does not exist"), std::string::npos) << told[0];
    EXPECT_NE(told[1].find("No download path specified"), std::string::npos) << told[1];
    // Only the second OK got as far as sending.
    EXPECT_EQ(owner_->stores, 1);
    EXPECT_EQ(owner_->folder, "");
    // COM2 is present, so the owner's own port was selected and came back unchanged.
    EXPECT_EQ(owner_->port, 1);
    // Shows that exactly two boxes appeared; a missing one would leave its step waiting.
    EXPECT_EQ(PendingModalSteps(), 0);
}

// An empty list gives no entry to read, and TransferPortOfEntry turns the empty text into 0, so
// the owner's port 2 is replaced by COM1.
TEST_F(TransferDialogs, SetupWithoutPortsStoresTheFirst) {
    MapPorts({});
    PushModalStep([&](TWindow& w) {
        EXPECT_EQ(Combo(w, IDC_SETUP_PORT).GetCount(), 0);
        dynamic_cast<TDialog&>(w).PressButton(IDOK);
    });
    owner_->port = 2;
    TDialogCommSetup setup(owner_.get(), "Orbelle", owner_.get());
    EXPECT_EQ(setup.Execute(), IDOK);
    EXPECT_EQ(owner_->port, 0);
}

// A line whose carrier the test raises.
struct TCarrierLine : TCommunication {
    TCarrierLine() : TCommunication(4096, 4096) {}
    bool carrier = false;
    // The dialog asks IsCarrier, which is not overridden here; the flag gets there through this
    // status.
    short GetStatus() override { return carrier ? kCommCarrier : 0; }
    // No bytes ever move on this line; the wait depends on the carrier alone.
    unsigned short Read(char*, unsigned short, unsigned short* count) override {
        *count = 0;
        return 0;
    }
    unsigned short Write(const char*, unsigned short, unsigned short* count) override {
        *count = 0;
        return 0;
    }
    // EvTimer looks for a carrier only on an open channel, so a closed line would never end the
    // wait.
    bool IsOpen() override { return true; }
    void PurgeInput() override {}
    void PurgeOutput() override {}
};

TEST_F(TransferDialogs, WaitForACarrierEndsWhenItComesOrTheUserDecides) {
    enum Action { kCarrier, kGo, kCancel };
    struct Case {
        Action action;
        int result;
    } cases[] = {{kCarrier, IDOK}, {kGo, IDC_CONNECT_GO}, {kCancel, IDCANCEL}};
    for (const auto& c : cases) {
        // A new line for each case, so the carrier raised in the first does not end the others.
        TCarrierLine line;
        PushModalStep([&](TWindow& w) {
            if (c.action == kCarrier) {
                EXPECT_TRUE(uitest::Screenshot(w, owl::uitest::ScreenshotPath("transfer-connect.png")));
                // The step returns with the dialog still open; EvTimer then finds the flag at its
                // next tick and closes with IDOK.
                line.carrier = true;  // seen at the next tick
            } else {
                dynamic_cast<TDialog&>(w).PressButton(c.action == kGo ? IDC_CONNECT_GO : IDCANCEL);
            }
        });
        TDialogAttenteConnection wait(owner_.get(), line);
        // The result alone tells the three endings apart: IDOK from the timer, the button's id
        // from CmGo, IDCANCEL from Cancel.
        EXPECT_EQ(wait.Execute(), c.result) << c.action;
    }
}

TEST_F(TransferDialogs, ReceiveFromSzShowsTheFilesAndTheOutcome) {
    if (!serial::testing::HaveProgram("sz"))
        GTEST_SKIP() << "lrzsz is not installed";
    // Joins two terminals: the transfer opens one end as COM3, and sz talks on the other.
    serial::testing::Relay relay;
    MapPorts({"", "", relay.PathA()});
    owner_->port = 2;
    testsupport::TempDir src;
    // The name is sent in upper case and must arrive in lower case, both in the list and on disk.
    std::ofstream(src / "WEEK862.ALM") << std::string(3000, 'a');
    // A file of no bytes must still be listed and created, while the total stays at 3000.
    std::ofstream(src / "empty.txt");
    // Started in the source folder, so sz can be given bare file names.
    serial::testing::ChildOnTty sz({"sz", "-q", "WEEK862.ALM", "empty.txt"}, relay.SlaveB(), src.path().string());

    TTransferOwnerWindow owner(owner_.get());
    TTransferWindows windows(owner_.get(), "Orbelle");
    std::string outcome, listed, total;
    // Starts as true, so the check for false further down also proves that the step has run.
    bool ownerEnabled = true;
    // Catches the outcome box. This is the last moment to look at the progress dialog, which is
    // gone when Execute returns.
    PushModalStep([&](TWindow& box) {
        outcome = box.GetDlgItemText(IDC_MESSAGEBOX_TEXT);
        TDialogCommSendReceiveFiles* progress = windows.Progress();
        auto* list = dynamic_cast<wxListBox*>(progress->GetDlgItem(IDC_XFER_LIST));
        // Entries are joined with semicolons, so a single comparison checks names, order and
        // number.
        for (unsigned i = 0; list && i < list->GetCount(); ++i)
            listed += list->GetString(i).utf8_string() + ";";
        total = progress->GetDlgItemText(IDC_XFER_TOTAL);
        // The owner must be disabled for as long as the transfer's windows are up, and enabled
        // again afterwards.
        ownerEnabled = owner_->IsWindowEnabled();
        EXPECT_TRUE(uitest::Screenshot(*progress, owl::uitest::ScreenshotPath("transfer-progress.png")));
        dynamic_cast<TDialog&>(box).PressButton(IDOK);
    });
    TTransferZModemReceive job(owner, windows);
    job.Execute();
    EXPECT_EQ(outcome, "Transfer completed successfully");
    EXPECT_EQ(listed, "week862.alm;empty.txt;");
    EXPECT_EQ(total, "3000");
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(owner_->IsWindowEnabled());
    EXPECT_EQ(windows.Progress(), nullptr);
    EXPECT_TRUE(job.ResultPath().empty());  // two files
    // The files land in the folder the owner gave for WM_COMM_GETPATH, which SetUp has set to
    // dir_.
    EXPECT_EQ(fs::file_size(dir_ / "week862.alm"), 3000u);
    EXPECT_TRUE(fs::exists(dir_ / "empty.txt"));
    // An exit code of 0 shows that the sender, too, saw the session end properly.
    EXPECT_EQ(sz.Wait(60), 0);
}

TEST_F(TransferDialogs, SendToRzEmptiesTheQueueAndTellsOfUnreadableFiles) {
    if (!serial::testing::HaveProgram("rz"))
        GTEST_SKIP() << "lrzsz is not installed";
    serial::testing::Relay relay;
    MapPorts({"", relay.PathA()});
    owner_->port = 1;
    testsupport::TempDir src, dst;
    std::ofstream(src / "week862.alm") << std::string(5000, 'w');
    // The second file is never created, so the dialog must leave it out of its queue and say so.
    const std::vector<std::string> files = {(src / "week862.alm").string(), (src / "gone.alm").string()};
    // Started in the destination folder, where rz stores what it receives.
    serial::testing::ChildOnTty rz({"rz", "-q"}, relay.SlaveB(), dst.path().string());
    // rz drops what comes before it has set its line up.
    ASSERT_TRUE(uitest::WaitUntil([&] { return relay.PassedBtoA() > 0; }, "rz to start"));

    TTransferOwnerWindow owner(owner_.get());
    TTransferWindows windows(owner_.get(), "Orbelle", files);
    std::string unreadable, outcome, remaining, total;
    // Answers the first box, which the send dialog's constructor shows before any byte is sent.
    PushModalStep([&](TWindow& box) {
        unreadable = box.GetDlgItemText(IDC_MESSAGEBOX_TEXT);
        dynamic_cast<TDialog&>(box).PressButton(IDOK);
    });
    // Answers the outcome box. The two steps must be queued in this order, or each would read the
    // other's text.
    PushModalStep([&](TWindow& box) {
        outcome = box.GetDlgItemText(IDC_MESSAGEBOX_TEXT);
        TDialogCommSendReceiveFiles* progress = windows.Progress();
        auto* list = dynamic_cast<wxListBox*>(progress->GetDlgItem(IDC_XFER_LIST));
        for (unsigned i = 0; list && i < list->GetCount(); ++i)
            remaining += list->GetString(i).utf8_string() + ";";
        total = progress->GetDlgItemText(IDC_XFER_TOTAL);
        dynamic_cast<TDialog&>(box).PressButton(IDOK);
    });
    // The job is given the readable file only, matching the queue the dialog builds from the full
    // list.
    TTransferZModemSend job({files[0]}, owner, windows);
    job.Execute();
    EXPECT_EQ(unreadable, "Some of the files in the transfer queue could not be read");
    EXPECT_EQ(outcome, "Transfer completed successfully");
    // A sent file leaves the queue once completed, so success shows as an empty list and a total
    // of 0.
    EXPECT_EQ(remaining, "");
    EXPECT_EQ(total, "0");
    EXPECT_EQ(rz.Wait(60), 0);
    EXPECT_EQ(fs::file_size(dst / "week862.alm"), 5000u);
}

}  // namespace
