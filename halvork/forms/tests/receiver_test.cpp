// The library's own receiver operations behind the manager window: the
// port list and sending and downloading through the transmission engine
// to a simulated receiver on a serial line (waits on the simulated clock),
// each in its progress window.

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/window.h>

#include "halvork/forms/formselectconfiguration.h"
#include "halvork/forms/formtransmission.h"
#include "halvork/forms/groupaccess.h"
#include "halvork/forms/namedialog.h"
#include "halvork/link/tests/linkfixture.h"
#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"

namespace {

class Receivers : public owl::uitest::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        env_.Set("XDG_CONFIG_HOME", cfg_.path().c_str());
        halvork::OpenLibrary((dir_.path() / "").string(), 0);
        halvork::ShowLinkNoticesInWindows();
    }
    void MapPorts(const std::string& com3)
    {
        for (int n = 1; n <= 10; ++n)
            ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM" + std::to_string(n),
                                                    os::RegValue::Text(n == 3 ? com3 : (cfg_.path() / "none").string())));
    }
    void AnswerBox(std::string* text)
    {
        owl::PushModalStep([text](owl::TWindow& box) {
            *text = box.GetDlgItemText(owl::IDC_MESSAGEBOX_TEXT);
            dynamic_cast<owl::TDialog&>(box).PressButton(owl::IDOK);
        });
    }
    testsupport::TempDir cfg_, dir_;
    ostest::ScopedEnv env_;
};

TEST_F(Receivers, ProgressWindowShowsTheOperationsText)
{
    halvork::TFormTransmission window;
    ASSERT_TRUE(window.Create());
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
    const std::filesystem::path standin = HALVORK_LINK_STANDIN_FOLDER;
    halvork::TFormSelectConfiguration w(0, dir_.path() / "", os::RegistryStore::InMemory(""),
                                        halvork::MakeReceiverAccess(standin), standin);
    ASSERT_TRUE(w.Create());
    EXPECT_EQ(w.CbComPortName().ItemCount(), 1);
    EXPECT_EQ(w.CbComPortName().Text(), "COM3");

    auto& added = w.Groups().AddGroup();
    halvork::SetGroupName(added, "Logger");
    added.File.Enabled = true;
    const halvork::LogList logs = {halvork::Log{10, 0, halvork::kLogFile, 5.0}};
    added.File.Logs = logs;
    w.FillConfigurationList();
    w.ListBoxConfigurations().SetItemIndex(0);
    w.ListBoxConfigurationsClick();

    std::string said;
    AnswerBox(&said);
    w.ButtonSendConfiguration().Click();
    EXPECT_EQ(said, "Configuration sent.");

    owl::PushModalStep([](owl::TWindow& m) {
        auto& ask = dynamic_cast<halvork::TFormDownloadedConfigurationName&>(m);
        ask.EditDownloadedConfigName().SetText("Back");
        ask.ButtonOk().Click();
    });
    w.ButtonReceiveConfiguration().Click();
    ASSERT_EQ(w.Groups().GetGroupCount(), 2);
    const halvork::ISGroup& back = w.Groups().GetGroup(1);
    EXPECT_EQ(halvork::GroupName(back), "Back");
    EXPECT_TRUE(back.File.Enabled);
    EXPECT_EQ(back.File.Logs, logs);
    w.Destroy();
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

}  // namespace
