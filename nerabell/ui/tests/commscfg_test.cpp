// The communication settings dialog over a stand-in device: the ports that
// exist, the infrared devices of the simulated stack, the settings word it
// hands the device, its discovery worker when the dialog closes, and the
// dialogs' help.

#include <atomic>
#include <filesystem>
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>
#include <wx/wx.h>

#include "nerabell/core/server.h"
#include "nerabell/core/settingsword.h"
#include "nerabell/ui/commscfgdlg.h"
#include "nerabell/ui/devicesettings.h"
#include "nerabell/ui/tests/fakes.h"
#include "platform/irda/backend.h"
#include "platform/irda/irda.h"
#include "platform/irda/testing/simbackend.h"
#include "platform/os/clock.h"
#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "platform/serial/portlist.h"
#include "platform/serial/testing/pty.h"
#include "platform/ui/frame.h"
#include "platform/ui/help.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"

namespace {

using nerabell::CommsCfgDlg;
namespace s = nerabell::settings;

constexpr uint32_t kSerialAndIrda = 0x1B3FF0 | s::kLinkSerial | s::kLinkIrda;
constexpr uint32_t k9600_8N1 = s::kLinkSerial | s::kBaud9600 | s::kDataBits8 | s::kParityNone | s::kStopBits1;

// The simulated stack, with discovery held at a gate when asked.
class GatedBackend final : public irda::IrdaBackend {
public:
    irda::testing::SimBackend sim;

    void Hold()
    {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    // Opens the gate and wakes the discoveries held there. Calling it with the gate already open
    // does no harm, which TearDown relies on.
    void Release()
    {
        std::lock_guard lock(mutex_);
        held_ = false;
        changed_.notify_all();
    }
    // Waits (bounded) until a discovery is held at the gate.
    bool AwaitHeld()
    {
        std::unique_lock lock(mutex_);
        // waiting_ is counted under the same mutex, so a discovery that arrived before this call
        // is seen at once; after a minute without one the answer is false.
        return changed_.wait_for(lock, std::chrono::minutes(1), [&] { return waiting_ > 0; });
    }

    int Startup() override { return sim.Startup(); }
    void Cleanup() override { sim.Cleanup(); }
    irda::Socket OpenSocket() override { return sim.OpenSocket(); }
    int EnumDevices(irda::Socket so, uint8_t* list, size_t size) override
    {
        {
            // Counts itself in and tells AwaitHeld before it waits, both under the lock, so the
            // test can't miss it. The block ends before the simulated stack is asked, which leaves
            // the mutex free for Hold and Release meanwhile.
            std::unique_lock lock(mutex_);
            ++waiting_;
            changed_.notify_all();
            changed_.wait(lock, [&] { return !held_; });
            --waiting_;
        }
        return sim.EnumDevices(so, list, size);
    }
    int Connect(irda::Socket so, const uint8_t a[4], const char service[22]) override
    {
        return sim.Connect(so, a, service);
    }
    long Send(irda::Socket so, const uint8_t* d, size_t n) override { return sim.Send(so, d, n); }
    long Recv(irda::Socket so, uint8_t* b, size_t n) override { return sim.Recv(so, b, n); }
    void Shutdown(irda::Socket so) override { sim.Shutdown(so); }
    void CloseSocket(irda::Socket so) override { sim.CloseSocket(so); }
    int LastError() override { return sim.LastError(); }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    int waiting_ = 0;
};

// Sets up one device on a serial link, a pseudo-terminal registered as COM7, the gated infrared
// stack and a host frame. Run drives a dialog over them through a scripted step, and TearDown
// waits for the discovery workers before it takes the stack away.
class CommsSettings : public owl::uitest::GuiTest {
protected:
    static constexpr int kCom = 7;

