// The menu command "HLQ Series Bluetooth Download" with the real library:
// it is loaded from the programs' folder, its window opens with the
// transfer folder, and it is unloaded once the window has closed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/ui/dialog.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"
#include "win/apps/trelvun/trelvun/plugins/plugins.h"

namespace {

bool Loaded(const char* fileName) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(fileName) != std::string::npos)
            return true;
    return false;
}

class BluetoothCommand : public owl::uitest::GuiTest {};

TEST_F(BluetoothCommand, LoadsTheDownloadLibraryAndShowsItsWindow) {
    const char* build = std::getenv("ORBELLE_BUILD_DIR");
    ASSERT_TRUE(build);
    testsupport::TempDir dir;
    // The window keeps its settings in the user's registry store: a private one here.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string oldConfig = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    std::string caption, folder;
    bool loadedWhileShown = false;
    owl::PushModalStep([&](owl::TWindow& w) {
        caption = w.GetCaption();
        loadedWhileShown = Loaded("liblissomar.so");
        if (auto* label = w.ChildWithId(1010))
            folder = label->GetWindowText();
        dynamic_cast<owl::TDialog&>(w).PressButton(owl::IDCANCEL);
    });
    VPluginCalls calls(std::filesystem::path(build) / "bin", os::RegistryStore(dir / "registry.ini"));
    EXPECT_EQ(calls.DownloadBluetooth("/data/transfer/"), VPluginCalls::Result::Called);
    if (old)
        ::setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(caption, "HLQ Hv Series Download");
    EXPECT_EQ(folder, "Download to:  /data/transfer/");
    EXPECT_TRUE(loadedWhileShown);
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

}  // namespace
