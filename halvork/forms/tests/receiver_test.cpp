// The library's own receiver operations behind the manager window: the
// port list and sending and downloading through the transmission engine
// to a simulated receiver on a serial line (waits on the simulated clock),
// each in its progress window.

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/window.h>

#include "halvork/forms/formselectconfiguration.h"
#include "halvork/forms/formtransmission.h"
#include "halvork/forms/groupaccess.h"
#include "halvork/forms/namedialog.h"
#include "halvork/link/tests/linkfixture.h"
#include "platform/os/clock.h"
#include "platform/os/registry.h"
#include "platform/serial/testing/pty.h"
#include "platform/os/tests/scoped_env.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"

namespace {

// Gives each test its own settings folder and library folder in temporary directories, and holds
// the helpers that the tests with a manager window share.
class Receivers : public owl::uitest::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // Set before the library is opened and before a test writes port mappings, so that
        // settings found through this variable stay inside the temporary folder.
        env_.Set("XDG_CONFIG_HOME", cfg_.path().c_str());
        halvork::OpenLibrary((dir_.path() / "").string(), 0);
        halvork::ShowLinkNoticesInWindows();
    }
    // Maps COM1 to COM10 explicitly, so the machine's own devices can't show up under those
    // numbers. Only COM3 gets the given device; the other nine point to a path that these tests
    // never create.
    void MapPorts(const std::string& com3)
    {
        for (int n = 1; n <= 10; ++n)
            ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM" + std::to_string(n),
                                                    os::RegValue::Text(n == 3 ? com3 : (cfg_.path() / "none").string())));
    }
    // Queues the answer to the next modal window and returns at once. The text is written later,
    // when the box opens, so the string behind the pointer must live until then.
    void AnswerBox(std::string* text)
    {
        owl::PushModalStep([text](owl::TWindow& box) {
            *text = box.GetDlgItemText(owl::IDC_MESSAGEBOX_TEXT);
            dynamic_cast<owl::TDialog&>(box).PressButton(owl::IDOK);
        });
    }
    // A configuration that logs to the receiver's file, selected.
    static halvork::LogList AddLogger(halvork::TFormSelectConfiguration& w)
    {
        // The group is filled in completely before the list box is rebuilt from the groups. The
        // new group is taken to be the last entry, which is why the selection goes to ItemCount()
        // - 1.
        auto& added = w.Groups().AddGroup();
        halvork::SetGroupName(added, "Logger");
        added.File.Enabled = true;
        const halvork::LogList logs = {halvork::Log{10, 0, halvork::kLogFile, 5.0}};
        added.File.Logs = logs;
        w.FillConfigurationList();
        w.ListBoxConfigurations().SetItemIndex(w.ListBoxConfigurations().ItemCount() - 1);
        // The handler is called directly after the index is set, so the window acts on the new
        // selection as it would on a user's click.
        w.ListBoxConfigurationsClick();
        // Returned so that a test can compare what it downloads with exactly what was sent.
        return logs;
    }
    // The operation's progress window, while one is open.
    static halvork::TFormTransmission* OpenProgressWindow()
    {
        // Searches the toolkit's list of top-level windows, because the operation creates its
        // progress window itself and hands no pointer out. Hidden windows are skipped, so null
        // means that no progress window is visible at this moment.
        for (wxWindow* top : wxTopLevelWindows)
            if (top->IsShown())
                if (auto* form = dynamic_cast<halvork::TFormTransmission*>(owl::TWindow::GetWindowPtr(top)))
                    return form;
        return nullptr;
    }
    testsupport::TempDir cfg_, dir_;
    ostest::ScopedEnv env_;
};

