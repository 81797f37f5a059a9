// The library's entry as the main program reaches it: libhalvork.so loaded
// by name, its four receiver-configuration commands (model 0 or 1) showing
// the manager window, which writes the model's groups file and "setup.ini"
// into the user's settings folder when it closes. No Bluetooth library lies beside the test: the port
// object says so and the window works on over the serial ports.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/os/library.h"
#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "platform/serial/testing/pty.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"
#include "win/apps/trelvun/trelvun/plugins/plugins.h"

namespace {

std::string Slurp(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class Entry : public owl::uitest::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        env_.Set("XDG_CONFIG_HOME", cfg_.path().c_str());
        for (int n = 1; n <= 10; ++n)
            ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM" + std::to_string(n),
                                                    os::RegValue::Text(n == 2 ? pty_.SlavePath()
                                                                               : (cfg_.path() / "none").string())));
    }
    testsupport::TempDir cfg_, program_;
    serial::testing::PtyPair pty_;
    ostest::ScopedEnv env_;
};

TEST_F(Entry, MainProgramCommandsShowTheManagerAndClosingWritesItsFiles)
{
    const char* build = std::getenv("ORBELLE_BUILD_DIR");
    VPluginCalls calls(std::filesystem::path(build ? build : ".") / "bin");
    const std::string folder = (program_.path() / "").string();
    const struct {
        int model;
        const char* caption;
        const char* groupsFile;
    } cases[] = {{1, "HalvorE DX Configurations", "HvEgroups.ini"}, {0, "HalvorK R/RX Configurations", "HvKgroups.ini"}};
    for (const auto& c : cases) {
        std::string bluetoothBox, caption, port;
        // The port list's port object finds no Bluetooth library.
        owl::PushModalStep([&](owl::TWindow& box) {
            bluetoothBox = box.GetDlgItemText(owl::IDC_MESSAGEBOX_TEXT);
            dynamic_cast<owl::TDialog&>(box).PressButton(owl::IDOK);
        });
        owl::PushModalStep([&](owl::TWindow& w) {
            ASSERT_TRUE(owl::uitest::WaitUntilPainted(w));
            caption = w.GetDlgItemText(601);
            port = w.GetDlgItemText(605);
            EXPECT_TRUE(owl::uitest::Screenshot(
                w, owl::uitest::ScreenshotPath("halvork-manager-model" + std::to_string(c.model) + ".png")));
            EXPECT_EQ(owl::uitest::CutLabels(w), std::vector<std::string>{});
            dynamic_cast<owl::TDialog&>(w).PressButton(616);  // Close
        });
        EXPECT_EQ(calls.ConfigureReceiverSeries(nullptr, c.model, folder), VPluginCalls::Result::Called);
        EXPECT_NE(bluetoothBox.find("Lissomar"), std::string::npos) << bluetoothBox;
        EXPECT_EQ(caption, c.caption);
        const std::string label = "COM2 (" + pty_.SlavePath() + ")";
        EXPECT_EQ(port, label) << "the port with its device";
        // Kept where the user's settings live, not in the program's folder.
        EXPECT_TRUE(std::filesystem::exists(cfg_.path() / "orbelle" / c.groupsFile)) << c.groupsFile;
        EXPECT_EQ(Slurp(cfg_.path() / "orbelle" / "setup.ini"), "[Settings]\r\nComPort=" + label + "\r\n");
        EXPECT_TRUE(std::filesystem::is_empty(program_.path()));
    }
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

// The library's exports: the entry, and the profile class with the C++ ABI.
TEST_F(Entry, ExportsTheEntryAndTheProfileClass)
{
    const char* build = std::getenv("ORBELLE_BUILD_DIR");
    const auto library = os::Library::Load("halvork.dll", nullptr, std::filesystem::path(build ? build : ".") / "bin");
    ASSERT_TRUE(library);
    for (const char* name : {"ShowPowerupConfigDlg", "_ZN7halvork13CQuarrProfileC1EPKDs", "_ZN7halvork13CQuarrProfileD1Ev",
                             "_ZN7halvork13CQuarrProfile19WriteProfileStringWEPKDs"})
        EXPECT_NE(library->Symbol(name), nullptr) << name;
}

}  // namespace