    void SetUp() override
    {
        GuiTest::SetUp();
        // Comes before the registry write below, so that the port mapping lands in the temporary
        // profile and not in the user's own.
        env_.Set("XDG_CONFIG_HOME", config_.path().c_str());
        ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM" + std::to_string(kCom),
                                                os::RegValue::Text(pty_.SlavePath())));
        // The backend has to be in place before IrdaLibInit, so that the library starts on the
        // gated stack.
        irda::SetIrdaBackend(backend_);
        ASSERT_EQ(irda::IrdaLibInit(), irda::kIrdaOk);
        // This flag outlives a single test, and the hanging-discovery test leaves it false.
        nerabell::SetIrdaUsable(true);
        device_.name = "Corvale";
        device_.capability = kSerialAndIrda;
        device_.settings = k9600_8N1;
        device_.port = 2;
        device_.irda = true;
        frame_.Create();
        frame_.ShowWindow(owl::SW_SHOW);
    }
    void TearDown() override
    {
        // A test may end with a worker still held at the gate: open it first, or the wait below
        // could not succeed. The workers must be gone before the library is terminated and the
        // backend taken away, since their discovery ends in that backend.
        backend_->Release();
        owl::uitest::WaitUntil([] { return nerabell::DiscoveryWorkersRunning() == 0; }, "the discovery workers to end");
        frame_.Destroy();
        irda::IrdaLibTerm();
        irda::SetIrdaBackend(nullptr);
        GuiTest::TearDown();
    }

    // Runs the dialog with `step` inside it; the dialog's result.
    int Run(const std::function<void(CommsCfgDlg&)>& step)
    {
        CommsCfgDlg dialog(&frame_, &device_, &prompt_);
        // Queued before Execute, which does not return until the dialog has ended; the step runs
        // inside that modal run.
        owl::PushModalStep([&](owl::TWindow& w) {
            auto& dlg = dynamic_cast<CommsCfgDlg&>(w);
            EXPECT_TRUE(owl::uitest::WaitUntilPainted(dlg));
            step(dlg);
            // A step that returns early, as after a failed ASSERT in its lambda, leaves the dialog
            // open; the failure is recorded and Cancel pressed so that Execute returns.
            if (!dlg.Ended()) {
                ADD_FAILURE() << "the dialog stayed open";
                dlg.PressButton(owl::IDCANCEL);
            }
        });
        return dialog.Execute();
    }

    testsupport::TempDir config_;
    ostest::ScopedEnv env_;
    serial::testing::PtyPair pty_;
    std::shared_ptr<GatedBackend> backend_ = std::make_shared<GatedBackend>();
    fakes::Device device_;
    fakes::Prompt prompt_;
    owl::TFrameWindow frame_{nullptr, "Host"};
};

