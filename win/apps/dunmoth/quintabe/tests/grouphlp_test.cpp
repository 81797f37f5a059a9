/*
 * Runs the group store against a real INI file in a temporary directory, with a registry store in
 * the same directory whose ConfigType value picks the dialect. Tests seed the file as raw text or
 * through the store, call the store, then look at the result through its own readers and through
 * the external crudini tool, so a mistake shared by the store's writer and reader still shows. How
 * often the file is saved is measured with inotify and inode numbers, which ties the tests to
 * Linux. The fixture is built anew for every test, so no file or registry value carries over.
 */
#include "win/apps/dunmoth/quintabe/grouphlp.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "indep/except/vxbase.h"
#include "platform/os/atomicfile.h"
#include "platform/os/tests/child_process.h"
#include "testsupport/realdata.h"
#include "win/apps/dunmoth/quintabe/tests/testserver.h"
#include "win/winext/regist.h"

namespace {

namespace fs = std::filesystem;

class GroupStoreTest : public ::testing::Test {
protected:
    GroupStoreTest() {
        // The default member initialisers have run by now, so the root path and the registry
        // already exist when the server and the store are made from them.
        server_ = quintabetest::MakeServer(root_);
        store_ = std::make_unique<VQuintabeGroupHelper>(server_.get(), registry_);
    }
    // The store is not rebuilt after this call. Tests change the type on a live store and expect
    // its next calls to follow the new value.
    void SetConfigType(int32_t type) { PRegistryHelper(registry_, "Software\\Travek\\Orbelle").SetDWord("ConfigType", type); }
    // Truncates and rewrites the file in place, and the temporary stream closes it before the next
    // statement. The stream does not create directories, so "config" must exist once the
    // constructor is done.
    void WriteIni(const std::string& text) { std::ofstream(ini_, std::ios::binary) << text; }
    std::string IniText() { return os::ReadWholeFile(ini_).value_or("<missing>"); }
    // A failing run comes back as text, error output included, so a comparison prints the reason.
    // This keeps two cases apart: a key that is present but empty gives "", while a missing
    // section or key gives "<crudini failed: ...>". One trailing newline is dropped; the newlines
    // between listed keys stay.
    std::string Crudini(const std::string& args) {
        int status = 0;
        std::string out = ostest::RunCommand("crudini --get '" + ini_.string() + "' " + args + " 2>&1", &status);
        if (!out.empty() && out.back() == '\n') out.pop_back();
        return status == 0 ? out : "<crudini failed: " + out + ">";
    }
    // The saves of the file that `work` makes: every save writes a new file
    // beside the old one, then renames it over.
    int SavesDuring(const std::function<void()>& work) {
        // Non-blocking, so the read loop below ends with an error once the queue is drained
        // instead of waiting for another event.
        const int watch = inotify_init1(IN_NONBLOCK);
        EXPECT_GE(watch, 0);
        // The directory is watched rather than the file, because a rename puts a new inode under
        // the name and a watch on the file would stay with the old one. It has to be in place
        // before the work runs, or early saves would be missed.
        EXPECT_GE(inotify_add_watch(watch, ini_.parent_path().c_str(), IN_CREATE), 0);
        work();
        int saves = 0;
        alignas(inotify_event) char events[64 * 1024];
        for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;)
            for (char* p = events; p < events + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                // Counts names that begin with ".TRELVUN.INI.", the temporary files of a save, so
                // other files created in the directory do not matter. An event without a name has
                // a length of 0 and must not have its name read.
                if (e->len && std::string(e->name).rfind("." + ini_.filename().string() + ".", 0) == 0) ++saves;
                // The length includes the null padding after the name, so this step lands exactly
                // on the next event.
                p += sizeof(inotify_event) + e->len;
            }
        close(watch);
        return saves;
    }
    // Tells whether a file was replaced: the new file is created while the old one still exists,
    // so one save cannot keep the number. Gives 0 when the file cannot be examined.
    ino_t Inode() {
        struct stat st {};
        return stat(ini_.c_str(), &st) == 0 ? st.st_ino : 0;
    }

    // The order of these members matters. Each path is initialised from one above it, and
    // destruction runs in reverse, so the store goes before the server whose raw pointer it was
    // given, and the directory goes last.
    testsupport::TempDir dir_;
    fs::path root_ = dir_.path();
    fs::path ini_ = root_ / "config" / "TRELVUN.INI";
    os::RegistryStore registry_{root_ / "registry.ini"};
    std::unique_ptr<VDirectoryServer> server_;
    std::unique_ptr<VQuintabeGroupHelper> store_;
};

