/*
 * Checks the folder server and the application helper against real files below a temporary root.
 * Most tests build a layout under that root, construct a server from it, and compare the paths it
 * returns and the folders it made on disk. The last test goes through the singleton handle
 * instead, where environment variables steer the folders. Expected paths are written relative to
 * the root, with a closing '/' where a folder is meant.
 */
#include "indep/orlatec/srvdir.h"

#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "indep/except/vxbase.h"
#include "indep/orlatec/singletn.h"
#include "indep/orlatec/skyhelp.h"
#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "testsupport/realdata.h"

namespace {

namespace fs = std::filesystem;

// A machine under a temporary root:
//   root/opt/bin/<program>        the program
//   root/opt/share/orbelle/       shipped data
//   root/data/orbelle/, root/config/orbelle/, root/tmp/   the user's
class DirectoryServerTest : public ::testing::Test {
protected:
    // Makes the temporary folder and nothing else, so apart from "tmp" the directories found later
    // were made by the server or by the test itself. The program file need not exist: the server
    // uses just its path.
    os::FolderLayout Layout(const std::string& program) {
        os::FolderLayout l;
        l.programFile = root_ / "opt" / "bin" / program;
        l.shareFolder = root_ / "opt" / "share" / "orbelle";
        l.userDataFolder = root_ / "data" / "orbelle";
        l.userConfigFolder = root_ / "config" / "orbelle";
        l.tempFolder = root_ / "tmp";
        fs::create_directories(l.tempFolder);
        return l;
    }
    // A closing '/' in rel survives the join, so R("tmp/") matches a folder text and
    // R("tmp/x.tmp") a file.
    std::string R(const std::string& rel) { return (root_ / rel).string(); }
    // Lists directories at all depths, parents included, relative to the root. The set makes the
    // comparison independent of the order in which the disk is walked.
    std::set<std::string> MadeFolders() {
        std::set<std::string> out;
        for (auto& e : fs::recursive_directory_iterator(root_))
            if (e.is_directory()) out.insert(fs::relative(e.path(), root_).string());
        return out;
    }

