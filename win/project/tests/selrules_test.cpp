// The projection selection dialog's rules on a folder of record files:
// opening (missing and unreadable files), the list, Add, Edit, Delete, and
// OK saving both user files together while Cancel writes nothing.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "indep/project/projerr.h"
#include "indep/project/recfile.h"
#include "platform/os/atomicfile.h"
#include "testsupport/realdata.h"
#include "win/project/rules/selrules.h"
#include "win/project/tests/fakes.h"

namespace fs = std::filesystem;

namespace {

// Runs no window: the template chosen, and what the editors do to the definition.
struct FakeDialogs : VSelectionDialogs {
    // The type is handed out even when the choice is refused, so a caller must go by the result.
    bool ChooseTemplate(const VProjectionDefManager&, bool, int16_t* type) override {
        *type = templateType;
        return chooseTemplate;
    }
    bool EditDefinition(VProjectionSelectionRules&, int16_t editType, VProjectionDef& def) override {
        // What arrives is recorded before the edit runs, so a test can tell the definition the
        // rules offered from the one they got back.
        seenType = editType;
        seen = def;
        if (edit) edit(def);
        return accept;
    }
    bool EditLocalGrid(VProjectionSelectionRules&, VProjectionLinkManager&, VLocalGridFileMgr&) override {
        return false;
    }
    int16_t templateType = 5;
    bool chooseTemplate = true;
    bool accept = true;
    std::function<void(VProjectionDef&)> edit;
    // Zero means that the editor was never opened, which the row limit test relies on.
    int16_t seenType = 0;
    VProjectionDef seen;
};

// By default a definition that loads without questions: datum 10002, and zone 18 North in
// parameter 6 for the many rows of type 53. The description is the name with " long" after it.
VProjectionDef Named(int16_t id, int16_t type, const char* name, int16_t datum = 10002) {
    VProjectionDef d;
    d.id = id;
    d.type = type;
    std::snprintf(d.name, sizeof d.name, "%s", name);
    std::snprintf(d.description, sizeof d.description, "%s long", name);
    d.datumId = datum;
    d.params[7] = 0.9996;
    d.params[6] = 18;
    return d;
}

class SelectionRules : public ::testing::Test {
protected:
    // Each test works on its own copy of the system files, so it may delete or damage them freely.
    void SetUp() override { prjtest::CopySystemFiles(dir.path()); }

    fs::path File(const char* name) const { return findFileNoCase(dir.path(), name); }

    // Replaces the whole user file: the records go in after the header, and Commit finishes the
    // file. A failed check here leaves this helper but not the calling test.
    void WriteDefinitions(const std::vector<VProjectionDef>& defs) {
        VProjectionDefFileManager file(File("usrprj.dat"), ProjFileMode::Create);
        file.SeekPastHeader();
        for (const auto& d : defs) d.Write(file.Stream());
        ASSERT_TRUE(file.Commit());
    }

    // One folder serves for system and user files alike. Setup does the loading and may throw
    // VXInvalidFile, in which case no rules object is returned. The messenger belongs to the
    // fixture, so its record of messages outlives the rules.
    std::unique_ptr<VProjectionSelectionRules> Open(int16_t selected = 0) {
        auto rules = std::make_unique<VProjectionSelectionRules>(VProjectionFolders::Same(dir.path().string()),
                                                                 selected, false, messenger);
        rules->Setup();
        return rules;
    }

    // A file that cannot be read gives a marker text, so comparing contents before and after also
    // notices a file that has vanished.
    std::string Bytes(const char* name) const { return os::ReadWholeFile(File(name)).value_or("<missing>"); }