TEST_F(Receivers, ProgressWindowShowsTheOperationsText)
{
    halvork::TFormTransmission window;
    ASSERT_TRUE(window.Create());
    // Shown without a modal loop, so the test can set the texts and look at the window directly,
    // and has to destroy it itself.
    window.ShowWindow(owl::SW_SHOW);
    window.SetCaption("Send Configuration");
    window.SetInfoText("Searching for receiver.  Please wait...");
    ASSERT_TRUE(owl::uitest::WaitUntilPainted(window));
    EXPECT_EQ(window.InfoLabel().Caption(), "Searching for receiver.  Please wait...");
    EXPECT_EQ(window.InfoLabel().GetHandle()->GetRect(), wxRect(10, 20, 346, 40)) << "where the form puts it";
    EXPECT_TRUE(owl::uitest::Screenshot(window, owl::uitest::ScreenshotPath("halvork-transmission.png")));
    window.Destroy();
}

TEST_F(Receivers, SendAndDownloadReachTheSimulatedReceiver)
{
    halvork::testing::SimLink link(9600);
    MapPorts(link.Port());
    // An adapter's name beside the receiver's pseudo-terminal.
    serial::testing::PtyPair adapter;
    // The link gives the second pseudo-terminal a path ending in ttyUSB0. COM12 lies outside the
    // range MapPorts fills, so it is mapped separately, and before the window is created, so that
    // its port list holds both.
    std::filesystem::create_symlink(adapter.SlavePath(), cfg_.path() / "ttyUSB0");
    ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM12",
                                            os::RegValue::Text((cfg_.path() / "ttyUSB0").string())));
    const std::filesystem::path standin = HALVORK_LINK_STANDIN_FOLDER;
    halvork::TFormSelectConfiguration w(0, dir_.path() / "", os::RegistryStore::InMemory(""),
                                        halvork::MakeReceiverAccess(standin), standin);
    ASSERT_TRUE(w.Create());
    // Each port shows its device; the label chosen leads the operations to it.
    ASSERT_EQ(w.CbComPortName().ItemCount(), 2);
    EXPECT_EQ(w.CbComPortName().Item(1), "COM12 (" + (cfg_.path() / "ttyUSB0").string() + ")");
    EXPECT_EQ(w.CbComPortName().Text(), "COM3 (" + link.Port() + ")");
    EXPECT_TRUE(owl::uitest::Screenshot(w, owl::uitest::ScreenshotPath("halvork-port-list.png")));
    // The adapter is selected only for the picture. The selection must return to entry 0, because
    // the simulated receiver listens on COM3 and the send and download below use the chosen port.
    w.CbComPortName().SetItemIndex(1);
    EXPECT_TRUE(owl::uitest::Screenshot(w, owl::uitest::ScreenshotPath("halvork-port-list-adapter.png")));
    w.CbComPortName().SetItemIndex(0);

    const halvork::LogList logs = AddLogger(w);

    std::string said;
    // Queued before the click, since the click returns only after the whole send has run and its
    // message box has been answered.
    AnswerBox(&said);
    w.ButtonSendConfiguration().Click();
    EXPECT_EQ(said, "Configuration sent.");

    // The download asks for a name before the group is kept; this step answers the question with
    // "Back".
    owl::PushModalStep([](owl::TWindow& m) {
        auto& ask = dynamic_cast<halvork::TFormDownloadedConfigurationName&>(m);
        ask.EditDownloadedConfigName().SetText("Back");
        ask.ButtonOk().Click();
    });
    w.ButtonReceiveConfiguration().Click();
    // The sent group stays at index 0 and the downloaded one is added at index 1. The count is
    // asserted because the next line reads index 1.
    ASSERT_EQ(w.Groups().GetGroupCount(), 2);
    const halvork::ISGroup& back = w.Groups().GetGroup(1);
    EXPECT_EQ(halvork::GroupName(back), "Back");
    EXPECT_TRUE(back.File.Enabled);
    // The round trip: the log list read back from the receiver must equal the one AddLogger put
    // into the sent group.
    EXPECT_EQ(back.File.Logs, logs);
    w.Destroy();
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