bool Has(const std::vector<std::string>& rows, const std::string& row)
{
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

TEST_F(CommsSettings, ShowsTheDevicesSerialSettingsAndThePortsThatExist)
{
    // A USB adapter's node (here a link to a pseudo-terminal) set as COM4.
    serial::testing::PtyPair adapter;
    const std::string usb = (config_.path() / "ttyUSB0").string();
    std::filesystem::create_symlink(adapter.SlavePath(), usb);
    ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM4", os::RegValue::Text(usb)));
    std::vector<std::string> ports, bauds;
    std::string port, baud, name;
    std::vector<int> checked;
    // Each flag starts opposite to what is expected, so a step that never ran would fail the
    // checks.
    bool serialShown = false, irdaShown = true;
    EXPECT_EQ(Run([&](CommsCfgDlg& dlg) {
                  owl::uitest::Screenshot(dlg, owl::uitest::ScreenshotPath("comms-settings-serial.png"));
                  ports = dlg.Rows(CommsCfgDlg::kPorts);
                  bauds = dlg.Rows(CommsCfgDlg::kBauds);
                  port = dlg.Selected(CommsCfgDlg::kPorts);
                  baud = dlg.Selected(CommsCfgDlg::kBauds);
                  name = dlg.GetDlgItemText(CommsCfgDlg::kName);
                  // Walks the parity, data bits and stop bits buttons as one run of ids, which
                  // needs those ids to stay consecutive. The checked ones come out in ascending
                  // order, as the expected list has them.
                  for (int id = CommsCfgDlg::kParityNone; id <= CommsCfgDlg::kStop2; ++id)
                      if (dlg.IsChecked(id))
                          checked.push_back(id);
                  serialShown = dlg.IsShown(CommsCfgDlg::kBauds) && dlg.IsShown(CommsCfgDlg::kParityBox);
                  irdaShown = dlg.IsShown(CommsCfgDlg::kIrdaDevices);
                  dlg.PressButton(owl::IDOK);  // nothing changed
              }),
              owl::IDCANCEL);
    EXPECT_EQ(name, "Corvale");
    // The device's own port though it does not exist; the pseudo-terminal
    // mapped to COM7; infrared last.
    EXPECT_TRUE(Has(ports, "COM2"));
    EXPECT_TRUE(Has(ports, "COM7 (" + pty_.SlavePath() + ")")) << ::testing::PrintToString(ports);
    EXPECT_TRUE(Has(ports, "COM4 (" + usb + ")")) << ::testing::PrintToString(ports);
    EXPECT_FALSE(Has(ports, "COM50"));
    ASSERT_FALSE(ports.empty());
    EXPECT_EQ(ports.back(), "IrDA");
    EXPECT_EQ(port, "COM2");
    EXPECT_TRUE(Has(bauds, "9600"));
    EXPECT_TRUE(Has(bauds, "115200"));
    EXPECT_EQ(baud, "9600");
    EXPECT_EQ(checked, (std::vector<int>{CommsCfgDlg::kParityNone, CommsCfgDlg::kData8, CommsCfgDlg::kStop1}));
    EXPECT_TRUE(serialShown);
    EXPECT_FALSE(irdaShown);
    EXPECT_EQ(device_.settings, k9600_8N1);
    EXPECT_EQ(device_.port, 2);
}

// What OK hands the device, choice by choice.
TEST_F(CommsSettings, OkGivesTheDeviceTheChosenWordAndPort)
{
    // result is what Execute returns, word and port are what the device must hold afterwards. A
    // case without a change expects IDCANCEL even though OK was pressed.
    struct Case {
        const char* what;
        std::function<void(CommsCfgDlg&)> choose;
        int result;
        uint32_t word;
        int32_t port;
    };
    // An expected word differs from the starting one only in the fields chosen: the baud case
    // takes the 9600 bit out and puts the 38400 bit in, while parity, data bits, stop bits and
    // link stay.
    const Case cases[] = {
        {"nothing changed", [](CommsCfgDlg&) {}, owl::IDCANCEL, k9600_8N1, 2},
        {"the baud rate only", [](CommsCfgDlg& d) { d.Choose(CommsCfgDlg::kBauds, "38400"); }, owl::IDOK,
         (k9600_8N1 & ~s::kBaud9600) | s::kBaud38400, 2},
        {"another port", [](CommsCfgDlg& d) { d.Choose(CommsCfgDlg::kPorts, serial::PortLabel(7)); }, owl::IDOK, k9600_8N1, 7},
        {"even parity, 7 data bits, 2 stop bits",
         [](CommsCfgDlg& d) {
             // wxWidgets sends no event for SetValue on a radio button, so the dialog learns of
             // these choices only from the buttons' state.
             for (int id : {CommsCfgDlg::kParityEven, CommsCfgDlg::kData7, CommsCfgDlg::kStop2})
                 dynamic_cast<wxRadioButton*>(d.GetDlgItem(id))->SetValue(true);
         },
         owl::IDOK, s::kLinkSerial | s::kBaud9600 | s::kDataBits7 | s::kParityEven | s::kStopBits2, 2},
    };
    for (const Case& c : cases) {
        // The cases share one device and the last OK may have written to it, so both values are
        // put back first.
        device_.settings = k9600_8N1;
        device_.port = 2;
        EXPECT_EQ(Run([&](CommsCfgDlg& dlg) {
                      c.choose(dlg);
                      dlg.PressButton(owl::IDOK);
                  }),
                  c.result)
            << c.what;
        EXPECT_EQ(device_.settings, c.word) << c.what;
        EXPECT_EQ(device_.port, c.port) << c.what;
    }
}

// A parity the device does not allow is offered disabled; with none of
// its parities checked OK is ignored until one is chosen.
TEST_F(CommsSettings, IncompleteChoiceKeepsTheDialogOpen)
{
    // The device's word still says no parity, which the capability now lacks, so the dialog opens
    // without a checked parity button.
    device_.capability = kSerialAndIrda & ~s::kParityNone;
    bool noneEnabled = true, openAfterOk = false;
    EXPECT_EQ(Run([&](CommsCfgDlg& dlg) {
                  noneEnabled = dlg.IsEnabled(CommsCfgDlg::kParityNone);
                  dlg.PressButton(owl::IDOK);
                  openAfterOk = !dlg.Ended();
                  dynamic_cast<wxRadioButton*>(dlg.GetDlgItem(CommsCfgDlg::kParityOdd))->SetValue(true);
                  dlg.PressButton(owl::IDOK);
              }),
              owl::IDOK);
    EXPECT_FALSE(noneEnabled);
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(device_.settings & s::kParityMask, s::kParityOdd);
}

TEST_F(CommsSettings, InfraredListsTheDevicesInRangeAndTakesOne)
{
    std::vector<std::string> empty, found;
    bool serialHidden = false;
    // No device in range.
    Run([&](CommsCfgDlg& dlg) {
        ASSERT_TRUE(dlg.Choose(CommsCfgDlg::kPorts, "IrDA"));
        // Choose comes back only when the discovery is over, so the rows can be read straight
        // away.
        empty = dlg.Rows(CommsCfgDlg::kIrdaDevices);
        serialHidden = !dlg.IsShown(CommsCfgDlg::kBauds) && !dlg.IsShown(CommsCfgDlg::kParityBox) &&
                       !dlg.IsShown(CommsCfgDlg::kStopBox) && dlg.IsShown(CommsCfgDlg::kIrdaDevices);
        dlg.PressButton(owl::IDOK);  // "<No IrDA devices found>" is no device
        EXPECT_FALSE(dlg.Ended());
        dlg.PressButton(owl::IDCANCEL);
    });
    EXPECT_EQ(empty, std::vector<std::string>{"<No IrDA devices found>"});
    EXPECT_TRUE(serialHidden);

    // Added between the runs: the second dialog makes a discovery of its own and finds both. Each
    // entry is an address, a name and the services offered.
    backend_->sim.AddDevice({{1, 2, 3, 4}, "Alpha", {"IrDA:IrCOMM"}});
    backend_->sim.AddDevice({{5, 6, 7, 8}, "Beta", {"IrDA:IrCOMM"}});
    EXPECT_EQ(Run([&](CommsCfgDlg& dlg) {
                  ASSERT_TRUE(dlg.Choose(CommsCfgDlg::kPorts, "IrDA"));
                  found = dlg.Rows(CommsCfgDlg::kIrdaDevices);
                  ASSERT_TRUE(dlg.Choose(CommsCfgDlg::kIrdaDevices, "Beta"));
                  owl::uitest::Screenshot(dlg, owl::uitest::ScreenshotPath("comms-settings-irda.png"));
                  dlg.PressButton(owl::IDOK);
              }),
              owl::IDOK);
    EXPECT_EQ(found, (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(device_.irdaName, "Beta");
    EXPECT_EQ(device_.settings & s::kLinkMask, s::kLinkIrda);
    // The port was 2 before; taking an infrared device sets it to 1.
    EXPECT_EQ(device_.port, 1);
}

// Cancel while the infrared stack does not answer: the dialog ends at once,
// the worker is left to finish and its result is dropped; until it has, the
// library must not be unloaded under it.
TEST_F(CommsSettings, ClosingDuringDiscoveryNeitherHangsNorCrashes)
{
    // Nothing may hold the library beforehand, or the S_FALSE below would prove nothing about the
    // worker.
    ASSERT_EQ(nerabell::CanUnloadNow(), S_OK);
    backend_->Hold();
    bool waitedInDiscovery = false, choseReturned = false;
    EXPECT_EQ(Run([&](CommsCfgDlg& dlg) {
                  // Queued before Choose because Choose will not return while the discovery is
                  // held: it handles events as it waits, and this callback runs from there.
                  // AwaitHeld blocks until the worker is really at the gate, so Cancel can't come
                  // too early.
                  wxTheApp->CallAfter([&] {
                      waitedInDiscovery = backend_->AwaitHeld();
                      dlg.PressButton(owl::IDCANCEL);
                  });
                  dlg.Choose(CommsCfgDlg::kPorts, "IrDA");
                  choseReturned = true;
              }),
              owl::IDCANCEL);
    EXPECT_TRUE(waitedInDiscovery);
    EXPECT_TRUE(choseReturned);
    // The dialog is gone by now, yet the gate is still closed, so its one worker is left.
    EXPECT_EQ(nerabell::DiscoveryWorkersRunning(), 1);
    EXPECT_EQ(nerabell::CanUnloadNow(), S_FALSE) << "the worker left behind runs the library's code";
    EXPECT_TRUE(nerabell::IrdaUsable());  // closed, not timed out
    EXPECT_EQ(device_.settings, k9600_8N1);
    backend_->Release();
    EXPECT_TRUE(owl::uitest::WaitUntil([] { return nerabell::DiscoveryWorkersRunning() == 0; },
                                       "the worker left behind to finish"));
    // Waited for apart from the count, because the count may reach zero a moment before the
    // worker's hold on the library is gone.
    EXPECT_TRUE(owl::uitest::WaitUntil([] { return nerabell::CanUnloadNow() == S_OK; },
                                       "the worker to let the library go"));
}

// An infrared stack that never ends its discovery is given up after the
// bound, measured on the process clock: the user is warned, infrared counts
// as broken and the dialog goes on.
TEST_F(CommsSettings, AHangingDiscoveryIsGivenUpAfterItsBoundOnTheClock)
{
    os::ManualClock clock;
    os::Clock* previous = os::SetClock(&clock);
    // Stays held until TearDown releases it, so the discovery gives no answer during the run.
    backend_->Hold();
    std::chrono::milliseconds waited{};
    std::vector<std::string> found;
    EXPECT_EQ(Run([&](CommsCfgDlg& dlg) {
                  const auto start = clock.Monotonic();
                  dlg.Choose(CommsCfgDlg::kPorts, "IrDA");
                  waited = std::chrono::duration_cast<std::chrono::milliseconds>(clock.Monotonic() - start);
                  found = dlg.Rows(CommsCfgDlg::kIrdaDevices);
                  dlg.PressButton(owl::IDCANCEL);
              }),
              owl::IDCANCEL);
    // The manual clock dies with this test body while TearDown still waits for the worker, so the
    // previous clock goes back first.
    os::SetClock(previous);
    EXPECT_GE(waited, std::chrono::seconds(16));
    EXPECT_LT(waited, std::chrono::seconds(17));
    // After giving up the list is empty, without the "<No IrDA devices found>" row that a finished
    // discovery with no devices puts there.
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
    EXPECT_FALSE(nerabell::IrdaUsable());
    EXPECT_TRUE(Has(prompt_.lines, "IrDA is not functioning correctly. If IrDA is required, please insure IrDA drivers "
                                   "have been installed and reboot your PC."))
        << ::testing::PrintToString(prompt_.lines);
    EXPECT_EQ(device_.settings, k9600_8N1);
}

// Edited in the dialog, kept by the pane's save, read back into a device
// object made afresh as after a restart, and shown again by a new dialog.
TEST_F(CommsSettings, SettingsEditedAreReadBackAfterARestart)
{
    EXPECT_EQ(Run([&](CommsCfgDlg& dlg) {
                  dlg.Choose(CommsCfgDlg::kPorts, serial::PortLabel(7));
                  dlg.Choose(CommsCfgDlg::kBauds, "57600");
                  dlg.PressButton(owl::IDOK);
              }),
              owl::IDOK);
    nerabell::LearnedFigures figures;
    uint32_t baud = 0;
    nerabell::SaveDeviceSettings(&device_, figures, baud);

    // Saving also loads back into device_, so only a separate object shows what the store itself
    // holds. Port and word are not set here and have to come from the load.
    fakes::Device fresh;
    fresh.name = "Corvale";
    fresh.capability = kSerialAndIrda;
    nerabell::LearnedFigures freshFigures;
    uint32_t freshBaud = 0;
    nerabell::LoadDeviceSettings(&fresh, freshFigures, freshBaud);
    EXPECT_EQ(fresh.port, 7);
    EXPECT_EQ(fresh.settings, (k9600_8N1 & ~s::kBaud9600) | s::kBaud57600);

    std::string port, shownBaud;
    // Run is tied to device_, so this dialog is made by hand over the fresh device; the step still
    // has to be queued before Execute.
    CommsCfgDlg again(&frame_, &fresh, &prompt_);
    owl::PushModalStep([&](owl::TWindow& w) {
        auto& dlg = dynamic_cast<CommsCfgDlg&>(w);
        port = dlg.Selected(CommsCfgDlg::kPorts);
        shownBaud = dlg.Selected(CommsCfgDlg::kBauds);
        dlg.PressButton(owl::IDCANCEL);
    });
    EXPECT_EQ(again.Execute(), owl::IDCANCEL);
    EXPECT_EQ(port, "COM7 (" + pty_.SlavePath() + ")");
    EXPECT_EQ(shownBaud, "57600");
}

// The help of the library's dialogs: the Help button and F1 ask for the
// dialog's context; without a help file the user is told it is missing.
class DialogHelp : public CommsSettings {};

TEST_F(DialogHelp, HelpFileIsNamedAfterTheModule)
{
    // The second case has a dot in a directory only: that is no extension, so .HLP is appended.
    // The other two have theirs replaced.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/lib/orbelle/libnerabell.so", "/usr/lib/orbelle/libnerabell.HLP"},
        {"/opt/a.b/nerabell", "/opt/a.b/nerabell.HLP"},
        {"nerabell.dll", "nerabell.HLP"},
    };
    for (auto [module, help] : cases)
        EXPECT_EQ(nerabell::HelpFileNameFor(module), help) << module;
    EXPECT_EQ(nerabell::SHelp("/nonexistent/x.HLP").HelpFile(), "");
    // A directory stands in for an existing file: SHelp asks only whether the path exists, not
    // what it is.
    EXPECT_EQ(nerabell::SHelp(config_.path().string()).HelpFile(), config_.path().string());
}

TEST_F(DialogHelp, HelpButtonAndF1AskForTheDialogsContext)
{
    struct Call {
        std::string file;
        unsigned command;
        unsigned long data;
    };
    std::vector<Call> calls;
    // Takes the place of the help viewer and records each call. Returning true matters: SHelp
    // marks help as open only then, and without that no HELP_QUIT would follow.
    owl::THelpEngine old = owl::SetHelpEngine([&](owl::TWindow*, const std::string& file, unsigned c, unsigned long d) {
        calls.push_back({file, c, d});
        return true;
    });
    Run([&](CommsCfgDlg& dlg) {
        dlg.PressButton(nerabell::kHelpCommand);
        // Built by hand and sent straight to the dialog's window, where SetupWindow bound the
        // handler, so no keyboard focus is needed.
        wxKeyEvent f1(wxEVT_CHAR_HOOK);
        f1.m_keyCode = WXK_F1;
        f1.SetEventObject(dlg.GetHandle());
        dlg.GetHandle()->ProcessWindowEvent(f1);
        dlg.PressButton(owl::IDCANCEL);
    });
    owl::SetHelpEngine(old);
    ASSERT_EQ(calls.size(), 3u);
    // 14200 is the dialog's resource id 4200 plus the 10000 that SDialog adds; the button and F1
    // have to ask for the same one.
    for (int i : {0, 1})
        EXPECT_TRUE(calls[i].command == owl::HELP_CONTEXT && calls[i].data == 14200) << i;
    // The help file need not exist: SHelp passes on the name it looked for when it found none.
    EXPECT_EQ(calls[0].file, nerabell::HelpFileNameFor(nerabell::LibraryModuleFile()));
    EXPECT_EQ(calls[2].command, owl::HELP_QUIT);  // help was open when the dialog ended
}

TEST_F(DialogHelp, WithoutAHelpFileTheUserIsToldSo)
{
    std::string said;
    Run([&](CommsCfgDlg& dlg) {
        // Queued before the Help button is pressed, as the press does not return until the message
        // box is closed; this step reads the text and closes the box.
        owl::PushModalStep([&](owl::TWindow& box) {
            said = box.GetDlgItemText(owl::IDC_MESSAGEBOX_TEXT);
            dynamic_cast<owl::TDialog&>(box).PressButton(owl::IDOK);
        });
        dlg.PressButton(nerabell::kHelpCommand);
        dlg.PressButton(owl::IDCANCEL);
    });
    said.erase(std::remove(said.begin(), said.end(), '\n'), said.end());  // the box wraps its text
    EXPECT_NE(said.find("Help is not installed"), std::string::npos) << said;
    EXPECT_NE(said.find(nerabell::HelpFileNameFor(nerabell::LibraryModuleFile())), std::string::npos) << said;
}

}  // namespace
