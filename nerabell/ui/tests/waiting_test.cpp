// Every model of the device pane connecting to an instrument that never
// answers, in the Download/Upload window under a window manager: the prompt
// over the window names the model and its port, shows the speed tried, the
// time used and a Cancel, and Cancel ends the wait with no warning that the
// connection failed. A picture of the screen while each model waits is left
// in <build>/screenshots/waiting-<model>.png, one of the prompt alone in
// waiting-<model>-prompt.png.

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/wx.h>

#include "nerabell/models/models.h"
#include "nerabell/objects/deviceroot.h"
#include "nerabell/objects/pcobjects.h"
#include "nerabell/port/portwrapper.h"
#include "nerabell/ui/importexporter.h"
#include "nerabell/ui/prompt.h"
#include "nerabell/ui/tests/pumpwatch.h"
#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "platform/serial/testing/pty.h"
#include "platform/ui/frame.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"

namespace fs = std::filesystem;

namespace {

using nerabell::CPrompt;
using nerabell::ImportExporter;

constexpr int kSilentCom = 7;

pid_t g_windowManager = 0;

class WaitingForASilentInstrument : public owl::uitest::GuiTest {
protected:
    static void SetUpTestSuite()
    {
        GuiTest::SetUpTestSuite();
        // openbox places and stacks the windows as a desktop would; without
        // it the checks still hold, only the pictures lack decorations.
        const char* args[] = {"openbox", "--sm-disable", nullptr};
        if (posix_spawnp(&g_windowManager, "openbox", nullptr, nullptr, const_cast<char* const*>(args), environ) != 0)
            g_windowManager = 0;
    }
    static void TearDownTestSuite()
    {
        if (g_windowManager > 0) {
            kill(g_windowManager, SIGTERM);
            waitpid(g_windowManager, nullptr, 0);
        }
    }
    void SetUp() override
    {
        GuiTest::SetUp();
        env_.Set("XDG_CONFIG_HOME", config_.path().c_str());
        nerabell::port::PortLibInit();
        ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM" + std::to_string(kSilentCom),
                                                os::RegValue::Text(silent_.SlavePath())));
        frame_.Create();
        frame_.GetHandle()->SetSize(1000, 760);
        frame_.ShowWindow(owl::SW_SHOW);
    }
    void TearDown() override
    {
        frame_.Destroy();
        nerabell::port::PortLibTerm();
        GuiTest::TearDown();
    }

    testsupport::TempDir config_;
    ostest::ScopedEnv env_;
    serial::testing::PtyPair silent_;  // nobody ever writes at its other end
    owl::TFrameWindow frame_{nullptr, "Host"};
};

struct Seen {
    std::string title;
    std::vector<std::string> lines, bars, buttons, cut;
    bool overTheWindow = false, enabled = false, pictures = false;
    HRESULT stopped = S_FALSE;
    std::vector<std::string> warning;
    std::string connectButton;
};

bool HasLineWith(const std::vector<std::string>& lines, const std::string& part)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

TEST_F(WaitingForASilentInstrument, EveryModelShowsPortSpeedAndACancelThatStopsQuietly)
{
    const std::string models[] = {"Corvale",        "ZEZ3-AV",        "Corvale Q", "HalvorJ",   "HalvorK Series",
                                  "HalvorE Series", "ZID4-AR",        "Pellion Receiver", "HLQ22-2300"};
    for (const std::string& model : models) {
        SCOPED_TRACE(model);
        ASSERT_TRUE(os::UserRegistry().SetValue("Software\\TRAVEK\\Nerabell v3\\" + model, "Port",
                                                os::RegValue::Text(std::to_string(kSilentCom))));
        auto* desktop = new nerabell::DesktopDirectoryObject;
        auto* devices = new nerabell::DeviceDirectoryObject(nerabell::ModelTable());
        ASSERT_EQ(desktop->InitDesktop(nullptr, nullptr), S_OK);
        ASSERT_EQ(devices->Initialize(nullptr, nullptr, nullptr), S_OK);
        desktop->AddRef();  // a root counts afresh from its set-up
        devices->AddRef();
        Seen seen;
        {
            ImportExporter window(&frame_, desktop, u"", devices, u"\\Devices\\" + com::Utf8ToWide(model));
            owl::PushModalStep([&](owl::TWindow& w) {
                auto& win = dynamic_cast<ImportExporter&>(w);
                ASSERT_TRUE(owl::uitest::WaitUntil([&] { return win.Loaded(); }, "the panes to be loaded"));
                auto& prompt = dynamic_cast<CPrompt&>(*win.Prompt());
                bool pressed = false, looking = false;
                {
                    nerabelltest::PumpWatch watch([&] {
                        const auto buttons = prompt.ButtonCaptions();
                        if (pressed || looking || std::find(buttons.begin(), buttons.end(), "&Cancel") == buttons.end() ||
                            !HasLineWith(prompt.Lines(), "Trying "))
                            return;
                        looking = true;
                        seen.title = prompt.Title();
                        seen.lines = prompt.Lines();
                        seen.bars = prompt.BarTexts();
                        seen.buttons = buttons;
                        seen.cut = owl::uitest::CutLabels(prompt);
                        seen.overTheWindow = prompt.GetHandle()->GetParent() == win.GetHandle();
                        seen.enabled = prompt.GetHandle()->IsEnabled();
                        std::string name = model;
                        std::replace(name.begin(), name.end(), ' ', '-');
                        // The prompt first: every window in it is painted anew
                        // before its picture, so a line set just now is on the
                        // screen too when the whole screen is taken.
                        seen.pictures = owl::uitest::Screenshot(
                                            prompt, owl::uitest::ScreenshotPath("waiting-" + name + "-prompt.png")) &&
                                        owl::uitest::ScreenshotOfScreen(
                                            owl::uitest::ScreenshotPath("waiting-" + name + ".png"));
                        pressed = prompt.Press("&Cancel");
                        looking = false;
                    });
                    // A warning after the Cancel would be answered here and kept.
                    owl::PushModalStep([&](owl::TWindow& modal) {
                        seen.warning = dynamic_cast<CPrompt&>(modal).AllLines();
                        dynamic_cast<CPrompt&>(modal).Press("&Ok");
                    });
                    win.PressButton(4606);  // Connect
                }
                if (owl::PendingModalSteps() > 0)
                    owl::ClearModalSteps();
                seen.connectButton = win.ButtonText(4606);
                win.PressButton(1);
            });
            window.Execute();
        }
        devices->Release();
        desktop->Release();

        EXPECT_EQ(seen.title, "Connecting...");
        EXPECT_TRUE(HasLineWith(seen.lines, model + " on COM" + std::to_string(kSilentCom)))
            << ::testing::PrintToString(seen.lines);
        EXPECT_TRUE(HasLineWith(seen.lines, " baud")) << ::testing::PrintToString(seen.lines);
        EXPECT_EQ(seen.bars.size(), 1u) << "the time used of the wait";
        EXPECT_EQ(seen.buttons, std::vector<std::string>{"&Cancel"});
        EXPECT_TRUE(seen.cut.empty()) << ::testing::PrintToString(seen.cut);
        EXPECT_TRUE(seen.overTheWindow);
        EXPECT_TRUE(seen.enabled) << "its Cancel must answer a click";
        EXPECT_TRUE(seen.warning.empty()) << "a Cancel is no failure: " << ::testing::PrintToString(seen.warning);
        EXPECT_EQ(seen.connectButton, "Co&nnect");
        EXPECT_TRUE(seen.pictures) << "the prompt and the screen while it waits";
    }
}

}  // namespace