TEST_F(GroupStoreTest, DialectFollowsTheReceiverType) {
    struct Case {
        int32_t type;  // -1: no value
        QuintabeDialect dialect;
        const char* key;
        // How many log names the dialect has, which bounds the log index: 0 to 11 for plain and 0
        // to 15 for IS.
        int logNames;
    } cases[] = {{-1, QuintabeDialect::Plain, "2", 12}, {0, QuintabeDialect::Plain, "2", 12},
                 {3, QuintabeDialect::Plain, "2", 12},  {1, QuintabeDialect::IS, "2_IS", 16},
                 {5, QuintabeDialect::IS, "2_IS", 16},  {7, QuintabeDialect::IS, "2_IS", 16}};
    // The row without a value has to come first, since the loop never removes a type once it is
    // set.
    for (const auto& c : cases) {
        if (c.type >= 0) SetConfigType(c.type);
        EXPECT_EQ(store_->SelectFormats(), c.dialect) << c.type;
        EXPECT_EQ(store_->GroupKey(2), c.key) << c.type;
        EXPECT_EQ(store_->LoadLogNameCount(), c.logNames) << c.type;
    }
    std::string path;
    EXPECT_EQ(store_->GetIniFileName(path), ini_.string());
}

TEST_F(GroupStoreTest, DefaultGroupsMatchTheGoldenFiles) {
    struct Case {
        int32_t type;
        const char* golden;
    } cases[] = {{3, "TRELVUN-plain.INI"}, {5, "TRELVUN-is.INI"}};
    for (const auto& c : cases) {
        // Each dialect starts without a file. Otherwise the second pass would find the first
        // dialect's groups still there and could not match its golden file.
        fs::remove(ini_);
        SetConfigType(c.type);
        EXPECT_EQ(store_->EnsureDefaultGroups(), 1);
        const auto golden = os::ReadWholeFile(testsupport::testdataRoot() / "loggroups" / c.golden);
        // Must be an assertion that stops the test, because the optional is dereferenced next.
        ASSERT_TRUE(golden) << c.golden;
        EXPECT_EQ(IniText(), *golden) << c.golden;
        // A second call writes nothing: a save would replace the file.
        const ino_t before = Inode();
        store_->EnsureDefaultGroups();
        EXPECT_EQ(Inode(), before) << c.golden;
        EXPECT_EQ(store_->GetGroupCount(), 6);
    }
}

TEST_F(GroupStoreTest, DefaultGroupsAreWrittenInOneSave) {
    SetConfigType(3);
    WriteIni("[LOGGROUPS]\n1=Mine\n");
    EXPECT_EQ(SavesDuring([&] { store_->EnsureDefaultGroups(); }), 1);
    // One group was listed and six built-in ones are added behind it, so the first of them,
    // Powerup, takes number 2. Six additions still make a single save.
    EXPECT_EQ(store_->GetGroupCount(), 7);
    EXPECT_EQ(Crudini("LOGGROUPS 2"), "Powerup");
}

// A group cleared, its logs written or its keys reset each take one save
// (another program sees all of them or none), not one per key.
TEST_F(GroupStoreTest, AGroupsKeysAreWrittenInOneSave) {
    // The list is captured by reference in the table below, so it must outlive the loop that runs
    // the cases.
    LogInfoList two(2);
    two[1].logIndex = 3;
    struct Case {
        const char* what;
        std::function<void()> work;
        int saves;
    };
    const Case cases[] = {
        {"cleared", [&] { store_->AddGroup("G", true); }, 1},
        {"logs written", [&] { EXPECT_TRUE(store_->WriteLogs(two, "G")); }, 2},  // cleared, then the logs
        {"deleted", [&] { EXPECT_TRUE(store_->DeleteGroup("G")); }, 2},         // unlisted, then reset
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Seeding in place happens outside the counted work and gives every case the same start. G
        // is already listed, so no case needs a further save to list it.
        WriteIni("[LOGGROUPS]\n1=G\n[LOGGROUP:G]\nLog01=RGED 3 1 10.0 0.00\nLog02=REPB 3 0 0.00 0.00\n"
                 "Log03=RASB 3 0 0.00 0.00\nLatitude=12.5\nAutoLogSite=1\n");
        EXPECT_EQ(SavesDuring(c.work), c.saves);
    }
    // The file now shows the last case, the deletion, which took Latitude from 12.5 to 0.
    EXPECT_EQ(Crudini("LOGGROUP:G Latitude"), "0");
    EXPECT_EQ(Crudini("LOGGROUP:G Log01"), "RGED 3 1 10.0 0.00") << "deleting keeps the logs";
}