    // Must be declared before root_, which is initialised from it.
    testsupport::TempDir dir_;
    fs::path root_ = dir_.path();
};

TEST_F(DirectoryServerTest, MainProgramFolders) {
    VDirectoryServer server(Layout("trelvun32"));
    EXPECT_EQ(server.GetProgramDirectory(), R("opt/bin/"));
    EXPECT_EQ(server.GetSystemDirectory(), R("opt/share/orbelle/SYSTEM/"));
    EXPECT_EQ(server.GetXmlDirectory(), R("opt/share/orbelle/SYSTEM/XML/"));
    EXPECT_EQ(server.GetUserSystemDirectory(), R("data/orbelle/SYSTEM/"));
    EXPECT_EQ(server.GetDataDirectory(), R("data/orbelle/DATA/"));
    EXPECT_EQ(server.GetProjectsDirectory(), R("data/orbelle/Orbelle Projects/"));
    EXPECT_EQ(server.GetSettingsDirectory(), R("config/orbelle/"));
    // Transfer, schedule and text file folders start out as the data folder.
    EXPECT_EQ(server.GetTransferDirectory(), R("data/orbelle/DATA/"));
    EXPECT_EQ(server.GetScheduleDirectory(), R("data/orbelle/DATA/"));
    EXPECT_EQ(server.GetTextFileDirectory(), R("data/orbelle/DATA/"));
    EXPECT_EQ(server.GetTempDirectory(), R("tmp/"));
    // The user's folders are made, the installation's are not.
    EXPECT_EQ(MadeFolders(), (std::set<std::string>{
                                  "tmp", "data", "data/orbelle", "data/orbelle/SYSTEM",
                                  "data/orbelle/DATA", "data/orbelle/Orbelle Projects", "config",
                                  "config/orbelle"}));
}

TEST_F(DirectoryServerTest, UtilityProgramFolders) {
    VDirectoryServer server(Layout("dunmoth"));
    // The reported projects folder is the same as for the main program, but it is missing from the
    // folders made below, which have "Meridane Projects" and "GEOID" in its place.
    EXPECT_EQ(server.GetProjectsDirectory(), R("data/orbelle/Orbelle Projects/"));
    EXPECT_EQ(MadeFolders(), (std::set<std::string>{
                                  "tmp", "data", "data/orbelle", "data/orbelle/SYSTEM",
                                  "data/orbelle/DATA", "data/orbelle/Meridane Projects",
                                  "data/orbelle/GEOID", "config", "config/orbelle"}));
    EXPECT_EQ(server.GetProgramFileName(), std::string("dunmoth"));
}

TEST_F(DirectoryServerTest, SystemFilesAreFoundWhateverTheirCase) {
    VDirectoryServer server(Layout("trelvun32"));
    // The server does not make the shipped folder, so the test has to. The user's SYSTEM folder
    // already exists from the constructor.
    fs::create_directories(root_ / "opt/share/orbelle/SYSTEM");
    std::ofstream(root_ / "opt/share/orbelle/SYSTEM/ellips.dat") << "shipped";
    std::ofstream(root_ / "opt/share/orbelle/SYSTEM/datums.dat") << "shipped";
    std::ofstream(root_ / "data/orbelle/SYSTEM/Datums.Dat") << "user's own";
    std::string out;
    // Three cases in turn: a file that is just shipped, one present in both folders where the
    // user's wins, and one in neither. Found files come back in their spelling on disk, the
    // missing one as it was asked for.
    EXPECT_EQ(server.MakeSystemFilePath("ELLIPS.DAT", out), R("opt/share/orbelle/SYSTEM/ellips.dat"));
    EXPECT_EQ(server.MakeSystemFilePath("DATUMS.DAT", out), R("data/orbelle/SYSTEM/Datums.Dat"));
    EXPECT_EQ(server.MakeSystemFilePath("USRPRJ.DAT", out), R("data/orbelle/SYSTEM/USRPRJ.DAT"));
    EXPECT_EQ(server.MakeProgramFilePath("TRELVUN.INI", out), R("config/orbelle/TRELVUN.INI"));
    EXPECT_EQ(server.MakeProgramFilePath("GLOBAL.DBF", out), R("data/orbelle/GLOBAL.DBF"));
    EXPECT_EQ(server.MakeTempFilePath("x.tmp", out), R("tmp/x.tmp"));
    EXPECT_THROW(server.MakeSystemFilePath("", out), VXAssert);
    // One character over the limit of 512.
    EXPECT_THROW(server.MakeProgramFilePath(std::string(513, 'a').c_str(), out), VXAssert);
    EXPECT_THROW(server.MakeTempFilePath(nullptr, out), VXAssert);
}

TEST_F(DirectoryServerTest, TempFileNames) {
    VDirectoryServer server(Layout("trelvun32"));
    std::string a, b;
    server.MakeTempFileName(a);
    // The first call left an empty file behind, so its name is already taken when the second is
    // chosen.
    server.MakeTempFileName(b);
    EXPECT_NE(a, b);
    for (const auto& n : {a, b}) {
        EXPECT_EQ(n.substr(0, R("tmp/VST").size()), R("tmp/VST"));
        EXPECT_TRUE(fs::exists(n));
    }
    EXPECT_THROW(server.MakeUniqueTempFileName("a.b", 0, a), VXAssert);
    EXPECT_THROW(server.MakeUniqueTempFileName(std::string(256, 'p').c_str(), 0, a), VXAssert);
}

TEST_F(DirectoryServerTest, ChangeableFoldersAndTheTransferPath) {
    ostest::ScopedEnv env;
    // The registry is found through the environment, not through the layout given to the server.
    // Without this line the transfer path would be written outside the temporary root.
    env.Set("XDG_CONFIG_HOME", (root_ / "config").c_str());
    VDirectoryServer server(Layout("trelvun32"));
    server.SetTransferDirectory("/srv/Field/");
    server.SetScheduleDirectory("/srv/sched");
    server.SetProjectsDirectory("/srv/projects/");
    server.SetTextFileDirectory("/srv/text/");
    EXPECT_STREQ(server.GetTransferDirectory(), "/srv/Field/");
    EXPECT_STREQ(server.GetScheduleDirectory(), "/srv/sched");  // as given
    EXPECT_STREQ(server.GetProjectsDirectory(), "/srv/projects/");
    EXPECT_STREQ(server.GetTextFileDirectory(), "/srv/text/");
    EXPECT_EQ(server.GetDataDirectory(), R("data/orbelle/DATA/"));
    // A second store opened on the file shows that the value reached the disk. The key is read
    // without the closing backslash it was written with, and both forms must name the same key.
    os::RegistryStore store(root_ / "config/orbelle/registry.ini");
    EXPECT_EQ(store.GetValue("Software\\Travek\\Nerabell v3\\ImportExport", "CurrentPath1"),
              os::RegValue::Text("/srv/Field/"));
    // Too long for the callers' buffers: refused, the folder stays.
    std::string tooLong(261, 'x');
    // 261 is one more than kMaxPath. The null pointer in the next line raises a different
    // exception type, so the two cases cannot be swapped.
    EXPECT_THROW(server.SetTransferDirectory(tooLong.c_str()), VXAssert);
    EXPECT_THROW(server.SetProjectsDirectory(nullptr), VXInvalidPtr);
    EXPECT_STREQ(server.GetTransferDirectory(), "/srv/Field/");
    EXPECT_TRUE(fs::exists(root_ / "config/orbelle/registry.ini"));
    // A restart begins with the data folder again.
    EXPECT_EQ(VDirectoryServer(Layout("trelvun32")).GetTransferDirectory(), R("data/orbelle/DATA/"));
}

TEST_F(DirectoryServerTest, HelperNamesItsFiles) {
    VDirectoryServer server(Layout("trelvun32"));
    VSkyvaneApplicationHelper helper(&server);
    std::string out;
    EXPECT_EQ(helper.GetIniFileName(out), R("config/orbelle/TRELVUN.INI"));
    // None of these files exists yet, so the paths fall back to the user's system folder.
    EXPECT_EQ(helper.GetUserFilePath(1, out), R("data/orbelle/SYSTEM/USRDATUM.DAT"));
    EXPECT_EQ(helper.GetSystemFilePath(5, out), R("data/orbelle/SYSTEM/STATN83.DAT"));
    EXPECT_EQ(helper.GetTimeZoneFilePath(out), R("data/orbelle/SYSTEM/TIMEZONE.DAT"));
    // Numbers just outside the accepted range: 0 for user files, and 6 and -1 for system files.
    EXPECT_THROW(helper.GetUserFilePath(0, out), VXAssert);
    EXPECT_THROW(helper.GetSystemFilePath(6, out), VXAssert);
    EXPECT_THROW(helper.GetSystemFilePath(-1, out), VXAssert);
}

}  // namespace

