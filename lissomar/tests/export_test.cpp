// The library as its callers meet it: loaded by its name, every export
// resolved by name, the download window shown under the test's X server,
// and the discovery export run against a mocked BlueZ on a private bus.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "lissomar/lissomar.h"
#include "platform/bluetooth/testing/privatebluez.h"
#include "platform/os/clock.h"
#include "platform/os/library.h"
#include "platform/ui/dialog.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"

namespace {

// The directory that holds the built files, taken from the environment. With the variable unset
// the current directory stands in, so the library is then looked for in ./bin.
std::filesystem::path BuildDir() {
    const char* dir = std::getenv("ORBELLE_BUILD_DIR");
    return dir ? dir : ".";
}

// Gives each test its own load of the library and its own settings directory. The process id in
// the directory's name keeps test programs running at the same time apart.
class LissomarExport : public owl::uitest::GuiTest {
protected:
    void SetUp() override {
        owl::uitest::GuiTest::SetUp();
        // The window keeps its settings in the user's registry store: a private one here.
        config_ = std::filesystem::temp_directory_path() / ("lissomar-export-" + std::to_string(::getpid()));
        std::filesystem::create_directories(config_);
        // The old value is copied into a string because the setenv call below may invalidate the
        // pointer getenv returned.
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            oldConfig_ = old;
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        std::string error;
        // The load comes after the variable is set, so the library cannot pick up the user's own
        // settings. A failed assertion here skips the test body, but TearDown still runs and puts
        // the environment back.
        library_ = os::Library::Load("Lissomar.dll", &error, BuildDir() / "bin");
        ASSERT_TRUE(library_) << error;
    }
    void TearDown() override {
        if (oldConfig_)
            ::setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(config_);
        owl::uitest::GuiTest::TearDown();
    }
    std::filesystem::path config_;
    // Empty means the variable was not set at all; TearDown then unsets it instead of leaving an
    // empty value.
    std::optional<std::string> oldConfig_;
    std::unique_ptr<os::Library> library_;
};

TEST_F(LissomarExport, ExportsItsTenEntriesByName) {
    for (const char* name : {"CreateBluetoothDialog", "VORI_DeviceDiscovery", "VORI_ConnectToBluetoothDevice",
                             "VORI_WriteToBTClient", "VORI_ReadFromBTClient", "VORI_CloseBTClient",
                             "VORI_BluetoothServer", "VORI_PrintDevices", "VORI_RemoveDeviceFromCache",
                             "VORI_GetServiceString"})
        EXPECT_NE(library_->Symbol(name), nullptr) << name;
    EXPECT_EQ(library_->Symbol("_ZN8lissomar4TextB5cxx11Ej"), nullptr) << "the library's own code stays hidden";
    auto service = library_->Function<decltype(&VORI_GetServiceString)>("VORI_GetServiceString");
    // A GUID in memory order: the first three fields are little-endian, so 01 11 00 00 is
    // 0x00001101 and 00 10 is 0x1000; the last eight bytes stand as written.
    const uint8_t serial[16] = {0x01, 0x11, 0, 0, 0, 0, 0x00, 0x10, 0x80, 0, 0, 0x80, 0x5F, 0x9B, 0x34, 0xFB};
    char16_t name[200];
    service(serial, name);
    EXPECT_EQ(std::u16string(name), u"SerialPortServiceClass_UUID");
}

TEST_F(LissomarExport, ShowsTheDownloadWindowWhenLoadedByName) {
    const std::filesystem::path png = BuildDir() / "lissomar" / "download-window.png";
    // A picture left from an earlier run must not pass for this one.
    std::filesystem::remove(png);
    std::string caption, model, folder;
    bool painted = false, shot = false;
    // The step is pushed before the call because the export blocks in the modal window until
    // Cancel is pressed in here. It only gathers values; they are checked once the export has
    // returned. A missing child leaves its string empty, so a comparison fails instead of a null
    // pointer being followed.
    owl::PushModalStep([&](owl::TWindow& w) {
        caption = w.GetCaption();
        painted = owl::uitest::WaitUntilPainted(w);
        if (auto* m = w.ChildWithId(1006))
            model = m->GetWindowText();
        if (auto* f = w.ChildWithId(1010))
            folder = f->GetWindowText();
        shot = owl::uitest::Screenshot(w, png.string());
        dynamic_cast<owl::TDialog&>(w).PressButton(owl::IDCANCEL);
    });
    auto create = library_->Function<decltype(&CreateBluetoothDialog)>("CreateBluetoothDialog");
    ASSERT_TRUE(create);
    EXPECT_EQ(create(u"/home/surveyor/downloads"), 0);
    EXPECT_EQ(caption, "HLQ Hv Series Download");
    EXPECT_EQ(model, "Not connected");
    EXPECT_EQ(folder, "Download to:  /home/surveyor/downloads");
    EXPECT_TRUE(painted);
    EXPECT_TRUE(shot);
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

TEST_F(LissomarExport, DiscoveryExportListsTheMockedDevices) {
    bluetooth::testing::PrivateBluez bluez;
    ASSERT_EQ(bluez.Problem(), "");
    ASSERT_TRUE(bluez.AddAdapter("hci0", "survey-pc"));
    ASSERT_TRUE(bluez.AddDevice("hci0", "00:11:22:33:44:55", "HvK RX 0042"));
    os::ManualClock clock;  // the inquiry passes at once; the service's answers are awaited
    clock.SetSettle([&] { bluez.Settle(); });
    // The clock is a local, so the previous one is put back before the first assertion that could
    // leave the test early; otherwise the process would keep a pointer to a dead object.
    os::Clock* previous = os::SetClock(&clock);
    auto discover = library_->Function<decltype(&VORI_DeviceDiscovery)>("VORI_DeviceDiscovery");
    auto record = std::make_unique<lissomar::BtDiscoveryRecord>();
    EXPECT_EQ(discover(nullptr, record.get(), 1), 0);
    os::SetClock(previous);
    ASSERT_EQ(record->count, 1);
    EXPECT_EQ(std::u16string(record->devices[0].name), u"HvK RX 0042");
    // Records hold an address least significant byte first: 00:11:22:33:44:55 is stored as 55 44
    // 33 22 11 00. The adapter's address below reads 00:01:02:03:04:05 in the same way.
    const uint8_t recordOrder[6] = {0x55, 0x44, 0x33, 0x22, 0x11, 0x00};
    EXPECT_EQ(std::memcmp(record->devices[0].address, recordOrder, 6), 0);
    const uint8_t local[6] = {0x05, 0x04, 0x03, 0x02, 0x01, 0x00};
    EXPECT_EQ(std::memcmp(record->localAddress, local, 6), 0);
}

}  // namespace
