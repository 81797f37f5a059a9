// The settings the program reads outside the options pages.

#include <fstream>

#include <gtest/gtest.h>

#include "indep/orlatec/apphlpa.h"
#include "testsupport/realdata.h"
#include "win/apps/trelvun/project/settings.h"

namespace {

class IniHelper : public VApplicationHelperAbstract {
public:
    IniHelper(VDirectoryServer* server, std::string ini) : VApplicationHelperAbstract(server), ini_(std::move(ini)) {}
    // Names the fixture's own file, filling the caller's string and returning that same string.
    std::string& GetIniFileName(std::string& out) override { return out = ini_; }

private:
    std::string ini_;
};

// Members are built in the order they are declared, and later ones use earlier ones: ini and
// layout need dir, server takes layout, helper takes server and ini, and settings reads through
// helper. Reordering them would hand on an unbuilt object.
class Settings : public ::testing::Test {
protected:
    // Opening truncates the file, so no case sees the keys of the one before; the temporary stream
    // closes it before the settings read it.
    void Set(const std::string& text) { std::ofstream(ini) << text; }

    testsupport::TempDir dir;
    std::string ini = (dir / "TRELVUN.INI").string();
    os::FolderLayout layout = [this] {
        os::FolderLayout l;
        l.programFile = dir / "bin" / "trelvun32";
        l.shareFolder = dir / "share";
        l.userDataFolder = dir / "data";
        l.userConfigFolder = dir / "config";
        l.tempFolder = dir / "tmp";
        std::filesystem::create_directories(l.tempFolder);
        return l;
    }();
    VDirectoryServer server{layout};
    IniHelper helper{&server, ini};
    VSkyvaneSettings settings{helper};
};

TEST_F(Settings, TimeSettings) {
    struct Case {
        const char* ini;
        float zone;
        int format;
        bool daylight;
    };
    // The zone is the part after the comma: "3,-5.5" gives -5.5, while "-5" without a comma and
    // the unreadable "abc" give 0. LOCAL gives format 1, the same as no entry, and DAYLIGHT=2
    // counts as on.
    const Case cases[] = {
        {"[TIME]\nTIMEZONE=3,-5.5\nTIMEFORMAT=localtime\nDAYLIGHT=2\n", -5.5f, 2, true},
        {"[TIME]\nTIMEZONE=3,abc\nTIMEFORMAT=LOCAL\nDAYLIGHT=0\n", 0, 1, false},
        {"[TIME]\nTIMEZONE=-5\nTIMEFORMAT=GPSTIME\n", 0, 0, false},
        {"", 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        Set(c.ini);
        EXPECT_FLOAT_EQ(settings.GetTimeZone(), c.zone);
        EXPECT_EQ(settings.GetTimeFormat(), c.format);
        EXPECT_EQ(settings.GetDaylight(), c.daylight);
    }
}

// NBCOLOR: the options page writes 2, 16 or 256; a value below 2 counts as 2.
TEST_F(Settings, ColourCount) {
    const struct {
        const char* ini;
        int colours;
    } cases[] = {{"", 256},
                 {"[GENERAL]\nNBCOLOR=16\n", 16},
                 {"[GENERAL]\nNBCOLOR=1\n", 2},
                 {"[GENERAL]\nNBCOLOR=-5\n", 2},
                 {"[GENERAL]\nNBCOLOR=many\n", 256}};
    // One settings object serves all cases, so the getter has to take up the rewritten file each
    // time; 256 kept from the first case would fail the second.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        Set(c.ini);
        EXPECT_EQ(settings.GetColorCount(), c.colours);
    }
}

// DOPYAXIS: the DOP plot's axis reaches to the value the options page shows
// (20 on a fresh configuration); the computation's stand-in value keeps 100.
TEST_F(Settings, DopAxisOfThePlotIsWhatTheOptionsShow) {
    // An entry of 0 is raised to 1 for the plot but gives the computation 100, while 7 serves
    // both. Text that is no number counts as a missing entry.
    const struct {
        const char* ini;
        int plotTop, computation;
    } cases[] = {{"", 20, 100},
                 {"[GENERAL]\nDOPYAXIS=7\n", 7, 7},
                 {"[GENERAL]\nDOPYAXIS=0\n", 1, 100},
                 {"[GENERAL]\nDOPYAXIS=wide\n", 20, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        Set(c.ini);
        EXPECT_EQ(settings.GetDopPlotTop(), c.plotTop);
        EXPECT_EQ(settings.GetDopAxis(), c.computation);
    }
}

TEST_F(Settings, FoldersFallBackWhenTheyAreGone) {
    Set("");
    EXPECT_EQ(settings.GetProjectDir(), server.GetProjectsDirectory());
    EXPECT_EQ(settings.GetDefaultDir(), server.GetDataDirectory());
    const auto mine = dir / "mine";
    std::filesystem::create_directory(mine);
    ASSERT_TRUE(settings.SetProjectDir(mine.string()));
    EXPECT_EQ(settings.GetProjectDir(), mine.string());
    std::filesystem::remove(mine);
    // The setting still names the folder just removed, so the getter has to notice that it is
    // gone.
    EXPECT_EQ(settings.GetProjectDir(), server.GetProjectsDirectory());
    EXPECT_EQ(settings.GetDopAxis(), 100);
}

}  // namespace