    testsupport::TempDir dir;
    prjtest::ScriptedMessenger messenger;
};

TEST_F(SelectionRules, MissingTemplatesDisableAddAndEdit) {
    fs::remove(File("prjdefs.dat"));
    // One definition is needed, because an empty list would disable Delete and OK for another
    // reason than the missing templates.
    WriteDefinitions({Named(10001, 53, "U18")});
    auto rules = Open();
    EXPECT_EQ(messenger.ids, std::vector<uint32_t>{kTextTemplatesFileMissing});
    EXPECT_FALSE(rules->AddEnabled());
    EXPECT_FALSE(rules->EditEnabled());
    EXPECT_TRUE(rules->DeleteEnabled());
    EXPECT_TRUE(rules->OkEnabled());
}

// With the templates present a missing user file is created, as the next test shows; without them,
// opening stops with an exception after the one message about the templates.
TEST_F(SelectionRules, WithoutTemplatesAMissingUserFileIsNotCreated) {
    fs::remove(File("prjdefs.dat"));
    fs::remove(File("usrdatum.dat"));
    EXPECT_THROW(Open(), VXInvalidFile);
    EXPECT_EQ(messenger.ids, std::vector<uint32_t>{kTextTemplatesFileMissing});
    EXPECT_FALSE(fs::exists(dir / "usrdatum.dat"));
}

// The new file has no definitions, and with no row to choose both OK and Delete are disabled.
TEST_F(SelectionRules, MissingUserFileIsCreatedEmpty) {
    fs::remove(File("usrprj.dat"));
    auto rules = Open();
    EXPECT_EQ(messenger.ids, std::vector<uint32_t>{kTextUserProjectionCreated});
    EXPECT_TRUE(rules->Rows().empty());
    EXPECT_FALSE(rules->OkEnabled());
    EXPECT_FALSE(rules->DeleteEnabled());
}

// A user file that exists but cannot be read is never replaced by an empty one.
TEST_F(SelectionRules, UnreadableUserFileIsRefusedByNameAndKept) {
    for (const char* name : {"usrprj.dat", "usrdatum.dat"}) {
        SCOPED_TRACE(name);
        const fs::path path = File(name);
        {
            // The temporary stream closes at the end of the statement, so the bytes are on disk
            // before they are read back and the rules open the file.
            std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a record file";
        }
        const std::string before = Bytes(name);
        messenger.ids.clear();
        messenger.texts.clear();
        EXPECT_THROW(Open(), VXInvalidFile);
        ASSERT_EQ(messenger.ids, std::vector<uint32_t>{kTextUserFileUnreadable});
        // Either user file can cause this message, so it has to carry the full path.
        EXPECT_NE(messenger.texts[0].find(path.string()), std::string::npos);
        EXPECT_EQ(Bytes(name), before);
        // Restores this file before the next name is tried, so that just one is damaged at a time.
        // It is removed first because copy_file refuses an existing target.
        fs::remove(path);
        fs::copy_file(fs::path(ORBELLE_PROJECT_SYSTEM_DIR) / path.filename(), path);
    }
}

TEST_F(SelectionRules, UnknownTypeAndMissingDatumAreAskedOnce) {
    WriteDefinitions({Named(10001, 53, "Keep"), Named(10002, 77, "Strange"), Named(10003, 77, "Odd"),
                      Named(10004, 53, "NoDatum", 12345)});
    // Yes drops 10002, and No keeps 10003 in the definitions but out of the list. The datum
    // message follows without a scripted answer: 10004 gets datum 10002 in place of the missing
    // 12345. That leaves two rows, Keep and NoDatum, but three definitions.
    messenger.answers = {kAnswerYes, kAnswerNo};
    auto rules = Open();
    EXPECT_EQ(messenger.ids,
              (std::vector<uint32_t>{kTextTypeUnknown, kTextTypeUnknown, kTextDatumOfProjectionMissing}));
    ASSERT_EQ(rules->Rows().size(), 2u);
    EXPECT_EQ(rules->Definitions().Count(), 3u) << "No keeps the definition unlisted";
    ASSERT_TRUE(rules->Ok());
    // A second manager reads the file from disk, so the checks concern what was saved and not what
    // the dialog holds in memory.
    VProjectionDefManager saved(File("usrprj.dat").c_str(), 10001);
    VProjectionDef d;
    EXPECT_FALSE(saved.GetById(10002, &d));
    ASSERT_TRUE(saved.GetById(10003, &d));
    ASSERT_TRUE(saved.GetById(10004, &d));
    EXPECT_EQ(d.datumId, 10002);
}

// The editor must already see the template's angles and scale, since the Krovak page has no way to
// enter some of them, and an id of 0, as the definition is not yet in the list.
TEST_F(SelectionRules, AddStartsFromTheTemplateWithTheTypesDefaults) {
    auto rules = Open();
    FakeDialogs dialogs;
    dialogs.templateType = 58;
    dialogs.edit = [](VProjectionDef& d) {
        std::snprintf(d.name, sizeof d.name, "Krov");
        std::snprintf(d.description, sizeof d.description, "Krovak grid");
    };
    rules->Add(dialogs);
    EXPECT_EQ(dialogs.seenType, 58);
    EXPECT_EQ(dialogs.seen.id, 0);
    EXPECT_EQ(dialogs.seen.datumId, 10005);
    EXPECT_EQ(dialogs.seen.params[0], 0.43342343091186697);
    EXPECT_EQ(dialogs.seen.params[1], 0.8639379797371931);
    EXPECT_EQ(dialogs.seen.params[4], 1.3700834628155487);
    EXPECT_EQ(dialogs.seen.params[12], 0.5286277629901536);
    EXPECT_EQ(dialogs.seen.params[7], 0.9999);
    EXPECT_TRUE(rules->IsListChanged());
    // The added definition becomes the selected row, and its new id is taken from there.
    const auto& row = rules->Rows()[static_cast<std::size_t>(rules->Selected())];
    EXPECT_EQ(row.text, "Krov\tKrovak grid");
    VProjectionDef added;
    ASSERT_TRUE(rules->Definitions().GetById(row.id, &added));
    EXPECT_EQ(added.type, 58);
}

// The limit is tested before adding: with 1000 rows the editor still opens, so the list can grow
// to 1001, and with 1001 there is a message and no editor. Refusing in the editor keeps the count
// where it was.
TEST_F(SelectionRules, AddStopsAtAThousandAndOneRows) {
    std::vector<VProjectionDef> defs;
    for (int i = 0; i < 1001; ++i) {
        char name[12];
        std::snprintf(name, sizeof name, "P%d", i);
        defs.push_back(Named(static_cast<int16_t>(10001 + i), 53, name));
    }
    for (const std::size_t rows : {1000u, 1001u}) {
        // The file gets the first 1000 definitions in one round and all 1001 in the next.
        WriteDefinitions({defs.begin(), defs.begin() + static_cast<std::ptrdiff_t>(rows)});
        auto rules = Open();
        FakeDialogs dialogs;
        dialogs.accept = false;
        messenger.ids.clear();
        rules->Add(dialogs);
        if (rows == 1000) {
            EXPECT_EQ(dialogs.seenType, 5);
            EXPECT_TRUE(messenger.ids.empty());
        } else {
            EXPECT_EQ(dialogs.seenType, 0);
            EXPECT_EQ(messenger.ids, std::vector<uint32_t>{kTextTooManyProjections});
        }
    }
}

TEST_F(SelectionRules, EditWithoutChangeLeavesTheListUnchanged) {
    VProjectionDef sp = Named(10002, 9, "0101-83");
    // The flag, not the stored type 9, sends this definition to the state plane page.
    sp.flags = kProjDefStatePlane;
    WriteDefinitions({Named(10001, 53, "U18"), sp});
    auto rules = Open(10002);
    FakeDialogs dialogs;
    ASSERT_EQ(rules->Rows()[static_cast<std::size_t>(rules->Selected())].id, 10002);
    // The editor receives type 2, so without this the result would differ from the stored
    // definition and count as a change. Accepting the editor is not enough to mark the list as
    // changed; the contents are what counts.
    dialogs.edit = [](VProjectionDef& d) { d.type = 9; };  // the page writes the zone's type back
    rules->Edit(dialogs);
    EXPECT_EQ(dialogs.seenType, 2) << "a state plane definition is edited on the state plane page";
    EXPECT_FALSE(rules->IsListChanged());
    dialogs.edit = [](VProjectionDef& d) {
        d.type = 9;
        d.params[0] = 1;
    };
    rules->Edit(dialogs);
    EXPECT_TRUE(rules->IsListChanged());
}

// Opening with 10002 selects row 1, B. After the deletion the selection moves to row 0, A, and OK
// then reports A's id, 10001.
TEST_F(SelectionRules, DeleteSelectsTheRowBeforeAndOkSavesBothFiles) {
    WriteDefinitions({Named(10001, 53, "A"), Named(10002, 53, "B"), Named(10003, 53, "C")});
    auto rules = Open(10002);
    ASSERT_EQ(rules->Selected(), 1);
    rules->Delete();
    EXPECT_TRUE(rules->IsListChanged());
    ASSERT_EQ(rules->Rows().size(), 2u);
    EXPECT_EQ(rules->Selected(), 0);
    ASSERT_TRUE(rules->Ok());
    EXPECT_EQ(rules->GetSelectedId(), 10001);
    VProjectionDefManager saved(File("usrprj.dat").c_str(), 10001);
    EXPECT_EQ(saved.Count(), 2u);
    // The save goes through a temporary file with this ending, which must be gone once it has
    // succeeded.
    EXPECT_FALSE(fs::exists(File("usrprj.dat").string() + ".new"));
}

// Cancel is the rules dropped without OK: both user files stay byte for byte.
TEST_F(SelectionRules, CancelAfterChangesLeavesTheFilesAsTheyWere) {
    WriteDefinitions({Named(10001, 53, "A"), Named(10002, 53, "B")});
    const std::string prj = Bytes("usrprj.dat"), datum = Bytes("usrdatum.dat");
    {
        // The block ends the life of the rules before the files are compared, so a write made
        // while they are destroyed would be noticed too.
        auto rules = Open();
        FakeDialogs dialogs;
        dialogs.edit = [](VProjectionDef& d) { std::snprintf(d.name, sizeof d.name, "New"); };
        rules->Add(dialogs);
        rules->Delete();
        // Changes the datums in memory as well, so that both files would have something to save.
        rules->Datums().At(0).dx = 99;
    }
    EXPECT_EQ(Bytes("usrprj.dat"), prj);
    EXPECT_EQ(Bytes("usrdatum.dat"), datum);
}

// When one of the two files cannot be written, neither is replaced.
TEST_F(SelectionRules, SaveWritesBothFilesOrNeither) {
    WriteDefinitions({Named(10001, 53, "A"), Named(10002, 53, "B")});
    const std::string prj = Bytes("usrprj.dat"), datum = Bytes("usrdatum.dat");
    auto rules = Open();
    // Both files need a pending change, or an untouched datum file would prove nothing.
    rules->Datums().At(0).dx = 99;
    rules->Delete();
    // A directory with the temporary file's name blocks its creation, a failure that does not
    // depend on permissions.
    fs::create_directory(File("usrprj.dat").string() + ".new");  // the definitions' temporary cannot be made
    EXPECT_FALSE(rules->Ok());
    ASSERT_EQ(messenger.ids, std::vector<uint32_t>{kTextUserFileNotSaved});
    EXPECT_NE(messenger.texts[0].find(File("usrprj.dat").filename().string()), std::string::npos);
    EXPECT_EQ(Bytes("usrprj.dat"), prj);
    // The datum file could have been written by itself, but it must wait for the definitions, so a
    // failure never leaves the two out of step.
    EXPECT_EQ(Bytes("usrdatum.dat"), datum);
    fs::remove(File("usrprj.dat").string() + ".new");
    // With the obstacle gone the same object saves again, so a failed OK must not discard the
    // changes.
    EXPECT_TRUE(rules->Ok()) << "the changes are still there to retry";
    EXPECT_NE(Bytes("usrdatum.dat"), datum);
}

// Of four templates the one without the flag drops out, which leaves three rows. Asking for
// projected types alone also drops the geographic one, leaving two. Both are of type 5: templates
// that share a type stay separate rows.
TEST(ProjectionTemplates, OnlyFlaggedTemplatesAreOffered) {
    VProjectionDefManager templates;
    const std::tuple<int, int, const char*> rows[] = {{5, kProjDefTemplate, "Mercator"},
                                                      {9, 0, "Hidden"},
                                                      {kProjTypeGeographic, kProjDefTemplate, "Geo"},
                                                      {5, kProjDefTemplate, "Mercator 2"}};
    for (const auto& [type, flags, name] : rows) {
        auto* t = new VProjectionDef;
        t->type = static_cast<int16_t>(type);
        t->flags = static_cast<int16_t>(flags);
        std::snprintf(t->name, sizeof t->name, "%s", name);
        templates.AddDefinition(t, false);
    }
    auto all = ProjectionTemplateRows(templates, false);
    ASSERT_EQ(all.size(), 3u);
    for (const auto& r : all) EXPECT_EQ(r.text.find("Hidden"), std::string::npos);
    auto projected = ProjectionTemplateRows(templates, true);
    ASSERT_EQ(projected.size(), 2u);
    EXPECT_EQ(projected[0].type, 5);
    EXPECT_EQ(projected[1].type, 5);
}

}  // namespace
