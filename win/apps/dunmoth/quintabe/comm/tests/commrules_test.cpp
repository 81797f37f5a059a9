/*
 * Checks the rules for renaming, deleting and listing stored configurations without opening a
 * dialog. Each test gets its own temp folder with a registry file, a directory server and a store
 * holding the default groups, and calls the rule functions on that store. Questions to the user
 * are passed in as callbacks, so a test can answer them and see whether they were asked. The
 * outcome is read from the returned VStoreChange and from the store itself.
 */
#include "win/apps/dunmoth/quintabe/comm/commrules.h"

#include <cstring>

#include <gtest/gtest.h>

#include "testsupport/realdata.h"
#include "win/apps/dunmoth/quintabe/comm/tests/commfixture.h"

namespace {

namespace fs = std::filesystem;

class CommRules : public ::testing::Test {
protected:
    CommRules() {
        server_ = quintabetest::MakeServer(root_);
        store_ = std::make_unique<VQuintabeGroupHelper>(server_.get(), registry_);
        store_->EnsureDefaultGroups();
    }
    // "Static" with one log, a site and an averaged position.
    void FillStatic() {
        // The values are not zero, so a rename that loses the logs, the site or the position can't
        // compare equal to what was read before it.
        LogInfoStruct log;
        log.trigger = 1;
        log.period = 5;
        log.port = 3;
        log.logIndex = 2;
        ASSERT_TRUE(store_->WriteLogs({log}, "Static"));
        StaticSiteInfoBlock site;
        site.siteStatus = 1;
        std::strcpy(site.siteName, "HILL");
        site.antennaHeight = 1.5;
        store_->WriteSiteInfo("Static", site);
        PositionInfoBlock position;
        position.positionStatus = 2;
        position.time = 0.5;
        store_->WritePositionInfo("Static", position);
    }
    bool Listed(const std::string& name) {
        for (const auto& n : vListConfigurations(*store_))
            if (n == name)
                return true;
        return false;
    }

    // The order matters: root_ and registry_ are initialised from the members above them, and
    // store_ is destroyed before the server and the registry it was built on.
    testsupport::TempDir dir_;
    fs::path root_ = dir_.path();
    os::RegistryStore registry_{root_ / "registry.ini"};
    std::unique_ptr<VDirectoryServer> server_;
    std::unique_ptr<VQuintabeGroupHelper> store_;
};

TEST_F(CommRules, RenameKeepsLogsSiteAndPositionUnderTheNewName) {
    FillStatic();
    const LogInfoList logs = store_->ReadLogs("Static");
    const StaticSiteInfoBlock site = store_->ReadSiteInfo("Static");
    const PositionInfoBlock position = store_->ReadPositionInfo("Static");
    // The two leading spaces are not part of the name: the result and the list both have "Hill".
    VStoreChange r = vRenameConfiguration(*store_, "Static", "  Hill", [](const std::string&) { return true; });
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(r.message, 0u);
    EXPECT_EQ(r.name, "Hill");
    EXPECT_FALSE(Listed("Static"));
    EXPECT_TRUE(Listed("Hill"));
    EXPECT_EQ(store_->ReadLogs("Hill"), logs);
    EXPECT_EQ(store_->ReadSiteInfo("Hill"), site);
    EXPECT_EQ(store_->ReadPositionInfo("Hill"), position);
    // Still the six default groups: the rename left no copy behind under the old name.
    EXPECT_EQ(store_->GetGroupCount(), 6);
}

TEST_F(CommRules, RenameRefusesWhatTheEditorRefusesAndPowerup) {
    struct Case {
        const char* from;
        const char* text;
        uint32_t message;
    } cases[] = {
        {"Static", "", 1732},        // no name
        {"Static", "2Static", 1735},  // a leading digit would spoil schedule files
        {"Static", "St atic", 1736},
        {"Powerup", "Other", kCommCannotRenamePowerup},
        {"Static", "POWERUP", kCommCannotDeletePowerup},  // it would replace powerup
    };
    // A refused name must be turned down before any overwrite question, so the callback would say
    // yes and records that it was called.
    for (const auto& c : cases) {
        bool asked = false;
        VStoreChange r = vRenameConfiguration(*store_, c.from, c.text, [&](const std::string&) {
            asked = true;
            return true;
        });
        EXPECT_EQ(r.message, c.message) << c.text;
        EXPECT_FALSE(r.changed) << c.text;
        EXPECT_FALSE(asked) << c.text;
    }
    EXPECT_TRUE(Listed("Static"));
    EXPECT_TRUE(Listed("Powerup"));
}

TEST_F(CommRules, RenameOntoAnotherConfigurationAsksFirst) {
    FillStatic();
    std::vector<std::string> asked;
    auto refuse = [&](const std::string& name) {
        asked.push_back(name);
        return false;
    };
    VStoreChange r = vRenameConfiguration(*store_, "Static", "rtk_base", refuse);
    EXPECT_FALSE(r.changed);
    // The clash is found although the letter case differs, and the question gives the name as it
    // is stored, not as it was typed.
    EXPECT_EQ(asked, std::vector<std::string>{"RTK_Base"});
    EXPECT_TRUE(Listed("Static"));
    EXPECT_TRUE(Listed("RTK_Base"));

    r = vRenameConfiguration(*store_, "Static", "RTK_Base", [](const std::string&) { return true; });
    EXPECT_TRUE(r.changed);
    EXPECT_FALSE(Listed("Static"));
    EXPECT_EQ(store_->ReadSiteInfo("RTK_Base").antennaHeight, 1.5);
    // One less than the six defaults, because "Static" took the place of the old "RTK_Base".
    EXPECT_EQ(store_->GetGroupCount(), 5);
}

TEST_F(CommRules, DeleteAsksAndNeverTakesPowerup) {
    int asked = 0;
    auto answer = [&](bool yes) {
        return [&asked, yes](const std::string&) {
            ++asked;
            return yes;
        };
    };
    EXPECT_EQ(vDeleteConfiguration(*store_, "powerup", answer(true)).message, kCommCannotDeletePowerup);
    EXPECT_FALSE(vDeleteConfiguration(*store_, "Static", answer(false)).changed);
    EXPECT_TRUE(Listed("Static"));
    EXPECT_TRUE(vDeleteConfiguration(*store_, "Static", answer(true)).changed);
    EXPECT_FALSE(Listed("Static"));
    // Only the two "Static" calls ask; "powerup" is refused before the question, even with a yes
    // waiting.
    EXPECT_EQ(asked, 2);
}

TEST_F(CommRules, RecentFoldersAreListedOnceNewestFirst) {
    std::vector<std::string> folders;
    for (const char* f : {"/a/", "/b/", "/a/", "/c/", "/b/"})
        vPushRecentFolder(folders, f);
    // The list goes a; b,a; a,b; c,a,b; b,c,a: a folder pushed again moves to the front instead of
    // appearing twice.
    EXPECT_EQ(folders, (std::vector<std::string>{"/b/", "/c/", "/a/"}));
    auto names = vListConfigurations(*store_);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const auto& a, const auto& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }));
    EXPECT_EQ(names.size(), 6u);
}

}  // namespace