TEST_F(GroupStoreTest, DefaultGroupsReadBackWithCrudini) {
    SetConfigType(0);
    store_->EnsureDefaultGroups();
    // Changing the type on the same store makes the second call add the IS groups after the plain
    // ones instead of treating the names as already listed.
    SetConfigType(6);
    store_->EnsureDefaultGroups();
    // Both dialects in one file, each with its own list and sections.
    EXPECT_EQ(Crudini("LOGGROUPS"), "1\n2\n3\n4\n5\n6\n1_IS\n2_IS\n3_IS\n4_IS\n5_IS\n6_IS");
    EXPECT_EQ(Crudini("LOGGROUPS 5"), "RTCM_1819");
    EXPECT_EQ(Crudini("LOGGROUPS 6_IS"), "DGPS_Base");
    // Pins the order of the keys as well as their names. The built-in groups put the position keys
    // first, while WriteSiteInfo followed by WritePositionInfo starts with the site keys.
    EXPECT_EQ(Crudini("LOGGROUP:Powerup"),
              "Latitude\nLongitude\nHeight\nTime\nHorizontal\nVertical\nSiteName\nAntennaModel\n"
              "AntennaHeight\nAntennaNumber\nMinSats\nECutoff\nSiteStatus\nAutoLogSite\nPositionStatus\n"
              "Log01\nLog02\nLog03\nLog04\nLog05");
    // The raw text is compared, so "0.0" here and "0.00" in the next line are different results
    // even though both read as zero.
    EXPECT_EQ(Crudini("LOGGROUP_IS:Powerup Log06"), "IONUTCB 3 0 0.0 0.00");
    EXPECT_EQ(Crudini("LOGGROUP_IS:Static Log04"), "IONUTCB 3 0 0.00 0.00");
    EXPECT_EQ(Crudini("LOGGROUP:Static Log03"), "RASB 3 0 0.00 0.00");
    EXPECT_EQ(Crudini("LOGGROUP:Static Time"), "0");
    EXPECT_EQ(Crudini("LOGGROUP:RTK_Base Time"), "0.025");
    EXPECT_EQ(Crudini("LOGGROUP:Static AutoLogSite"), "1");
    EXPECT_EQ(Crudini("LOGGROUP:CMR_Base AutoLogSite"), "0");
    EXPECT_EQ(Crudini("LOGGROUP_IS:DGPS_Base PositionStatus"), "2");
    EXPECT_EQ(Crudini("LOGGROUP_IS:DGPS_Base MinSats"), "4");
    // Read back through the store as well.
    const LogInfoList logs = store_->ReadLogs("Powerup");
    ASSERT_EQ(logs.size(), 6u);
    EXPECT_EQ(logs[0].logIndex, 2);  // RANGECMPB in the IS table
    EXPECT_STREQ(logs[0].description, "Compressed channel range measurements, revised");
    EXPECT_EQ(store_->GetTime("Powerup"), 0.025);
}

TEST_F(GroupStoreTest, ListedNamesBlockBuiltInsWithoutRegardToCase) {
    WriteIni("[LOGGROUPS]\n1=powerup\n2=Mine\n");
    store_->EnsureDefaultGroups();
    // Two groups were listed and "powerup" keeps the built-in Powerup out, so five are added: 2 +
    // 5 = 7. HasGroup does compare case, which is why it denies "Powerup" just below.
    EXPECT_EQ(store_->GetGroupCount(), 7);
    EXPECT_FALSE(store_->HasGroup("Powerup"));
    EXPECT_TRUE(store_->HasGroup("powerup"));
    EXPECT_EQ(Crudini("LOGGROUPS 3"), "Static");
    EXPECT_EQ(Crudini("LOGGROUPS 7"), "DGPS_Base");
}

