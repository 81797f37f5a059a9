/*
 * Tests the configuration manager on a real INI file in a temporary folder: defaults and number
 * parsing, section changes, refused kinds, and agreement with the crudini tool and with a second
 * process. The fixture names the file, and Make opens a manager on it, which creates the file if
 * needed. The last test uses VProfile directly to check how a bare file name is resolved.
 */
#include "win/owlext/config/cfgmng.h"

#include <fstream>

#include <gtest/gtest.h>

#include "indep/except/pointer.h"
#include "platform/os/atomicfile.h"
#include "platform/os/tests/child_process.h"
#include "testsupport/realdata.h"

namespace {

class ConfigManagerTest : public ::testing::Test {
protected:
    VConfigManagerAbstract* Make(const char* section) {
        return VConfigManagerAbstract::Create(VConfigManagerAbstract::kProfile, section, ini_.c_str());
    }
    // Error output is merged into the returned text, so a crudini failure message shows up in the
    // comparison.
    std::string Crudini(const std::string& args, int* status) {
        return ostest::RunCommand("crudini " + args + " 2>&1", status);
    }

    testsupport::TempDir dir_;
    // Must stay declared after dir_, because its initialiser uses that member.
    std::filesystem::path ini_ = dir_ / "TRELVUN.INI";
};

TEST_F(ConfigManagerTest, SelectingASectionCreatesTheFile) {
    VXPointer<VConfigManagerAbstract> cfg(Make("GENERAL"));
    EXPECT_TRUE(std::filesystem::exists(ini_));
    EXPECT_EQ(std::filesystem::file_size(ini_), 0u);
}

TEST_F(ConfigManagerTest, TypedReadsTakeDefaults) {
    // The temporary stream dies at the end of this statement, so the text is flushed and closed
    // before the manager opens the file.
    std::ofstream(ini_) << "[General]\nTwo=2\nZero=0\nYes=yes\nEmpty=\nDir=/data/x\nNum=12abc\n";
    VXPointer<VConfigManagerAbstract> cfg(Make("GENERAL"));
    // "yes" has no leading digits and reads as 0, hence false despite a true default, while an
    // empty value gives the default just as a missing key does.
    struct BoolCase {
        const char* key;
        bool defaultValue;
        bool expected;
    } bools[] = {{"Two", false, true}, {"Zero", true, false}, {"Yes", true, false},
                 {"Missing", true, true}, {"Missing", false, false}, {"Empty", true, true}};
    for (const auto& c : bools) {
        // Starting from the opposite of the expected value catches a read that leaves v untouched.
        bool v = !c.expected;
        EXPECT_TRUE(cfg->GetBool(c.key, &v, c.defaultValue));
        EXPECT_EQ(v, c.expected) << c.key;
    }
    int n = 0;
    EXPECT_TRUE(cfg->GetInt("num", &n, 5));
    EXPECT_EQ(n, 12);
    EXPECT_TRUE(cfg->GetInt("missing", &n, 5));
    EXPECT_EQ(n, 5);
    EXPECT_THROW(cfg->GetInt("num", nullptr, 5), VXInvalidPtr);
    EXPECT_THROW(cfg->GetBool("num", nullptr, true), VXInvalidPtr);

    char buf[260] = "junk";
    EXPECT_TRUE(cfg->GetString("dir", buf, sizeof buf));
    EXPECT_STREQ(buf, "/data/x");
    EXPECT_FALSE(cfg->GetString("Empty", buf, sizeof buf));
    EXPECT_STREQ(buf, "");
    // Refilled so that the empty string checked next must come from the missing-key read, not from
    // the read before it.
    strcpy(buf, "junk");
    EXPECT_FALSE(cfg->GetString("Missing", buf, sizeof buf));
    EXPECT_STREQ(buf, "");
    // Size 4 holds three characters and the NUL, so /data/x is cut to /da, and the result is still
    // true.
    EXPECT_TRUE(cfg->GetString("Dir", buf, 4));
    EXPECT_STREQ(buf, "/da");
}

TEST_F(ConfigManagerTest, MovesBetweenSectionsOfOneFile) {
    std::ofstream(ini_) << "[TIME]\nTIMEFORMAT=UTCTIME\n";
    VXPointer<VConfigManagerAbstract> cfg(Make(""));
    char buf[32];
    EXPECT_FALSE(cfg->GetString("TIMEFORMAT", buf, sizeof buf));
    cfg->SetSection("time");
    EXPECT_TRUE(cfg->GetString("timeformat", buf, sizeof buf));
    EXPECT_STREQ(buf, "UTCTIME");
}

TEST_F(ConfigManagerTest, OtherKindsAreNotMade) {
    VXPointer<VConfigManagerAbstract> cfg(VConfigManagerAbstract::Create(1, "GENERAL", ini_.c_str()));
    // Create gave nullptr for kind 1, so the throw comes from VXPointer when it is dereferenced,
    // and no constructor ran to make the file.
    EXPECT_THROW(cfg->WriteInt("x", 1), VXInvalidPtr);
    EXPECT_FALSE(std::filesystem::exists(ini_));
}

TEST_F(ConfigManagerTest, CrudiniReadsWhatTheManagerWrites) {
    {
        VXPointer<VConfigManagerAbstract> cfg(Make("COMMUNICATION"));
        EXPECT_TRUE(cfg->WriteInt("Speed", 19200));
        EXPECT_TRUE(cfg->WriteInt("PcPort", -1));
        cfg->SetSection("DIRECTORIES");
        EXPECT_TRUE(cfg->WriteString("AlmanacPath", "/home/u/almanacs"));
        cfg->SetSection("communication");  // the same section, whatever the case
        // Replaces the 19200 stored under Speed instead of adding a second key, as the crudini
        // read of 38400 shows.
        EXPECT_TRUE(cfg->WriteInt("SPEED", 38400));
    }
    int status = 0;
    EXPECT_EQ(Crudini("--get " + ini_.string() + " COMMUNICATION Speed", &status), "38400\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Crudini("--get " + ini_.string() + " COMMUNICATION PcPort", &status), "-1\n");
    EXPECT_EQ(Crudini("--get " + ini_.string() + " DIRECTORIES AlmanacPath", &status),
              "/home/u/almanacs\n");
    // Given no section, crudini lists the section names; two lines prove that the lower-case name
    // added no third section.
    EXPECT_EQ(Crudini("--get " + ini_.string(), &status), "COMMUNICATION\nDIRECTORIES\n");
}

TEST_F(ConfigManagerTest, ManagerReadsWhatCrudiniWrites) {
    int status = 0;
    Crudini("--set " + ini_.string() + " PlanView Zoom 3", &status);
    ASSERT_EQ(status, 0);
    Crudini("--set " + ini_.string() + " PROJECTION Name 'UTM 32N'", &status);
    ASSERT_EQ(status, 0);
    VXPointer<VConfigManagerAbstract> cfg(Make("planview"));
    int zoom = 0;
    cfg->GetInt("ZOOM", &zoom, 1);
    EXPECT_EQ(zoom, 3);
    cfg->SetSection("Projection");
    char buf[64];
    EXPECT_TRUE(cfg->GetString("name", buf, sizeof buf));
    EXPECT_STREQ(buf, "UTM 32N");
}

TEST_F(ConfigManagerTest, AValueOneProcessWritesAnotherReads) {
    // Opened before the child writes, so the reads below prove that no values are kept from
    // opening time.
    VXPointer<VConfigManagerAbstract> reader(Make("GENERAL"));
    pid_t child = ostest::StartChild([&] {
        VXPointer<VConfigManagerAbstract> writer(Make("General"));
        // The child reports failure by throwing, because a gtest failure recorded there would stay
        // in the child process.
        if (!writer->WriteInt("Welcome", 0) || !writer->WriteString("DefaultDir", "/srv/x"))
            throw std::runtime_error("write failed");
    });
    ASSERT_TRUE(ostest::ChildSucceeded(child));
    // Both the start value and the default are true, so only the stored 0 can make it false.
    bool welcome = true;
    reader->GetBool("WELCOME", &welcome, true);
    EXPECT_FALSE(welcome);
    char buf[64];
    EXPECT_TRUE(reader->GetString("defaultdir", buf, sizeof buf));
    EXPECT_STREQ(buf, "/srv/x");
}

TEST(Profile, BareNameMeansTheCurrentFolder) {
    testsupport::TempDir dir;
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    VProfile profile("S", "BARE.INI");
    // The old folder is back before the checks, so the profile must have fixed its full path
    // during construction.
    std::filesystem::current_path(old);
    EXPECT_EQ(profile.GetFileName(), (dir / "BARE.INI").string());
    EXPECT_TRUE(std::filesystem::exists(dir / "BARE.INI"));
    EXPECT_THROW(VProfile("S", nullptr), VXInvalidPtr);
}

}  // namespace
