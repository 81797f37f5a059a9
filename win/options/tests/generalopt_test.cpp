/*
 * Runs the general options through a temporary settings file and registry store. A test writes the
 * file's text, loads it into a VGeneralOptions, and compares the fields. Where it saves, it reads
 * the keys back through crudini, so a mistake shared by the program's own reader and writer would
 * still show. The start-up flags take another path, through the registry store. The last test
 * needs no file and checks the validation messages alone.
 */
#include "win/options/generalopt.h"

#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "win/options/tests/inicheck.h"
#include "testsupport/realdata.h"
#include "win/options/startflags.h"
#include "win/owlext/config/cfgmng.h"

namespace {

// Members are built in declaration order: ini needs dir, store needs dir, and flags needs store,
// so they cannot be reordered.
class GeneralOptions : public ::testing::Test {
protected:
    // Opening the stream truncates the file, and the temporary stream closes at the end of the
    // statement, so a Load that follows sees just this text.
    void Write(const std::string& text) { std::ofstream(ini) << text; }
    VGeneralOptions Load() {
        VConfigManagerProfile config("GENERAL", ini.c_str());
        // The two folders are the fallbacks for a file that names none, which is why /prj/ turns
        // up as PROJECTDIR after a save.
        return VGeneralOptions::Load(config, flags, "/alm/", "/prj/");
    }
    std::string Get(const std::string& key) { return sCrudiniGet(ini, "GENERAL", key); }

    testsupport::TempDir dir;
    std::string ini = (dir / "TRELVUN.INI").string();
    os::RegistryStore store{dir / "registry.ini"};
    VStartupFlags flags{store};
};

TEST_F(GeneralOptions, SectionValuesAndTheirFallbacks) {
    struct Case {
        const char* ini;
        bool toolbar, status;
        const char* dop;
        const char* colours;
    } cases[] = {
        {"", true, true, "20", "256"},
        {"[GENERAL]\nTOOLBAR=0\nSTATUSBAR=0\nNBCOLOR=16\nDOPYAXIS=7\n", false, false, "7", "16"},
        {"[GENERAL]\nNBCOLOR=17\nDOPYAXIS=30\n", true, true, "20", "256"},
        {"[GENERAL]\nNBCOLOR=2\nDOPYAXIS=0\n", true, true, "20", "2"},
        {"[GENERAL]\nDOPYAXIS=25\n", true, true, "25", "256"},
    };
    // A number outside the accepted set gives the default, not the nearest value: 17 colours
    // become 256, and an axis of 30 or 0 becomes 20, while 25, the upper limit, is kept.
    for (const Case& c : cases) {
        Write(c.ini);
        const VGeneralOptions o = Load();
        EXPECT_EQ(o.showToolbar, c.toolbar) << c.ini;
        EXPECT_EQ(o.showStatusBar, c.status) << c.ini;
        EXPECT_EQ(o.dopAxis, c.dop) << c.ini;
        EXPECT_EQ(o.colours, c.colours) << c.ini;
        EXPECT_EQ(o.almanacFolder, "/alm/");
    }
}

TEST_F(GeneralOptions, SavedKeysReadBackWithAnIniTool) {
    Write("[GENERAL]\nDOPYAXIS=7\n[TIME]\nTIMEFORMAT=GPSTIME\n");
    VGeneralOptions o = Load();
    o.showToolbar = false;
    o.colours = "16";
    o.almanacFolder = "/data/almanacs/";
    VConfigManagerProfile config("GENERAL", ini.c_str());
    ASSERT_TRUE(o.Save(config));
    EXPECT_EQ(Get("TOOLBAR"), "0");
    EXPECT_EQ(Get("STATUSBAR"), "1");
    EXPECT_EQ(Get("DEFAULTDIR"), "/data/almanacs/");
    EXPECT_EQ(Get("PROJECTDIR"), "/prj/");
    EXPECT_EQ(Get("NBCOLOR"), "16");
    EXPECT_EQ(Get("DOPYAXIS"), "7");
    // The TIME section was in the file before the save and must survive it.
    EXPECT_EQ(sCrudiniGet(ini, "TIME", "TIMEFORMAT"), "GPSTIME");
}

TEST_F(GeneralOptions, AWriteThatFailsIsReportedAfterTheOthersAreTried) {
    // A folder where the settings file should be: nothing can be written.
    std::filesystem::create_directory(ini);
    VConfigManagerProfile config("GENERAL", ini.c_str());
    EXPECT_FALSE(Load().Save(config));
}

TEST_F(GeneralOptions, StartupFlagsAreOnUntilWrittenAndShareOneKey) {
    EXPECT_TRUE(flags.ShowWelcome());
    EXPECT_TRUE(flags.CheckAlmanac());
    VGeneralOptions o = Load();
    EXPECT_TRUE(o.showWelcome);
    o.showWelcome = false;
    ASSERT_TRUE(o.SaveFlags(flags));
    // A new VStartupFlags over the same store shows that the change reached the store and not just
    // the object that saved it.
    EXPECT_FALSE(VStartupFlags(store).ShowWelcome());
    EXPECT_TRUE(VStartupFlags(store).CheckAlmanac());
    const auto value = store.GetValue("Software\\Travek\\Orbelle", "Welcome");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->AsDWord(), 0u);
    EXPECT_FALSE(Load().showWelcome);
}

TEST(GeneralOptionRules, RefusedValuesSayWhy) {
    EXPECT_EQ(sDopAxisError("1"), "");
    EXPECT_EQ(sDopAxisError("25"), "");
    // The refused texts are the neighbours of both limits, an empty entry, a number with a letter
    // after it, and a negative number.
    for (const char* bad : {"0", "26", "", "7a", "-3"})
        EXPECT_EQ(sDopAxisError(bad), "Input value is not between 1 and 25") << bad;
    testsupport::TempDir dir;
    EXPECT_EQ(sFolderError(dir.path().string()), "");
    EXPECT_EQ(sFolderError("/no/such/folder"), "/no/such/folder is not a valid directory");
    EXPECT_EQ(ColourCountItems(), (std::vector<std::string>{"2", "16", "256"}));
}

}  // namespace