TEST_F(GroupStoreTest, DeleteClosesTheGap) {
    WriteIni("[LOGGROUPS]\n1=A\n2=B\n3=C\n4=D\n[LOGGROUP:B]\nLog01=RGED 3 1 10.0 0.00\nAutoLogSite=1\nMinSats=7\n");
    EXPECT_TRUE(store_->DeleteGroup("B"));
    EXPECT_EQ(store_->GetGroupCount(), 3);
    // C moves from 3 to 2 and D from 4 to 3, so the numbers stay consecutive after B has left.
    EXPECT_EQ(Crudini("LOGGROUPS 1") + Crudini("LOGGROUPS 2") + Crudini("LOGGROUPS 3"), "ACD");
    EXPECT_EQ(Crudini("LOGGROUPS 4"), "");  // emptied, which counts as absent
    // The section's site and position keys are reset; logs and AutoLogSite stay.
    EXPECT_EQ(Crudini("LOGGROUP:B MinSats"), "4");
    // The seeded section had no PositionStatus; the reset writes its keys whether or not they were
    // there.
    EXPECT_EQ(Crudini("LOGGROUP:B PositionStatus"), "0");
    EXPECT_EQ(Crudini("LOGGROUP:B Log01"), "RGED 3 1 10.0 0.00");
    EXPECT_EQ(Crudini("LOGGROUP:B AutoLogSite"), "1");

    EXPECT_TRUE(store_->DeleteGroup("D"));  // the last one: nothing moves
    EXPECT_EQ(store_->GetGroupCount(), 2);
    // The result tells whether the group was listed, not whether the file changed: the next line
    // finds a section for Z that this call wrote.
    EXPECT_FALSE(store_->DeleteGroup("Z"));
    EXPECT_EQ(Crudini("LOGGROUP:Z SiteStatus"), "0");  // reset even when not listed
    EXPECT_FALSE(store_->DeleteGroup(nullptr));
    EXPECT_EQ(store_->GetGroupCount(), 2);
}

TEST_F(GroupStoreTest, AddListsOrClears) {
    WriteIni("[LOGGROUPS]\n1=A\n[LOGGROUP:A]\nLog01=RGED 3 1 10.0 0.00\nLog02=REPB 3 0 0.00 0.00\n"
             "Latitude=12.5\nAutoLogSite=1\n");
    // Adding a listed group without clearing leaves its two logs alone, and adding a new one
    // writes just its list entry, so no section for B exists yet.
    store_->AddGroup("A", false);
    EXPECT_EQ(store_->ReadLogs("A").size(), 2u);
    store_->AddGroup("B", false);
    EXPECT_EQ(Crudini("LOGGROUPS 2"), "B");
    EXPECT_EQ(Crudini("LOGGROUP:B"), "<crudini failed: Section not found: LOGGROUP:B>");
    store_->AddGroup("A", true);
    EXPECT_TRUE(store_->ReadLogs("A").empty());
    EXPECT_EQ(Crudini("LOGGROUP:A Latitude"), "0");
    // RadioPower was not seeded, so clearing also writes reset keys that were absent.
    EXPECT_EQ(Crudini("LOGGROUP:A RadioPower"), "0");
    EXPECT_TRUE(store_->GetAutoLogSite("A"));
    EXPECT_EQ(store_->GetGroupCount(), 2);
    // A null name throws here, whereas DeleteGroup and ReadLogs answer it with false and an empty
    // list.
    EXPECT_THROW(store_->AddGroup(nullptr, false), VXInvalidPtr);
}

TEST_F(GroupStoreTest, ReadLogsTakesTheKnownNamesUntilTheFirstGap) {
    WriteIni("[LOGGROUPS]\n1=G\n[LOGGROUP:G]\n"
             "Log01=RTCM3 2 1 10.0 0.50\n"
             "Log02=RANGECMPB 3 1 10.0 0.00\n"    // the other dialect's name: skipped
             "Log03=RTCM1819TOOLONG 1 1 1 1\n"    // longer than any name: skipped
             "Log04=  RASB   3 0 2.25 0.00 extra\n"
             "Log05=REPB x\n"                     // fields after the first bad one stay 0
             "Log06=\n"                           // empty: the list ends here
             "Log07=RGED 3 1 10.0 0.00\n"
             "[LOGGROUP:H]\nLog01=RGED 3 1 10.0 0.00\n");
    const LogInfoList logs = store_->ReadLogs("G");
    // Log01, Log04 and Log05 survive. Log02 and Log03 are skipped without ending the list, but the
    // empty Log06 ends it, so the good Log07 is never reached.
    ASSERT_EQ(logs.size(), 3u);
    EXPECT_EQ(logs[0].logIndex, 9);
    EXPECT_EQ(logs[0].port, 2);
    EXPECT_EQ(logs[0].trigger, 1);
    EXPECT_EQ(logs[0].period, 10.0);
    EXPECT_EQ(logs[0].offset, 0.5);
    EXPECT_STREQ(logs[0].description, "RTCM type 3 differential corrections");
    // The results close up: this entry comes from Log04, so a position in the list does not give
    // back the key's number.
    EXPECT_EQ(logs[1].logIndex, 3);
    EXPECT_EQ(logs[1].period, 2.25);
    EXPECT_EQ(logs[2].logIndex, 1);
    EXPECT_EQ(logs[2].port, 0);
    EXPECT_EQ(logs[2].trigger, 0);
    EXPECT_TRUE(store_->ReadLogs("H").empty());  // a section but not listed
    EXPECT_TRUE(store_->ReadLogs(nullptr).empty());
}

