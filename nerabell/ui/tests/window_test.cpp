// The Download/Upload window over a host frame, with the PC tree on the left
// and the scripted instrument on a pseudo-terminal on the right.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "nerabell/objects/deviceroot.h"
#include "nerabell/objects/pcobjects.h"
#include "nerabell/objects/testing/ackprotocol.h"
#include "nerabell/objects/testing/simdevice.h"
#include "nerabell/port/portwrapper.h"
#include "nerabell/ui/importexporter.h"
#include "nerabell/ui/pane.h"
#include "nerabell/ui/prompt.h"
#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "platform/ui/frame.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"

namespace fs = std::filesystem;

namespace {

using nerabell::ImportExporter;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool Has(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

class DownloadUpload : public owl::uitest::GuiTest {
protected:
    static constexpr int kCom = 7;

    void SetUp() override
    {
        GuiTest::SetUp();
        env_.Set("XDG_CONFIG_HOME", config_.path().c_str());
        nerabell::port::PortLibInit();
        ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM" + std::to_string(kCom),
                                                os::RegValue::Text(sim_.PortPath())));
        fs::create_directory(data_ / "data");
        std::ofstream(data_ / "data" / "JOB.PDC") << "survey job\n";
        std::ofstream(data_ / "data" / "notes.txt") << "notes\n";
        frame_.Create();
        frame_.GetHandle()->SetSize(900, 700);
        frame_.ShowWindow(owl::SW_SHOW);
        ASSERT_EQ(desktop_->InitDesktop(nullptr, nullptr), S_OK);
        ASSERT_EQ(devices_->Initialize(nullptr, nullptr, nullptr), S_OK);
        // The pane reads the instrument's settings when it shows it.
        ASSERT_TRUE(os::UserRegistry().SetValue("Software\\TRAVEK\\Nerabell v3\\Corvale", "Port",
                                                os::RegValue::Text(std::to_string(kCom))));
    }
    void TearDown() override
    {
        model_.Disconnect();
        model_.Advise(nullptr);
        devices_->Release();
        desktop_->Release();
        frame_.Destroy();
        nerabell::port::PortLibTerm();
        GuiTest::TearDown();
    }

    testsupport::TempDir config_, data_;
    ostest::ScopedEnv env_;
    simdev::SimDevice sim_;
    simdev::SimModel model_;
    nerabell::Devices* models_[1] = {&model_};
    nerabell::DeviceDirectoryObject* devices_ = new nerabell::DeviceDirectoryObject(models_);
    nerabell::DesktopDirectoryObject* desktop_ = new nerabell::DesktopDirectoryObject;
    owl::TFrameWindow frame_{nullptr, "Host"};
};

TEST_F(DownloadUpload, ShowsBothTreesFiltersAndDownloadsFromTheInstrument)
{
    const std::string logged = "survey log 1\n" + std::string(3000, '#');
    sim_.AddFile("FIRST.PDC", logged);
    sim_.AddFile("OTHER.TXT", "other");
    devices_->AddRef();
    desktop_->AddRef();
    const std::u16string dataPath = com::Utf8ToWide((data_ / "data").string());
    ImportExporter window(&frame_, desktop_, dataPath, devices_, u"");

    bool frameDisabled = false;
    std::vector<std::string> localRows, filteredRows, deviceRows;
    owl::PushModalStep([&](owl::TWindow& w) {
        auto& win = dynamic_cast<ImportExporter&>(w);
        frameDisabled = !frame_.GetHandle()->IsEnabled();
        ASSERT_TRUE(owl::uitest::WaitUntil([&] { return win.Loaded(); }, "the panes to be loaded"));
        localRows = win.LocalPane().RowNames();
        EXPECT_EQ(win.LocalPane().PathText(), (data_ / "data").string());
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(win));
        owl::uitest::Screenshot(win, owl::uitest::ScreenshotPath("download-upload-open.png"));

        ASSERT_TRUE(win.ChooseDeviceType("Corvale"));
        EXPECT_EQ(win.CurrentPattern(), "*.*");  // kept: the model's types have it
        ASSERT_TRUE(win.TypePattern("*.pdc"));
        filteredRows = win.LocalPane().RowNames();
        std::vector<std::string> refusal;
        owl::PushModalStep([&](owl::TWindow& w2) {
            refusal = dynamic_cast<nerabell::CPrompt&>(w2).Lines();
            dynamic_cast<nerabell::CPrompt&>(w2).Press("&Ok");
        });
        EXPECT_FALSE(win.TypePattern(std::string(501, '*')));
        ASSERT_EQ(refusal.size(), 1u);
        EXPECT_NE(refusal[0].find("at most 500"), std::string::npos);
        EXPECT_EQ(win.CurrentPattern(), "*.pdc");
        win.PressButton(4606);  // Connect
        EXPECT_EQ(win.ButtonText(4606), "Disco&nnect");
        deviceRows = win.DevicePane().RowNames();

        win.DevicePane().SelectNames({"FIRST.PDC"});
        EXPECT_EQ(win.CopySelection(false), S_OK);
        owl::uitest::Screenshot(win, owl::uitest::ScreenshotPath("download-upload-copied.png"));
        EXPECT_TRUE(Has(win.LocalPane().RowNames(), "FIRST.PDC"));
        win.PressButton(1);
    });
    EXPECT_EQ(window.Execute(), 1);
    EXPECT_TRUE(frameDisabled);
    EXPECT_TRUE(frame_.GetHandle()->IsEnabled());
    EXPECT_TRUE(Has(localRows, "JOB.PDC"));
    EXPECT_TRUE(Has(localRows, "notes.txt"));
    EXPECT_TRUE(Has(filteredRows, "JOB.PDC"));
    EXPECT_FALSE(Has(filteredRows, "notes.txt"));
    EXPECT_EQ(deviceRows, std::vector<std::string>{"FIRST.PDC"});
    EXPECT_TRUE(ReadFile(data_ / "data" / "FIRST.PDC") == logged);
    BSTR local = nullptr, device = nullptr;
    EXPECT_EQ(window.GetPanePaths(&local, &device), S_OK);
    EXPECT_EQ(com::WideView(device), u"\\Devices\\Corvale");
    SysFreeString(local);
    SysFreeString(device);
}

}  // namespace

namespace {

// The instrument falls silent in the middle of a file: the download fails
// and the folder keeps no part of it.
TEST_F(DownloadUpload, DownloadBrokenOffMidwayLeavesNoPartialFile)
{
    sim_.AddFile("LONG.PDC", std::string(20000, 'L'));
    devices_->AddRef();
    desktop_->AddRef();
    const std::u16string dataPath = com::Utf8ToWide((data_ / "data").string());
    ImportExporter window(&frame_, desktop_, dataPath, devices_, u"\\Devices\\Corvale");
    HRESULT copied = S_OK;
    owl::PushModalStep([&](owl::TWindow& w) {
        auto& win = dynamic_cast<ImportExporter&>(w);
        ASSERT_TRUE(owl::uitest::WaitUntil([&] { return win.Loaded(); }, "the panes to be loaded"));
        win.PressButton(4606);  // Connect
        ASSERT_TRUE(Has(win.DevicePane().RowNames(), "LONG.PDC"));
        win.DevicePane().SelectNames({"LONG.PDC"});
        sim_.StopAfterBlocks(3);
        copied = win.CopySelection(false);  // its failure message ends unanswered
        win.PressButton(1);
    });
    EXPECT_EQ(window.Execute(), 1);
    EXPECT_TRUE(FAILED(copied));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(data_ / "data"))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"JOB.PDC", "notes.txt"}));
}

}  // namespace