// With nothing on the port the progress window says what it does where and
// offers Cancel; the error opens once the window has gone and names the
// port and its device; a cancelled search ends early and says nothing.
TEST_F(Receivers, ASendToNoReceiverCanBeCancelledAndSaysWhereItLooked)
{
    // Nothing in the test reads or answers on the other end of this pair, so the port opens but
    // the search finds no receiver.
    serial::testing::PtyPair silent;
    MapPorts(silent.SlavePath());
    // With the manual clock the search's waits pass in simulated time, and the test can measure
    // them exactly. The clock is a local object, so the previous one is put back at the end of the
    // test.
    os::ManualClock clock;
    os::Clock* previous = os::SetClock(&clock);
    const std::filesystem::path standin = HALVORK_LINK_STANDIN_FOLDER;
    halvork::TFormSelectConfiguration w(0, dir_.path() / "", os::RegistryStore::InMemory(""),
                                        halvork::MakeReceiverAccess(standin), standin);
    ASSERT_TRUE(w.Create());
    AddLogger(w);
    const std::string place = "Port: COM3 (" + silent.SlavePath() + ")";

    std::string said;
    // Starts as true so that the check below passes only if the step really ran and found the
    // progress window gone.
    bool progressOpenUnderBox = true;
    owl::PushModalStep([&](owl::TWindow& box) {
        said = box.GetDlgItemText(owl::IDC_MESSAGEBOX_TEXT);
        progressOpenUnderBox = OpenProgressWindow() != nullptr;
        owl::uitest::Screenshot(box, owl::uitest::ScreenshotPath("halvork-send-no-receiver.png"));
        dynamic_cast<owl::TDialog&>(box).PressButton(owl::IDOK);
    });
    std::string shownPlace, shownInfo;
    bool cancelShown = false;
    // Looked at when the window first shows what it does.
    auto look = [&] {
        // Without an open window the lambda returns and leaves the strings empty and the flag
        // false, which the expectations below then report.
        halvork::TFormTransmission* progress = OpenProgressWindow();
        if (!progress)
            return;
        shownInfo = progress->InfoLabel().Caption();
        shownPlace = progress->PlaceLabel().Caption();
        cancelShown = progress->ButtonCancel().Visible() && progress->ButtonCancel().Enabled();
        owl::uitest::Screenshot(*progress, owl::uitest::ScreenshotPath("halvork-send-searching.png"));
    };
    // The click below doesn't return until the send is over, so the look is queued as a pending
    // event and runs when the send processes events.
    wxTheApp->CallAfter(look);
    auto start = clock.Monotonic();
    w.ButtonSendConfiguration().Click();
    // The simulated length of a search that runs to its end, kept as the measure for the cancelled
    // one.
    const auto whole = clock.Monotonic() - start;
    EXPECT_EQ(said, "Unable to find a receiver on the specified port.\n" + place);
    EXPECT_FALSE(progressOpenUnderBox);
    EXPECT_EQ(shownInfo, "Searching for receiver.  Please wait...");
    EXPECT_EQ(shownPlace, place);
    EXPECT_TRUE(cancelShown);
    EXPECT_EQ(OpenProgressWindow(), nullptr);

    // Proves that the queued call found a window to cancel; otherwise a search that ended early
    // for another reason could pass.
    bool pressed = false;
    wxTheApp->CallAfter([&] {
        if (halvork::TFormTransmission* progress = OpenProgressWindow()) {
            progress->ButtonCancel().Click();
            pressed = true;
        }
    });
    start = clock.Monotonic();
    w.ButtonSendConfiguration().Click();
    EXPECT_TRUE(pressed);
    // The cancelled search must take less than a quarter of the full one: if the full search took
    // 20 s, this one has to end in under 5 s.
    EXPECT_LT((clock.Monotonic() - start) * 4, whole) << "the search stopped at the Cancel";
    EXPECT_EQ(OpenProgressWindow(), nullptr);
    // No answer was queued for the second send, so a message box opened by it would be counted
    // here.
    EXPECT_EQ(owl::UnscriptedModalCount(), 0) << "a cancelled send shows no box";
    w.Destroy();
    os::SetClock(previous);
}

}  // namespace
