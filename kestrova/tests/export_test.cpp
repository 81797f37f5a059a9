// The host's call: the library loaded by its name, the export resolved by
// name, the conversion dialog shown and closed.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "kestrova/convert/records.h"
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

class KestrovaExport : public owl::uitest::GuiTest {};

}  // namespace

TEST_F(KestrovaExport, ShowsTheConversionDialogWhenLoadedByName)
{
    std::string error;
    auto library = os::Library::Load("kestrova.dll", &error, BuildDir() / "kestrova");
    ASSERT_TRUE(library) << error;
    auto show = library->Function<ShowFn>("ShowRinexConversionDlg");
    ASSERT_TRUE(show);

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
    kestrova::PKestrovaProgramID id;
    std::memcpy(id.name, "Orbelle ", 9);
    id.major = 3;
    id.minor = 1;
    EXPECT_EQ(show((BuildDir() / "kestrova").c_str(), id, 0), 1);
    EXPECT_EQ(caption, "Conversion to RINEX V2.11");
    EXPECT_TRUE(painted);
    EXPECT_TRUE(shot);
    EXPECT_TRUE(std::filesystem::exists(png));
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}
