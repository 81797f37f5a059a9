// The Pellion status window over the simulated receiver: the model's Status
// command shows it through the hook the window library sets, each field's
// own text is its format, and a receiver that cannot be reached gives zeros.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "nerabell/objects/testing/fakeprompt.h"
#include "nerabell/pellion/device.h"
#include "nerabell/pellion/testing/simpellion.h"
#include "nerabell/port/portwrapper.h"
#include "nerabell/ui/pellionstatus.h"
#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "platform/ui/frame.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"

namespace {

using nerabell::PellionStatusDialog;
using nerabell::pellion::PellionDevice;
using nerabell::pellion::testing::SimPellion;
using Texts = std::array<std::string, 7>;

constexpr int kCom = 7;
// Serial cable, 9600 baud, 8 data bits, no parity, 1 stop bit.
constexpr int32_t kSerialWord = 0x80A00 | 0x2000 | 0x10;

class PellionStatusWindow : public owl::uitest::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        env_.Set("XDG_CONFIG_HOME", cfg_.path().c_str());
        nerabell::port::PortLibInit();
        frame_.Create();
        frame_.GetHandle()->SetSize(640, 480);
        frame_.ShowWindow(owl::SW_SHOW);
        nerabell::pellion::SetStatusWindow(&nerabell::RunPellionStatus);
    }
    void TearDown() override
    {
        nerabell::pellion::SetStatusWindow(nullptr);
        if (device_)
            device_->Terminate();
        device_.reset();
        sim_.reset();
        frame_.Destroy();
        nerabell::port::PortLibTerm();
        GuiTest::TearDown();
    }

    // COM7 leads to `device` (a path where nothing answers when empty).
    void MapPort(const std::string& device)
    {
        ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM" + std::to_string(kCom),
                                                os::RegValue::Text(device)));
    }
    SimPellion& StartSim()
    {
        SimPellion::Config config;
        config.options.baud = 9600;
        sim_ = std::make_unique<SimPellion>(config);
        MapPort(sim_->PortPath());
        return *sim_;
    }
    PellionDevice& StartModel()
    {
        device_ = std::make_unique<PellionDevice>(4526, 4527, 4828);
        device_->Initialize(frame_.GetHandle(), u"\\Devices");
        device_->Advise(&prompt_);
        EXPECT_EQ(device_->SetCommSettings(kSerialWord), S_OK);
        device_->SetPort(kCom);
        return *device_;
    }
    // The next modal window's field texts; a picture of it goes to `picture`
    // when named. Closes it with OK.
    void ReadNextWindow(Texts* texts, bool* shown, const std::string& picture = "")
    {
        owl::PushModalStep([=](owl::TWindow& w) {
            *shown = true;
            auto& dialog = dynamic_cast<PellionStatusDialog&>(w);
            EXPECT_EQ(dialog.GetWindowText(), "Pellion Status");
            for (int id = PellionStatusDialog::kFirstField; id <= PellionStatusDialog::kLastField; ++id)
                (*texts)[static_cast<size_t>(id - PellionStatusDialog::kFirstField)] = dialog.GetDlgItemText(id);
            if (!picture.empty()) {
                EXPECT_TRUE(owl::uitest::WaitUntilPainted(dialog));
                EXPECT_TRUE(owl::uitest::Screenshot(dialog, owl::uitest::ScreenshotPath(picture)));
                EXPECT_EQ(owl::uitest::CutLabels(dialog), std::vector<std::string>{});
            }
            dialog.PressButton(owl::IDOK);
        });
    }

    testsupport::TempDir cfg_;
    ostest::ScopedEnv env_;
    owl::TFrameWindow frame_{nullptr, "Host"};
    simdev::FakePrompt prompt_;
    std::unique_ptr<SimPellion> sim_;
    std::unique_ptr<PellionDevice> device_;
};

TEST_F(PellionStatusWindow, StatusShowsTheIdentityAndTheMemorySummary)
{
    SimPellion& sim = StartSim();
    sim.AddFile("SITE0001", std::string(400, 'x'));
    sim.AddFile("AB", std::string(60, 'y'));
    PellionDevice& device = StartModel();

    Texts texts;
    bool shown = false;
    ReadNextWindow(&texts, &shown, "pellion-status.png");
    ASSERT_EQ(device.ShowStatus(), S_OK);
    ASSERT_TRUE(shown);
    const nerabell::pellion::PellionStatus expected = device.ReadStatus();
    ASSERT_EQ(expected.files, 2u);
    const std::string used = std::to_string(expected.used);
    const std::string total = std::to_string(expected.used + 1'000'000u);
    EXPECT_EQ(texts, (Texts{SimPellion::kProduct, "PLR20071234", SimPellion::kFirmware, used + " bytes",
                            "1000000 bytes", total + " bytes", "2"}));
    EXPECT_TRUE(frame_.GetHandle()->IsEnabled());  // the owner is given back
}

TEST_F(PellionStatusWindow, AReceiverThatCannotBeReachedShowsNoWindowFromStatusAndZerosInTheWindow)
{
    MapPort((cfg_.path() / "no-such-port").string());
    PellionDevice& device = StartModel();

    // The Status command: its connection fails, so no window.
    Texts texts;
    bool shown = false;
    const int unscripted = owl::UnscriptedModalCount();
    EXPECT_TRUE(FAILED(device.ShowStatus()));
    EXPECT_EQ(owl::UnscriptedModalCount(), unscripted);

    // The window itself: the connection and summary fail, the fields show zeros.
    ReadNextWindow(&texts, &shown, "pellion-status-unreachable.png");
    PellionStatusDialog dialog(&frame_, device);
    EXPECT_EQ(dialog.Execute(), owl::IDOK);
    ASSERT_TRUE(shown);
    EXPECT_EQ(texts, (Texts{"", "", "", "0 bytes", "0 bytes", "0 bytes", "0"}));
}

}  // namespace
