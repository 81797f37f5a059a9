// The receiver communication dialog against a simulated receiver on a pty.
#include "win/apps/dunmoth/quintabe/comm/dlgcomm.h"

#include <fstream>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/toplevel.h>

#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "platform/serial/testing/pty.h"
#include "platform/ui/commondialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/help.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"
#include "win/apps/dunmoth/quintabe/comm/commrules.h"
#include "win/apps/dunmoth/quintabe/comm/tests/commfixture.h"
#include "win/apps/dunmoth/quintabe/session/testing/simreceiver.h"
#include "win/owlext/wait/dlgwait.h"

namespace {

using namespace owl;
namespace fs = std::filesystem;

// The first column of each row from top to bottom, copied so that it can be checked after the
// dialog has closed.
std::vector<std::string> Texts(TSftTree& tree) {
    std::vector<std::string> texts;
    for (int i = 0; i < tree.GetCount(); ++i)
        texts.push_back(tree.GetColumnText(i, 0));
    return texts;
}

// The first row with exactly this text, or -1. The tests look a row up again before each action,
// because a send, a fetch or a delete can shift the rows.
int IndexOf(TSftTree& tree, const std::string& text) {
    for (int i = 0; i < tree.GetCount(); ++i)
        if (tree.GetColumnText(i, 0) == text)
            return i;
    return -1;
}

// Runs the whole dialog against a store, an INI file and a registry of the test's own. The dialog
// is modal, so a test queues steps first and then calls Execute(); each step is handed the next
// modal window and works its controls. A window opened from within a step takes the step queued
// after it.
class ReceiverCommDialog : public uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // XDG_CONFIG_HOME is where a user's configuration files are looked up, so it points into
        // the temp folder before UserRegistry() is first called here.
        env_.Set("XDG_CONFIG_HOME", (root_ / "xdg").c_str());
        server_ = quintabetest::MakeServer(root_);
        store_ = std::make_unique<VQuintabeGroupHelper>(server_.get(), os::UserRegistry());
        // PcPort counts from 0, so 4 is COM5, the port name the tests map to a pty. The speed is
        // the one the simulated receiver is started with.
        std::ofstream(root_ / "DUNMOTH.INI") << "[COMMUNICATION]\nPcPort=4\nSpeed=9600\n";
        parent_ = std::make_unique<TFrameWindow>(nullptr, "main");
        parent_->Create();
    }
    void TearDown() override {
        // The fixture's members are destroyed only after TearDown(), so the frame is released here
        // while the GUI is still up.
        parent_.reset();
        GuiTest::TearDown();
    }
    void StartReceiver() {
        // A receiver with one group of its own, "SURVEY", which makes what was there before a send
        // easy to tell from what the send added.
        sim_ = std::make_unique<simrx::SimReceiver>(simrx::Dialect::Plain, 9600);
        simrx::SimGroup survey;
        survey.name = "SURVEY";
        sim_->AddGroup(survey);
        // The Ports key maps the port name to the pty's path, so the dialog opens the simulator
        // when it connects to COM5.
        ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM5",
                                                os::RegValue::Text(sim_->PortPath())));
        // ConfigType 0 selects the plain dialect, which is the one the simulator speaks.
        ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle", "ConfigType", os::RegValue::DWord(0)));
    }
    // Short pauses and read times, so that connecting, or failing to, takes fractions of a second.
    // They have to be set before Execute().
    static ReceiverSessionTiming Quick() {
        ReceiverSessionTiming t;
        t.pauseMs = 100;
        t.probeReadMs = 300;
        t.retryPauseMs = 100;
        t.secondPerExtraMs = 10;
        return t;
    }
    static void Press(TWindow& w, int id) { dynamic_cast<TDialog&>(w).PressButton(id); }
    static void Edit(const std::string& text) {
        // The text is captured by value because the step runs long after Edit() has returned.
        PushModalStep([text](TWindow& edit) {
            edit.SetDlgItemText(IDC_SMALL_EDIT, text);
            Press(edit, IDOK);
        });
    }
    // Queues the answer to one message box. If `told` is given it receives the box's text when the
    // step runs, so the string has to live until Execute() returns.
    static void Answer(int button, std::string* told = nullptr) {
        PushModalStep([button, told](TWindow& box) {
            if (told)
                *told = box.GetDlgItemText(IDC_MESSAGEBOX_TEXT);
            Press(box, button);
        });
    }

    testsupport::TempDir dir_;
    fs::path root_ = dir_.path();
    ostest::ScopedEnv env_;
    std::unique_ptr<VDirectoryServer> server_;
    std::unique_ptr<VQuintabeGroupHelper> store_;
    commtest::TTestSettings settings_{(root_ / "DUNMOTH.INI").string()};
    std::unique_ptr<TFrameWindow> parent_;
    std::unique_ptr<simrx::SimReceiver> sim_;
};

