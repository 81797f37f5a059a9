// The site table document: edits in a working copy inside a transaction,
// saved over the user's files only on Commit.

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "platform/dbase/tests/testtables.h"
#include "platform/os/tests/child_process.h"
#include "platform/os/tests/scoped_env.h"
#include "platform/os/winuser.h"
#include "testsupport/realdata.h"
#include "toolkits/codebase/cpp/source/vxdatabase.h"
#include "win/apps/trelvun/site/sitedoc.h"

using namespace dbasetest;

namespace {

class RecordingUi : public VOpenTableUi {
public:
    std::vector<std::string> messages, asked, errorIcons;
    bool Ask(const VOpenQuestion& q, const std::string& text) override {
        const bool okCancelWarning = q.style == static_cast<int>(os::MB_OKCANCEL | os::MB_ICONWARNING);
        asked.push_back(text + (okCancelWarning ? "" : " (not an OK/Cancel warning)"));
        return true;
    }
    void Report(const std::string& text, int) override { messages.push_back(text); }
    void ReportError(const std::string& text, int caption) override {
        errorIcons.push_back(text);
        Report(text, caption);
    }
};

VSite MakeSite(const char* name, double latDeg, double lonDeg, int obstructions = 0) {
    VSite s;
    s.SetName(name);
    s.SetCoordinate(VCoordinate(lonDeg * M_PI / 180, latDeg * M_PI / 180, 12.5));
    for (int i = 0; i < obstructions; ++i) {
        auto* o = new VObstructionData(name);
        for (VPoint p : {VPoint{i, 0}, VPoint{i, 10}, VPoint{i + 1, 10}, VPoint{i + 1, 0}, VPoint{i, 0}})
            o->AddVertex(p);
        s.GetObstructionDataManager().Add(o);
    }
    return s;
}

class SiteDocument : public ::testing::Test {
protected:
    void SetUp() override {
        {
            Code4 code;
            Data4 d;
            ASSERT_EQ(d.Create(code, path, SiteFields(), SiteTags()), 0);
            ASSERT_EQ(AddSite(d, "North", 10, 20, "", true), 0);
        }
        doc.SetUi(&ui);
        ASSERT_TRUE(doc.Open(kDocModeWrite, path.c_str()));
    }
    std::string Dump() {
        int status = 0;
        std::string out = RunCheck("dbfread", path, &status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }

    testsupport::TempDir dir;
    std::filesystem::path path = dir / "PROJECT.DBF";
    RecordingUi ui;
    VSiteFileLayerDocument doc;
};

TEST_F(SiteDocument, CommitSavesAndCancelLeavesTheUsersTable) {
    const std::string before = Dump();
    ASSERT_TRUE(doc.Add(MakeSite("South", -10, 20, 2)));
    EXPECT_EQ(Dump(), before) << "edits stay in the working copy";
    ASSERT_TRUE(doc.RevertChanges());
    VSite s;
    EXPECT_FALSE(doc.GetLocation(s, "South"));
    ASSERT_TRUE(doc.Add(MakeSite("East", 1, 90, 2)));
    ASSERT_TRUE(doc.CommitChanges());
    ASSERT_TRUE(doc.Commit(false));
    EXPECT_FALSE(doc.IsDirty());
    const std::string saved = Dump();
    EXPECT_NE(saved.find(Hex("East") + " 1.0000000 90.0000000 12.5000000 "), std::string::npos) << saved;
    EXPECT_EQ(saved.find(Hex("South")), std::string::npos);
    ASSERT_TRUE(doc.GetLocation(s, "east"));
    EXPECT_EQ(s.GetObstructionDataManager().GetCount(), 2);
    EXPECT_FALSE(s.GetObstructionDataManager().IsUsed());
    // Nothing beside the user's table but its index and memo file.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 3);
}

TEST_F(SiteDocument, NamesAreKeysWithoutCaseAndLongerNamesAreOtherPoints) {
    ASSERT_TRUE(doc.Add(MakeSite("NORTH", 11, 21)));
    VSite s;
    ASSERT_TRUE(doc.GetLocation(s, "north"));
    EXPECT_STREQ(s.GetName(), "NORTH");
    EXPECT_NEAR(s.GetCoordinate().y * 180 / M_PI, 11, 1e-9);
    EXPECT_EQ(doc.Table()->RecCount(), 1);
    // A 17-character name written by another program shares its first 16
    // characters with the 16-character key; it is another point.
    ASSERT_EQ(AddSite(*doc.Table(), "ABCDEFGHIJKLMNOPQ", 1, 1), 0);
    EXPECT_FALSE(doc.GetLocation(s, "ABCDEFGHIJKLMNOP"));
    ASSERT_TRUE(doc.Add(MakeSite("ABCDEFGHIJKLMNOP", 2, 2)));
    EXPECT_EQ(doc.Table()->RecCount(), 3);
    ASSERT_TRUE(doc.GetLocation(s, "ABCDEFGHIJKLMNOP"));
    EXPECT_NEAR(s.GetCoordinate().y * 180 / M_PI, 2, 1e-9);
}

TEST_F(SiteDocument, FullTableRefusesAddsButStillRenames) {
    Data4& t = *doc.Table();
    t.Log(false);
    for (int i = 1; i < kMaxSiteRecords; ++i) ASSERT_EQ(AddSite(t, "P" + std::to_string(i), 0, 0), 0);
    t.Log(true);
    ASSERT_EQ(t.RecCount(), kMaxSiteRecords);
    EXPECT_FALSE(doc.Add(MakeSite("Extra", 0, 0)));
    EXPECT_FALSE(doc.Add(MakeSite("North", 0, 0))) << "the limit holds even for an existing name";
    ASSERT_EQ(ui.messages.size(), 2u);
    // Delete plus add would lose the point here; the rename keeps its record.
    ASSERT_TRUE(doc.Rename("North", MakeSite("Polaris", 10, 20)));
    VSite s;
    EXPECT_TRUE(doc.GetLocation(s, "Polaris"));
    EXPECT_FALSE(doc.GetLocation(s, "North"));
    EXPECT_EQ(t.RecCount(), kMaxSiteRecords);
    // Renaming onto an existing name overwrites that point and deletes the old one.
    ASSERT_TRUE(doc.Rename("P1", MakeSite("P2", 5, 5)));
    EXPECT_FALSE(doc.GetLocation(s, "P1"));
    ASSERT_TRUE(doc.GetLocation(s, "P2"));
    EXPECT_NEAR(s.GetCoordinate().y * 180 / M_PI, 5, 1e-9);
}

TEST_F(SiteDocument, TooManyObstructionsAreRefusedBeforeAnythingIsWritten) {
    EXPECT_THROW(doc.Add(MakeSite("Crowded", 0, 0, 21)), VXDatabase);
    VSite s;
    EXPECT_FALSE(doc.GetLocation(s, "Crowded"));
    ASSERT_TRUE(doc.Add(MakeSite("Twenty", 0, 0, 20)));
    ASSERT_TRUE(doc.GetLocation(s, "Twenty"));
    EXPECT_EQ(s.GetObstructionDataManager().GetCount(), 20);
}

TEST_F(SiteDocument, MemoRepairInsideATransactionKeepsCancelSafe) {
    ASSERT_TRUE(doc.Add(MakeSite("Good", 1, 1, 3)));
    ASSERT_TRUE(doc.CommitChanges());
    // Another edit in the open transaction, then a damaged memo is met.
    ASSERT_TRUE(doc.Add(MakeSite("Good", 1, 1, 4)));
    Data4& t = *doc.Table();
    ASSERT_EQ(t.Select(""), 0);
    ASSERT_EQ(t.AppendStart(), 0);
    Field4(t, "NAME").Assign("Broken");
    Field4memo(t, "OBSTR").Assign(std::string("\x05\x03" "abc", 5));  // promises 5 obstructions
    ASSERT_EQ(t.Append(), 0);
    VSite s;
    ASSERT_TRUE(doc.GetLocation(s, "Broken"));
    EXPECT_EQ(s.GetObstructionDataManager().GetCount(), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("point Broken has been lost"), std::string::npos);
    ASSERT_TRUE(doc.RevertChanges());
    ASSERT_TRUE(doc.GetLocation(s, "Good"));
    EXPECT_EQ(s.GetObstructionDataManager().GetCount(), 3) << "the committed memo is intact after Cancel";
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(SiteDocument, FailedSaveKeepsTheDocumentDirty) {
    ASSERT_TRUE(doc.Add(MakeSite("West", 0, -90)));
    const std::string before = Dump();
    chmod(path.c_str(), 0444);
    EXPECT_FALSE(doc.Commit(false));
    EXPECT_TRUE(doc.IsDirty());
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.back().find("Permission denied"), std::string::npos);
    EXPECT_EQ(Dump(), before);
    chmod(path.c_str(), 0644);
    EXPECT_TRUE(doc.Commit(false));
    EXPECT_FALSE(doc.IsDirty());
    EXPECT_NE(Dump().find(Hex("West")), std::string::npos);
}

// A table the user may not write opens read-only; its save is refused with
// the error box naming the table, and the edits stay in the working copy.
TEST_F(SiteDocument, ReadOnlyTableOpensWithoutWriteAndItsSaveSaysPermissionDenied) {
    ASSERT_TRUE(doc.Close());
    chmod(path.c_str(), 0444);
    ASSERT_TRUE(doc.Open(kDocModeWrite, path.c_str()));
    EXPECT_EQ(doc.GetOpenMode() & kDocModeWrite, 0);
    ASSERT_TRUE(doc.Add(MakeSite("West", 0, -90)));
    const std::string before = Dump();
    EXPECT_FALSE(doc.Commit(false));
    const std::string expected =
        "Database file \"" + path.string() + "\" or its index cannot be saved!  Permission denied!";
    EXPECT_EQ(ui.errorIcons, std::vector<std::string>{expected});
    EXPECT_EQ(ui.messages, std::vector<std::string>{expected});
    EXPECT_TRUE(doc.IsDirty());
    EXPECT_EQ(Dump(), before);
    VSite s;
    EXPECT_TRUE(doc.GetLocation(s, "West")) << "the working copy keeps the edit";
    chmod(path.c_str(), 0644);
}

// Only a save makes the document clean: working out the selection again
// does not, and a save does even while the selection is still to be worked
// out (the selected site is then read afresh, not taken from before).
TEST_F(SiteDocument, OnlyASaveMakesTheDocumentClean) {
    VSite s;
    ASSERT_TRUE(doc.SelectedSite(s));
    EXPECT_FALSE(doc.IsDirty());
    VSite moved = MakeSite("North", 30, 20);
    moved.SetSelected(true);
    ASSERT_TRUE(doc.Add(moved));
    EXPECT_TRUE(doc.IsDirty());
    ASSERT_TRUE(doc.SelectedSite(s));
    EXPECT_FALSE(doc.IsSelectionChanged());
    EXPECT_TRUE(doc.IsDirty()) << "the selection was worked out, nothing was saved";
    moved = MakeSite("North", 40, 20);
    moved.SetSelected(true);
    ASSERT_TRUE(doc.Add(moved));
    ASSERT_TRUE(doc.Commit(false));
    EXPECT_TRUE(doc.IsSelectionChanged());
    EXPECT_FALSE(doc.IsDirty()) << "saved";
    ASSERT_TRUE(doc.SelectedSite(s));
    EXPECT_NEAR(s.GetCoordinate().y * 180 / M_PI, 40, 1e-9);
    EXPECT_FALSE(doc.IsDirty());
}

// "SelectedSite" without a selected site answers 0 and an empty site, and
// a text request an empty text.
TEST_F(SiteDocument, SelectedSiteWithoutASelectionIsEmpty) {
    VSite north;
    ASSERT_TRUE(doc.GetLocation(north, "North"));
    north.SetSelected(false);
    doc.Update(north);
    VSite s = MakeSite("Stale", 1, 2, 1);
    EXPECT_EQ(doc.GetProperty(VSiteFileLayerDocument::SelectedSiteProperty, &s), 0);
    EXPECT_STREQ(s.GetName(), "");
    EXPECT_EQ(s.GetObstructionDataManager().GetCount(), 0);
    EXPECT_EQ(s.GetCoordinate().y, 0);
    char text[8] = "x";
    EXPECT_EQ(doc.GetProperty(VSiteFileLayerDocument::SelectedSiteProperty, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
}

TEST_F(SiteDocument, ASaveOverAnotherInstancesSaveIsRefusedWithWhatToDo) {
    // Another instance of the program opens the same table after this one,
    // adds a point and saves.
    const std::filesystem::path table = path;
    pid_t other = ostest::StartChild([table] {
        RecordingUi otherUi;
        VSiteFileLayerDocument second;
        second.SetUi(&otherUi);
        if (!second.Open(kDocModeWrite, table.c_str()) || !second.Add(MakeSite("East", 1, 90)) ||
            !second.Commit(false))
            throw std::runtime_error("the other instance could not save");
    });
    ASSERT_TRUE(ostest::ChildSucceeded(other));
    ASSERT_NE(Dump().find(Hex("East")), std::string::npos);

    ASSERT_TRUE(doc.Add(MakeSite("West", 0, -90)));
    ui.messages.clear();
    EXPECT_FALSE(doc.Commit(false));
    EXPECT_TRUE(doc.IsDirty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("was saved by another program after it was opened here"), std::string::npos)
        << ui.messages[0];
    EXPECT_NE(ui.messages[0].find("open it again and repeat your changes"), std::string::npos) << ui.messages[0];
    std::string saved = Dump();
    EXPECT_NE(saved.find(Hex("East")), std::string::npos) << "the other instance's point is kept";
    EXPECT_EQ(saved.find(Hex("West")), std::string::npos);

    // Opened again, the change is repeated and saved beside the other's.
    ASSERT_TRUE(doc.Close());
    ASSERT_TRUE(doc.Open(kDocModeWrite, path.c_str()));
    ASSERT_TRUE(doc.Add(MakeSite("West", 0, -90)));
    ASSERT_TRUE(doc.Commit(false));
    saved = Dump();
    EXPECT_NE(saved.find(Hex("East")), std::string::npos);
    EXPECT_NE(saved.find(Hex("West")), std::string::npos);
    // This instance's own saves follow one another freely.
    ASSERT_TRUE(doc.Add(MakeSite("South", -5, 0)));
    EXPECT_TRUE(doc.Commit(false));
}

TEST_F(SiteDocument, SelectedSiteIsTheMeanOfSeveralWithAllTheirObstructions) {
    VSite s;
    ASSERT_TRUE(doc.SelectedSite(s));
    EXPECT_STREQ(s.GetName(), "North");
    VSite second = MakeSite("Second", 20, 40, 2);
    second.SetSelected(true);
    VSite first = MakeSite("North", 10, 20, 1);
    first.SetSelected(true);
    ASSERT_TRUE(doc.Add(second));
    ASSERT_TRUE(doc.Add(first));
    ASSERT_TRUE(doc.SelectedSite(s));
    EXPECT_STREQ(s.GetName(), "Multiple Points");
    EXPECT_NEAR(s.GetCoordinate().y * 180 / M_PI, 15, 1e-9);
    EXPECT_NEAR(s.GetCoordinate().x * 180 / M_PI, 30, 1e-9);
    EXPECT_EQ(s.GetObstructionDataManager().GetCount(), 3);
    EXPECT_TRUE(s.GetObstructionDataManager().IsReadOnly());
}

// Selected points on either side of ±180° average near ±180°: the sky is
// computed in the Pacific, not over Africa.
TEST_F(SiteDocument, SelectedPointsAcrossTheDateLineMeetThere) {
    VSite north;
    ASSERT_TRUE(doc.GetLocation(north, "North"));
    north.SetSelected(false);
    doc.Update(north);
    for (const auto& [name, lon] : {std::pair{"Fiji", 178.0}, {"Samoa", -172.0}, {"Tonga", -176.0}}) {
        VSite site = MakeSite(name, -17, lon, 0);
        site.SetSelected(true);
        ASSERT_TRUE(doc.Add(site));
    }
    VSite s;
    ASSERT_TRUE(doc.SelectedSite(s));
    EXPECT_STREQ(s.GetName(), "Multiple Points");
    const double lon = s.GetCoordinate().x * 180 / M_PI;
    EXPECT_GT(std::abs(lon), 170) << lon;
}

TEST_F(SiteDocument, UniqueNamesCountFromOneAgainAfterClose) {
    char name[32];
    ASSERT_TRUE(doc.Add(MakeSite("Point1", 0, 0)));
    EXPECT_GT(doc.GetUniqueName(name, sizeof name), 0);
    EXPECT_STREQ(name, "Point2");
    doc.Close();
    ASSERT_TRUE(doc.Open(kDocModeWrite, path.c_str()));
    doc.GetUniqueName(name, sizeof name);
    EXPECT_STREQ(name, "Point1");
}

TEST_F(SiteDocument, MissingTableIsReportedOnce) {
    VSiteFileLayerDocument other;
    other.SetUi(&ui);
    EXPECT_FALSE(other.Open(kDocModeWrite, (dir / "NONE.DBF").c_str()));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("Database table does not exist."), std::string::npos);
}

// An exception while opening (here an assertion failure: a mode that forbids
// creating files) leaves the document closed and is said in one box that
// names the table; the project's open adds nothing to it.
TEST_F(SiteDocument, AnExceptionWhileOpeningIsSaidOnceAndLeavesTheDocumentClosed) {
    ASSERT_TRUE(doc.Close());
    VSiteFileLayerDocument other;
    other.SetUi(&ui);
    const size_t before = ui.messages.size();
    EXPECT_FALSE(other.Open(kDocModeWrite | kDocModeNoCreate, path.c_str()));
    EXPECT_FALSE(other.IsOpen());
    ASSERT_EQ(ui.messages.size(), before + 1);
    EXPECT_EQ(ui.messages.back().rfind("Unable to open database table " + path.string() + ".\n\n", 0), 0u)
        << ui.messages.back();
    EXPECT_TRUE(other.Open(kDocModeWrite, path.c_str())) << "a later open works";
}

// A table held in memory opens, is repaired and saves as the same table on
// files does, byte for byte, and no file is made for it.
TEST(SiteDocumentInMemory, OpensRepairsAndSavesAsTheTableOnFilesDoes) {
    auto sites = [](const std::filesystem::path& p, const std::vector<Field4info>& fields) {
        Code4 code;
        Data4 d;
        ASSERT_EQ(d.Create(code, p, fields, SiteTags()), 0);
        for (const char* name : {"North", "Middle"}) {
            ASSERT_EQ(d.AppendStart(), 0);
            Field4(d, "NAME").Assign(name);
            Field4(d, "LAT").AssignDouble(10);
            ASSERT_EQ(d.Append(), 0);
        }
    };
    auto with = [](const std::filesystem::path& p, const char* extension, const std::string& bytes) {
        std::filesystem::path f = p;
        std::ofstream(f.replace_extension(extension), std::ios::binary | std::ios::trunc) << bytes;
    };
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        bool opens;
        const char* asked = nullptr;  // "%s" stands for the table
    };
    std::vector<Field4info> withoutSelected = SiteFields();
    withoutSelected.pop_back();
    const Case cases[] = {
        {"intact", [&](const auto& p) { sites(p, SiteFields()); }, true},
        {"no index", [&](const auto& p) { sites(p, SiteFields()); std::filesystem::remove(std::filesystem::path(p).replace_extension(".OIX")); }, true},
        {"damaged memo file", [&](const auto& p) { sites(p, SiteFields()); with(p, ".FPT", std::string(512, '\0')); }, true,
         "The obstruction file for %s is corrupted or missing.\nCreate a new one and reset all obstructions?"},
        {"a field missing", [&](const auto& p) { sites(p, withoutSelected); }, true,
         "This software requires additional fields not found in %s.\n\nConvert table to new format?"},
        {"not a table", [&](const auto& p) { with(p, ".DBF", "not a table"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir, tmp;
        const auto path = dir / "SITES.DBF";
        c.make(path);
        dbase::MemoryTable user = FilesOf(path);
        const dbase::MemoryTable given = user;

        RecordingUi onFiles, inMemory;
        VSiteFileLayerDocument fileDoc, memoryDoc;
        fileDoc.SetUi(&onFiles);
        memoryDoc.SetUi(&inMemory);
        memoryDoc.SetDocPath(path.string());  // named in messages only
        ASSERT_EQ(fileDoc.Open(kDocModeWrite, path.c_str()), c.opens);
        // The working copy on files is made by now; the table in memory makes none.
        ostest::ScopedEnv env;
        env.Set("TMPDIR", tmp.path().c_str());
        ASSERT_EQ(memoryDoc.Open(kDocModeWrite, user), c.opens);
        EXPECT_EQ(user.table, given.table) << "the user's bytes change only when saved";
        EXPECT_EQ(inMemory.messages, onFiles.messages);
        std::vector<std::string> asked;
        if (c.asked) {
            std::string text = c.asked;
            asked.push_back(text.replace(text.find("%s"), 2, path.string()));
        }
        EXPECT_EQ(onFiles.asked, asked);
        EXPECT_EQ(inMemory.asked, asked);
        if (!c.opens) {
            EXPECT_EQ(user.table, given.table);
            // What went wrong, then what to do about it.
            ASSERT_EQ(onFiles.messages.size(), 1u);
            EXPECT_NE(onFiles.messages[0].find("Database table is corrupted.\n\nIts files have not been changed. "
                                               "Put a good copy of SITES.DBF, SITES.FPT and SITES.OIX"),
                      std::string::npos)
                << onFiles.messages[0];
            continue;
        }
        EXPECT_EQ(memoryDoc.IsDirty(), fileDoc.IsDirty());
        for (VSiteFileLayerDocument* doc : {&memoryDoc, &fileDoc}) {
            ASSERT_TRUE(doc->Add(MakeSite("South", -10, 20, 2)));
            doc->Delete("North");
            ASSERT_TRUE(doc->CommitChanges());
            ASSERT_TRUE(doc->Commit(false));
            EXPECT_FALSE(doc->IsDirty());
        }
        const dbase::MemoryTable saved = FilesOf(path);
        EXPECT_EQ(Undated(user.table), Undated(saved.table));
        EXPECT_EQ(user.memo, saved.memo);
        EXPECT_EQ(user.index, saved.index);
        VSite s;
        ASSERT_TRUE(memoryDoc.GetLocation(s, "South"));
        EXPECT_EQ(s.GetObstructionDataManager().GetCount(), 2);
        memoryDoc.Close();
        fileDoc.Close();
        EXPECT_TRUE(std::filesystem::is_empty(tmp.path())) << "the table in memory made no file";
    }
}

}  // namespace