namespace {

TEST(ApplicationHelperSingleton, MakesTheMainProgramsHelperOverTheRunningProgram) {
    testsupport::TempDir root;
    std::string ini, temp;
    ostest::ScopedEnv env;
    // The variables must be set before the handle is first used, since the server reads its
    // folders when it is constructed.
    env.Set("XDG_DATA_HOME", (root / "data").c_str()).Set("XDG_CONFIG_HOME", (root / "config").c_str());
    env.Set("TMPDIR", (root / "tmp").c_str()).Set("ORBELLE_SHARE_DIR", (root / "share").c_str());
    {
        VSingletonFlexServerT<VApplicationHelperAbstract, VApplicationHelperCreator> helper;
        // This first use of operator-> creates the helper. The handle's scope ends before the
        // checks below, so the texts they need are kept in strings outside it.
        helper->GetIniFileName(ini);
        // The share variable names the folder itself, whereas "orbelle" is added below the data
        // and config homes.
        EXPECT_STREQ(helper->GetDirectoryServer()->GetSystemDirectory(), (root / "share/SYSTEM/").c_str());
        temp = helper->GetDirectoryServer()->GetTempDirectory();
    }
    EXPECT_EQ(ini, (root / "config/orbelle/TRELVUN.INI").string());
    EXPECT_EQ(temp, (root / "tmp/").string());
    // This test program is not the main program: the utility folders are made.
    EXPECT_TRUE(fs::is_directory(root / "data/orbelle/GEOID"));
    // The counterpart of the line above: the main program's projects folder must not appear.
    EXPECT_FALSE(fs::exists(root / "data/orbelle/Orbelle Projects"));
}

}  // namespace