TEST_F(GroupStoreTest, WriteLogsReplacesTheWholeList) {
    WriteIni("[LOGGROUPS]\n1=G\n[LOGGROUP:G]\nLog01=RGED 3 1 10.0 0.00\nLog02=REPB 3 0 0.00 0.00\n"
             "Log03=RASB 3 0 0.00 0.00\nSiteStatus=1\nAutoLogSite=1\n");
    SetConfigType(0);
    LogInfoList logs(2);
    logs[0].logIndex = 11;  // RTCM1819
    logs[0].port = 2;
    logs[0].trigger = 1;
    // Periods are stored with two decimals. 0.125 is an exact tie in binary and goes to the even
    // digit, giving 0.12.
    logs[0].period = 0.125;
    logs[1].logIndex = 0;
    logs[1].port = 3;
    // The nearest double to -1.005 lies slightly closer to zero, so two decimals give -1.00 and
    // not -1.01.
    logs[1].offset = -1.005;
    EXPECT_TRUE(store_->WriteLogs(logs, "G"));
    EXPECT_EQ(Crudini("LOGGROUP:G Log01"), "RTCM1819 2 1 0.12 0.00");
    EXPECT_EQ(Crudini("LOGGROUP:G Log02"), "PRTKB 3 0 0.00 -1.00");
    // The old third log is emptied. Left in place, it would follow the two new logs without a gap
    // and be read as part of the list.
    EXPECT_EQ(Crudini("LOGGROUP:G Log03"), "");
    EXPECT_EQ(Crudini("LOGGROUP:G SiteStatus"), "0");
    EXPECT_EQ(Crudini("LOGGROUP:G AutoLogSite"), "1");
    const LogInfoList back = store_->ReadLogs("G");
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].logIndex, 11);
    EXPECT_EQ(back[1].logIndex, 0);

    // A new group is listed; an index outside the table is not written.
    logs[0].logIndex = 12;
    // The false result does not mean that nothing was written. Index 12 is one past the plain
    // table, so that log is dropped, yet the group is listed and the other log moves up to Log01,
    // leaving no gap that would end reading early.
    EXPECT_FALSE(store_->WriteLogs(logs, "New"));
    EXPECT_EQ(Crudini("LOGGROUPS 2"), "New");
    EXPECT_EQ(Crudini("LOGGROUP:New Log01"), "PRTKB 3 0 0.00 -1.00");
    EXPECT_TRUE(store_->WriteLogs({}, "Empty"));
    EXPECT_TRUE(store_->HasGroup("Empty"));
    EXPECT_TRUE(store_->ReadLogs("Empty").empty());
}