TEST_F(ReceiverCommDialog, ConnectsSendsFetchesAndDeletesOnTheReceiverAndRenamesLocally) {
    StartReceiver();
    std::vector<std::string> local, receiver, fetched;
    bool connected = false, stillConnected = true;
    size_t sentFolded = 0;
    std::string overwriteAsked, deleteAsked;
    // This step stays active through all the actions below; the questions and the name editor they
    // open are served by the steps queued after it.
    PushModalStep([&](TWindow& w) {
        auto& dlg = dynamic_cast<TDialogQuintabeComm&>(w);
        local = Texts(dlg.LocalTree());
        Press(w, IDC_QCOMM_CONNECT);
        // Taken inside the step, because by the time Execute() returns the dialog has
        // disconnected.
        connected = dlg.Session().Connected();
        receiver = Texts(dlg.ReceiverTree());
        // The folded heading sends nothing; then "Static" goes and "SURVEY" comes.
        dlg.LocalTree().Expand(0, false);
        dlg.LocalTree().SetCurSel(0);
        Press(w, IDC_QCOMM_SEND);
        // Counted before the real send, so that the two sends can be told apart.
        sentFolded = sim_->Groups().size();
        dlg.LocalTree().Expand(0, true);
        dlg.LocalTree().SetCurSel(IndexOf(dlg.LocalTree(), "Static"));
        Press(w, IDC_QCOMM_SEND);
        dlg.ReceiverTree().SetCurSel(IndexOf(dlg.ReceiverTree(), "SURVEY"));
        Press(w, IDC_QCOMM_RECEIVE);
        fetched = Texts(dlg.LocalTree());
        // Delete "SURVEY" on the receiver (asked first).
        dlg.ReceiverTree().SetCurSel(IndexOf(dlg.ReceiverTree(), "SURVEY"));
        Press(w, IDC_QCOMM_RXDELETE);
        // Rename "Static" onto "RTK_Base": refused when asked, then to "Hill".
        dlg.LocalTree().SetCurSel(IndexOf(dlg.LocalTree(), "Static"));
        Press(w, IDC_QCOMM_RENAME);
        dlg.LocalTree().SetCurSel(IndexOf(dlg.LocalTree(), "Static"));
        Press(w, IDC_QCOMM_RENAME);
        EXPECT_TRUE(uitest::Screenshot(w, uitest::ScreenshotPath("receiver-communication.png")));
        Press(w, IDC_QCOMM_CLOSE);
        // The dialog object lives on the test's stack, so its session can still be asked after
        // Close.
        stillConnected = dlg.Session().Connected();
    });
    // The queue follows the order of the button presses: yes to the delete, "RTK_Base" in the
    // first rename, no to overwriting it, then "Hill" in the second rename.
    Answer(IDYES, &deleteAsked);
    Edit("RTK_Base");
    Answer(IDNO, &overwriteAsked);
    Edit("Hill");

    TDialogQuintabeComm dlg(parent_.get(), TDialogQuintabeComm::kConfigurations, *store_, settings_,
                            root_.string());
    dlg.SetSessionTiming(Quick());
    dlg.Execute();
    // Nothing left over means that all five steps ran, so the delete and the overwrite were both
    // really asked about.
    EXPECT_EQ(PendingModalSteps(), 0);
    ASSERT_FALSE(local.empty());
    EXPECT_EQ(local.front(), "Configurations");
    EXPECT_EQ(local.size(), 7u);  // the heading and the six built-in configurations
    EXPECT_TRUE(connected);
    EXPECT_NE(std::find(receiver.begin(), receiver.end(), "SURVEY"), receiver.end());
    bool sent = false;
    for (const simrx::SimGroup& g : sim_->Groups())
        sent = sent || g.name == "Static";
    EXPECT_TRUE(sent);
    EXPECT_EQ(sentFolded, 1u);  // only the receiver's own "SURVEY"
    EXPECT_NE(std::find(fetched.begin(), fetched.end(), "SURVEY"), fetched.end());
    EXPECT_NE(deleteAsked.find("SURVEY"), std::string::npos) << deleteAsked;
    for (const simrx::SimGroup& g : sim_->Groups())
        EXPECT_NE(g.name, "SURVEY");
    EXPECT_NE(overwriteAsked.find("RTK_Base"), std::string::npos) << overwriteAsked;
    const auto names = vListConfigurations(*store_);
    EXPECT_NE(std::find(names.begin(), names.end(), "Hill"), names.end());
    // Because the overwrite was refused, "RTK_Base" is still there beside the new "Hill".
    EXPECT_NE(std::find(names.begin(), names.end(), "RTK_Base"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "Static"), names.end());
    EXPECT_FALSE(stillConnected);
    // Disconnecting puts the receiver to sleep; the simulator hears it on its own thread.
    EXPECT_TRUE(uitest::WaitUntil([&] { return sim_->Asleep(); }, "the receiver asleep"));
}

