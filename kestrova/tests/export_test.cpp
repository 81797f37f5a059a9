// The host's call: the library loaded by its name, the export resolved by
// name, the conversion dialog shown and closed; a failure inside the call
// comes back as the entry's failure value.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "kestrova/convert/records.h"
#include "platform/os/debugout.h"
#include "platform/os/library.h"
#include "platform/ui/dialog.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"

namespace {

using ShowFn = int (*)(const char*, const kestrova::PKestrovaProgramID&, int);

std::filesystem::path BuildDir()
{
    const char* dir = std::getenv("ORBELLE_BUILD_DIR");
    return dir ? dir : ".";
}

// The library loaded by its name and its export resolved by name, as the host does.
class KestrovaExport : public owl::uitest::GuiTest {
protected:
    void SetUp() override
    {
        owl::uitest::GuiTest::SetUp();
        std::string error;
        library_ = os::Library::Load("kestrova.dll", &error, BuildDir() / "bin");
        ASSERT_TRUE(library_) << error;
        show_ = library_->Function<ShowFn>("ShowRinexConversionDlg");
        ASSERT_TRUE(show_);
    }

    std::unique_ptr<os::Library> library_;
    ShowFn show_ = nullptr;
};

kestrova::PKestrovaProgramID HostId()
{
    kestrova::PKestrovaProgramID id;
    std::memcpy(id.name, "Orbelle ", 9);
    id.major = 3;
    id.minor = 1;
    return id;
}

}  // namespace

TEST_F(KestrovaExport, ShowsTheConversionDialogWhenLoadedByName)
{
    const std::filesystem::path png = BuildDir() / "kestrova" / "conversion-dialog.png";
    std::filesystem::remove(png);
    std::string caption;
    bool painted = false, shot = false;
    owl::PushModalStep([&](owl::TWindow& w) {
        caption = w.GetCaption();
        painted = owl::uitest::WaitUntilPainted(w);
        shot = owl::uitest::Screenshot(w, png.string());
        dynamic_cast<owl::TDialog&>(w).PressButton(owl::IDCANCEL);
    });
    EXPECT_EQ(show_((BuildDir() / "bin").c_str(), HostId(), 0), 1);
    EXPECT_EQ(caption, "Conversion to RINEX V2.11");
    EXPECT_TRUE(painted);
    EXPECT_TRUE(shot);
    EXPECT_TRUE(std::filesystem::exists(png));
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

// The dialog's first modal step throws, as a fault inside the library would:
// the host gets the entry's failure value and the library's account of it
// arrives through the host's own debug-output sink, which it can only reach
// when host and library share the one platform library.
TEST_F(KestrovaExport, AnExceptionInsideTheCallReachesTheHostAsTheFailureValue)
{
    std::string logged;
    const os::DebugOutputSink previous = os::SetDebugOutputSink([&](std::string_view text) { logged += text; });
    owl::PushModalStep([](owl::TWindow&) { throw std::runtime_error("the form failed"); });
    const int result = show_((BuildDir() / "bin").c_str(), HostId(), 0);
    os::SetDebugOutputSink(previous);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(logged, "ShowRinexConversionDlg: the form failed\n");
    EXPECT_EQ(owl::PendingModalSteps(), 0);
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}