TEST_F(GroupStoreTest, KeyReadersGiveTheirDefaults) {
    // Odd has a section but no entry in the list. The key readers still read it, unlike ReadLogs,
    // which wants the group listed.
    WriteIni("[LOGGROUP:Odd]\nPositionStatus=2abc\nTime=abc\nSiteName=  two words\n"
             "AntennaModel=ABCDEFGHIJKLMNOPQRSTUVWX\nAntennaHeight=1.5m\nMinSats=\nECutoff=-5\nSiteStatus=7\n"
             "Latitude=1e2\n");
    struct Case {
        const char* group;
        double time;
        int positionStatus;
        const char* siteName;
        const char* antennaModel;
        const char* antennaNumber;
    } cases[] = {
        {"POWERUP", 0.01, 2, "none", "0", "0"},
        {"powerup", 0.01, 2, "none", "0", "0"},
        {"Static", 0, 0, "none", "0", "0"},
        {"Odd", 0, 2, "two", "ABCDEFGHIJKLMNOP", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(store_->GetTime(c.group), c.time) << c.group;
        EXPECT_EQ(store_->GetPositionStatus(c.group), c.positionStatus) << c.group;
        EXPECT_EQ(store_->GetSiteName(c.group), c.siteName) << c.group;
        EXPECT_EQ(store_->GetAntennaModel(c.group), c.antennaModel) << c.group;
        EXPECT_EQ(store_->GetAntennaNumber(c.group), c.antennaNumber) << c.group;
    }
    EXPECT_EQ(store_->GetAntennaHeight("Odd"), 1.5);
    EXPECT_EQ(store_->GetMinSats("Odd"), 0);
    EXPECT_EQ(store_->GetECutoff("Odd"), -5);
    EXPECT_TRUE(store_->GetSiteStatus("Odd"));
    EXPECT_EQ(store_->GetLatitude("Odd"), 100.0);
    EXPECT_THROW(store_->GetLatitude(nullptr), VXInvalidPtr);
}

TEST_F(GroupStoreTest, SiteAndPositionRoundTripInKeyOrder) {
    StaticSiteInfoBlock site;
    site.siteStatus = 1;
    SetFieldText(site.siteName, "PILLAR_7");
    SetFieldText(site.antennaModel, "AT502");
    site.antennaHeight = 1.2345;
    SetFieldText(site.antennaNumber, "SN-0042");
    site.minSats = 5;
    site.eCutoff = 15;
    site.autoLogSite = 1;
    PositionInfoBlock position;
    position.positionStatus = 1;
    position.latitude = -33.5;
    position.longitude = 151.123456789012345;
    position.height = 42.1234567;
    position.time = 0.5;
    position.horizontal = 0.25;
    position.vertical = 1e-11;
    store_->WriteSiteInfo("G", site);
    store_->WritePositionInfo("G", position);
    EXPECT_EQ(Crudini("LOGGROUP:G"),
              "SiteName\nSiteStatus\nAntennaModel\nAntennaHeight\nAntennaNumber\nMinSats\nECutoff\nAutoLogSite\n"
              "PositionStatus\nLatitude\nLongitude\nHeight\nTime\nHorizontal\nVertical");
    EXPECT_EQ(Crudini("LOGGROUP:G Latitude"), "-33.500000000000000");
    // Fifteen decimals show the double nearest to the given value, hence the different last
    // digits.
    EXPECT_EQ(Crudini("LOGGROUP:G Longitude"), "151.123456789012351");
    EXPECT_EQ(Crudini("LOGGROUP:G Height"), "42.123457");
    EXPECT_EQ(Crudini("LOGGROUP:G AntennaHeight"), "1.234500");
    // Vertical has ten decimals, so 1e-11 is stored as zero.
    EXPECT_EQ(Crudini("LOGGROUP:G Vertical"), "0.0000000000");
    StaticSiteInfoBlock siteBack = store_->ReadSiteInfo("G");
    EXPECT_EQ(siteBack, site);
    PositionInfoBlock positionBack = store_->ReadPositionInfo("G");
    EXPECT_EQ(positionBack.latitude, -33.5);
    EXPECT_EQ(positionBack.height, 42.123457);
    EXPECT_EQ(positionBack.vertical, 0.0);
    // Rounding on the way to the file changed the height and the vertical value. Putting the
    // originals back lets one comparison cover the remaining fields.
    positionBack.height = position.height;
    positionBack.vertical = position.vertical;
    positionBack.longitude = position.longitude;
    EXPECT_EQ(positionBack, position);
}

TEST_F(GroupStoreTest, NamesThatCannotBeStoredLeaveTheFileAlone) {
    store_->EnsureDefaultGroups();
    const std::string before = IniText();
    // A line break in a group name or a value would start a new INI line, and the site name below
    // would even open a second LOGGROUPS section. Both are refused, and the whole text is compared
    // to show that nothing was written.
    store_->AddGroup("two\nlines", false);
    store_->SetSiteName("Static", "x\n[LOGGROUPS]\n1=Injected");
    EXPECT_EQ(IniText(), before);
    EXPECT_EQ(store_->GetGroupCount(), 6);
}

}  // namespace