// A search for a receiver that never answers runs under a wait window that
// names the port; its Cancel ends the search quietly, and every status shows
// whole within the list.
TEST_F(ReceiverCommDialog, CancelEndsTheSearchForASilentReceiver) {
    // Nothing answers on the other end of this pty, so the port opens but the search can only time
    // out or be cancelled.
    serial::testing::PtyPair silent;
    ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM5",
                                            os::RegValue::Text(silent.SlavePath())));
    ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle", "ConfigType", os::RegValue::DWord(0)));
    std::string caption;
    bool connected = true;
    std::vector<std::string> status, cut;
    PushModalStep([&](TWindow& w) {
        auto& dlg = dynamic_cast<TDialogQuintabeComm&>(w);
        // Pressed at the search's first turn of the window's messages.
        wxTheApp->CallAfter([&] {
            // The wait window is opened inside the Connect press and is not handed to a step, so
            // it is picked out of all top-level windows by its type.
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* wait = dynamic_cast<VWaitDlg*>(TWindow::GetWindowPtr(top))) {
                    // The caption is read before Cancel is pressed, since that may close the
                    // window.
                    caption = top->GetLabel().utf8_string();
                    wait->PressButton(IDCANCEL);
                }
        });
        // Returns only when the search has ended, so the call that presses Cancel has to be queued
        // before it.
        Press(w, IDC_QCOMM_CONNECT);
        connected = dlg.Session().Connected();
        auto& list = dynamic_cast<TListBox&>(*dlg.ChildWithId(IDC_QCOMM_STATUS));
        for (int i = 0; i < list.GetCount(); ++i) {
            status.push_back(list.GetString(i));
            // Compares the drawn width of the line with the list's inner width; a line that is
            // wider would be cut off on screen.
            if (list.GetHandle()->GetTextExtent(wxString::FromUTF8(status.back())).x > list.GetHandle()->GetClientSize().x)
                cut.push_back(status.back());
        }
        EXPECT_TRUE(uitest::Screenshot(w, uitest::ScreenshotPath("receiver-communication-cancelled.png")));
        Press(w, IDC_QCOMM_CLOSE);
    });
    TDialogQuintabeComm dlg(parent_.get(), TDialogQuintabeComm::kConfigurations, *store_, settings_,
                            root_.string());
    dlg.SetSessionTiming(Quick());
    dlg.Execute();
    EXPECT_EQ(caption, "Searching for the receiver on COM5 (" + silent.SlavePath() + ")");
    EXPECT_FALSE(connected);
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status.back(), "Connecting cancelled.");
    EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
    EXPECT_EQ(UnscriptedModalCount(), 0) << "no box after the user's own Cancel";
}

TEST_F(ReceiverCommDialog, FilterShowsSchedulesConfigurationsOrBoth) {
    std::ofstream(root_ / "WEEK.SCH") << "x";
    struct Case {
        // The folder buttons go with the schedules: they are enabled for filters 0 and 2 and
        // disabled when only configurations are shown.
        int filter;
        bool schedule, heading, folderButtons;
    } cases[] = {{0, true, false, true}, {1, false, true, false}, {2, true, true, true}};
    // Mismatches are collected by filter number, so one failing case doesn't hide the others.
    std::vector<std::string> failures;
    PushModalStep([&](TWindow& w) {
        auto& dlg = dynamic_cast<TDialogQuintabeComm&>(w);
        auto* filter = dynamic_cast<TComboBox*>(w.ChildWithId(IDC_QCOMM_FILTER));
        for (const Case& c : cases) {
            filter->SetSelIndex(c.filter);
            // The handler is called directly, so the refill doesn't depend on SetSelIndex()
            // sending a notification.
            dlg.CbnFilterChange();
            auto texts = Texts(dlg.LocalTree());
            bool schedule = std::find(texts.begin(), texts.end(), "WEEK.SCH") != texts.end();
            bool heading = std::find(texts.begin(), texts.end(), "Configurations") != texts.end();
            bool buttons = w.GetDlgItem(IDC_QCOMM_MKDIR)->IsEnabled();
            if (schedule != c.schedule || heading != c.heading || buttons != c.folderButtons)
                failures.push_back("filter " + std::to_string(c.filter));
        }
        Press(w, IDC_QCOMM_CLOSE);
    });
    TDialogQuintabeComm dlg(parent_.get(), TDialogQuintabeComm::kSchedules, *store_, settings_, root_.string());
    dlg.Execute();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(failures.empty()) << failures.front();
}

TEST_F(ReceiverCommDialog, HelpOpensItsContext) {
    std::string file;
    unsigned long context = 0;
    // Stands in for the help viewer and records the request; returning true reports it as handled.
    THelpEngine old = SetHelpEngine([&](TWindow*, const std::string& f, unsigned, unsigned long data) {
        file = f;
        context = data;
        return true;
    });
    PushModalStep([&](TWindow& w) {
        Press(w, IDC_QCOMM_HELP);
        Press(w, IDC_QCOMM_CLOSE);
    });
    TDialogQuintabeComm dlg(parent_.get(), TDialogQuintabeComm::kSchedules, *store_, settings_, root_.string());
    dlg.Execute();
    // The engine is shared by the whole program, so the old one is put back for later tests.
    SetHelpEngine(old);
    EXPECT_EQ(context, 26u);
    // The last 18 characters are "trelvun.hlp>second", the help file and the window in it; the
    // folder in front is left out of the comparison.
    EXPECT_EQ(file.substr(file.size() - 18), "trelvun.hlp>second");
}

// A round trip: the receiver's schedule is fetched, meets a local file of the same name, is saved
// as "week.sch" and is then sent back to the receiver.
TEST_F(ReceiverCommDialog, ReceivedScheduleMeetsAnExistingFileAndIsSavedUnderAnotherName) {
    StartReceiver();
    simrx::SimGroup rover;
    rover.name = "Rover";
    rover.kinematic = true;
    sim_->AddGroup(rover);
    simrx::SimGroup powerup;
    powerup.name = "powerup";
    sim_->AddGroup(powerup);
    sim_->AddSession({"Rover", "ms2200", "0200"});
    std::ofstream(root_ / "Schedule.sch") << "mine";  // kept: the received one goes elsewhere
    std::vector<std::string> receiver, local;
    // The count at the start is kept, so the later check covers just the boxes that appear during
    // this dialog.
    const int unscripted = UnscriptedModalCount();
    PushModalStep([&](TWindow& w) {
        auto& dlg = dynamic_cast<TDialogQuintabeComm&>(w);
        Press(w, IDC_QCOMM_CONNECT);
        receiver = Texts(dlg.ReceiverTree());
        dlg.ReceiverTree().SetCurSel(IndexOf(dlg.ReceiverTree(), "Schedule.sch"));
        Press(w, IDC_QCOMM_RECEIVE);
        local = Texts(dlg.LocalTree());
        // Without this change the receiver would already hold the expected schedule, and the last
        // check would pass even if the send did nothing.
        sim_->AddSession({"Other", "m0100", "0200"});  // changed on the receiver meanwhile
        dlg.LocalTree().SetCurSel(IndexOf(dlg.LocalTree(), "week.sch"));
        Press(w, IDC_QCOMM_SEND);
        Press(w, IDC_QCOMM_CLOSE);
    });
    std::string existsText;
    // Receiving opens two windows in turn, so the step for the file-exists question comes before
    // the one for the save dialog.
    PushModalStep([&](TWindow& exists) {
        existsText = exists.GetDlgItemText(IDC_EXISTS_TEXT);
        Press(exists, IDC_EXISTS_RENAME);
    });
    PushModalStep([&](TWindow& save) { dynamic_cast<TOpenSaveDialog&>(save).Choose((root_ / "week.sch").string()); });
    TDialogQuintabeComm dlg(parent_.get(), TDialogQuintabeComm::kSchedules, *store_, settings_, root_.string());
    dlg.SetSessionTiming(Quick());
    dlg.Execute();
    EXPECT_EQ(UnscriptedModalCount(), unscripted);
    EXPECT_NE(std::find(receiver.begin(), receiver.end(), "Schedule.sch"), receiver.end());
    EXPECT_NE(existsText.find("Schedule.sch' already exists"), std::string::npos) << existsText;
    EXPECT_NE(std::find(local.begin(), local.end(), "week.sch"), local.end());
    std::ifstream mine(root_ / "Schedule.sch");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mine), {}), "mine");
    // The configuration used by the schedule was stored locally together with it.
    EXPECT_TRUE(store_->HasGroup("Rover"));
    // Sending replaces the receiver's schedule rather than adding to it: the "Other" session is
    // gone.
    EXPECT_EQ(sim_->Schedule(), (std::vector<simrx::SimSession>{{"Rover", "ms2200", "0200"}}));
}

}  // namespace
