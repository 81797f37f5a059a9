// The table open procedure: each result code from a fixture that causes it.

#include <sys/stat.h>

#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "platform/dbase/tests/testtables.h"
#include "platform/os/atomicfile.h"
#include "testsupport/realdata.h"
#include "toolkits/codebase/cpp/source/mgrdb.h"
#include "toolkits/codebase/cpp/source/opentable.h"

using namespace dbasetest;

namespace {

// Stands in for the message boxes: keeps the questions and reports for the test to inspect, and
// answers through a function a test can replace, even with one that throws. ReportError is not
// overridden, so its base version sends errors to reported as well.
class ScriptedUi : public VOpenTableUi {
public:
    std::function<bool(const VOpenQuestion&)> answer = [](const VOpenQuestion&) { return true; };
    std::vector<std::string> asked, reported;
    bool Ask(const VOpenQuestion& q, const std::string& text) override {
        asked.push_back(std::to_string(q.stringId) + " " + text);
        return answer(q);
    }
    void Report(const std::string& text, int) override { reported.push_back(text); }
};

class OpenTableCodes : public ::testing::Test {
protected:
    void SetUp() override {
        // These two are local, so the table is let go when SetUp ends and the test opens the files
        // afresh.
        Code4 c;
        Data4 t;
        ASSERT_EQ(t.Create(c, table, SiteFields(), SiteTags()), 0);
        ASSERT_EQ(AddSite(t, "ONE", 1, 1, "memo"), 0);
        params.code = &code;
        params.ui = &ui;
        params.fields = SiteFields();
        params.tags = SiteTags();
        // damagedIndex keeps its defaults, string 0 and ask false, so an index repair raises no
        // question.
        params.damagedMemo = {3022, 1, true, {}};
        params.missingFields = {27016, 1, true, {}};
    }
    // Sets working anew on each call, because OpenTable takes it by reference: WORK.TMP for a
    // copy, empty for opening in place. The source is the user's table each time, not an earlier
    // copy.
    int Open(bool workingCopy = true) {
        working.clear();
        if (workingCopy) working = dir / "WORK.TMP";
        return OpenTable(params, table, opened, repaired, workingCopy, working);
    }
    void BreakMemoBlockSize() {
        // Opening for both input and output keeps the rest of the memo file; output alone would
        // truncate it.
        std::fstream f(dir / "SITES.FPT", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(6);
        f.put(0).put(16);  // 16-byte blocks: no writer uses them
    }

    // dir must be declared before table, whose initializer uses it. opened comes after code and is
    // thus destroyed before it.
    testsupport::TempDir dir;
    std::filesystem::path table = dir / "SITES.DBF";
    Mgrdb code;
    ScriptedUi ui;
    VOpenParameters params;
    std::unique_ptr<Data4> opened;
    bool repaired = false;
    std::filesystem::path working;
};

TEST_F(OpenTableCodes, OpensAWorkingCopyAndLeavesTheUsersFilesAlone) {
    ASSERT_EQ(Open(), kOpenTableOk);
    ASSERT_TRUE(opened && opened->IsValid());
    EXPECT_EQ(opened->FileName(), working);
    EXPECT_FALSE(repaired);
    // The copy holds the user's bytes, file by file, each readable and writable.
    ASSERT_EQ(TableFiles(working).size(), TableFiles(table).size());
    for (const auto& f : TableFiles(table)) {
        // The copy's siblings take its name and their own extension: SITES.FPT is compared with
        // WORK.FPT, the table itself with WORK.TMP.
        const auto copy = f == table ? working : std::filesystem::path(working).replace_extension(f.extension());
        EXPECT_EQ(os::ReadWholeFile(copy), os::ReadWholeFile(f)) << copy;
        const auto rw = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
        EXPECT_EQ(std::filesystem::status(copy).permissions() & rw, rw) << copy;
    }
    ASSERT_EQ(AddSite(*opened, "TWO", 2, 2), 0);
    // A second context reads the user's table from disk, so the count of 1 shows that TWO went to
    // the copy only.
    Code4 c;
    Data4 user;
    ASSERT_EQ(user.Open(c, table), 0);
    EXPECT_EQ(user.RecCount(), 1);
}

TEST_F(OpenTableCodes, ReadOnlyFilesGiveOneAndUnreadableGiveTwentyFive) {
    // One write-protected sibling is enough for result 1, even though the table itself is writable
    // and a working copy is asked for.
    std::filesystem::permissions(dir / "SITES.FPT", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_EQ(Open(), kOpenTableReadOnly);
    opened.reset();
    std::filesystem::permissions(table, std::filesystem::perms::owner_read, std::filesystem::perm_options::remove);
    EXPECT_EQ(Open(), kOpenTableAccessDenied);
}

TEST_F(OpenTableCodes, MissingCorruptedAndNoWorkingCopy) {
    EXPECT_EQ(OpenTable(params, dir / "NONE.DBF", opened, repaired, true, working), kOpenTableMissing);
    std::ofstream(dir / "BAD.DBF") << "this is not a table";
    EXPECT_EQ(OpenTable(params, dir / "BAD.DBF", opened, repaired, true, working), kOpenTableCorrupted);
    std::filesystem::path nowhere = dir / "no" / "such" / "folder" / "W.TMP";
    EXPECT_EQ(OpenTable(params, table, opened, repaired, true, nowhere), kOpenTableNoWorkingCopy);
    EXPECT_FALSE(opened);
    // Code 20 + 26980 gives reason string 27000, which fills %2 of text 27010; the path fills %1.
    ReportOpenError(params, kOpenTableMissing, "NONE.DBF");
    ASSERT_EQ(ui.reported.size(), 1u);
    EXPECT_EQ(ui.reported[0], "Unable to open database table NONE.DBF.\n\nDatabase table does not exist.");
}

TEST_F(OpenTableCodes, DamagedMemoIsRepairedAfterTheQuestion) {
    BreakMemoBlockSize();
    params.damagedMemo.text = "Memo of %s lost. Make a new one?";
    ASSERT_EQ(Open(), kOpenTableOk);
    EXPECT_TRUE(repaired);
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0], "3022 Memo of " + table.string() + " lost. Make a new one?");
    ASSERT_EQ(opened->Top(), 0);
    EXPECT_EQ(Field4memo(*opened, "OBSTR").Len(), 0);
    EXPECT_EQ(opened->RecCount(), 1);
}

TEST_F(OpenTableCodes, DeclinedRepairGivesTwentySixAndFailuresInsideGiveTwentySevenAndTwentyEight) {
    BreakMemoBlockSize();
    // Each Open below meets the damage again, as a repair would touch only the working copy and
    // the user's SITES.FPT stays broken.
    ui.answer = [](const VOpenQuestion&) { return false; };
    EXPECT_EQ(Open(), kOpenTableAborted);
    EXPECT_FALSE(std::filesystem::exists(dir / "WORK.TMP")) << "the working copy goes with the failure";
    // Exceptions do not leave OpenTable: bad_alloc becomes 27 and the runtime_error below becomes
    // 28.
    ui.answer = [](const VOpenQuestion&) -> bool { throw std::bad_alloc(); };
    EXPECT_EQ(Open(), kOpenTableNoMemory);
    ui.answer = [](const VOpenQuestion&) -> bool { throw std::runtime_error("boom"); };
    EXPECT_EQ(Open(), kOpenTableInternal);
}

TEST_F(OpenTableCodes, MissingFieldsAreAddedOrGiveTwentyThreeOrTwentyFour) {
    params.fields.push_back({"EXTRA", 'N', 8, 2});
    // In place and read-only: no repair is possible, nothing is asked.
    std::filesystem::permissions(table, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    EXPECT_EQ(Open(false), kOpenTableRepairFailed);
    EXPECT_TRUE(ui.asked.empty());
    std::filesystem::permissions(table, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    // A field the engine cannot create: the restructuring fails.
    params.fields.back() = {"EXTRA", 'N', 0, 0};
    // Open without an argument works on a copy, so this failure leaves the user's table without
    // EXTRA and the next Open has to add it.
    EXPECT_EQ(Open(), kOpenTableFieldsFailed);
    params.fields.back() = {"EXTRA", 'N', 8, 2};
    ASSERT_EQ(Open(), kOpenTableOk);
    EXPECT_TRUE(repaired);
    EXPECT_EQ(opened->FieldIndex("EXTRA"), 6);
    // Restructuring builds a new table and copies records by field name, so the index and the memo
    // are checked too, not just the new field.
    ASSERT_EQ(opened->Select("NAME_TAG"), 0);
    ASSERT_EQ(opened->Seek("ONE"), 0);
    EXPECT_EQ(Field4memo(*opened, "OBSTR").Bytes(), "memo");
}

TEST_F(OpenTableCodes, MissingIndexIsRebuiltSilently) {
    std::filesystem::remove(dir / "SITES.OIX");
    ASSERT_EQ(Open(), kOpenTableOk);
    EXPECT_TRUE(repaired);
    EXPECT_TRUE(ui.asked.empty());
    ASSERT_EQ(opened->Select("NAME_TAG"), 0);
    EXPECT_EQ(opened->Seek("ONE"), 0);
}

TEST_F(OpenTableCodes, AVisualFoxProTableIsUsedReadOnlyWithAMessageAndNeverRewritten) {
    for (const char* f : {"VFPSITES.DBF", "VFPSITES.FPT"})
        std::filesystem::copy_file(testsupport::testdataRoot() / "dbase" / f, dir / f);
    table = dir / "VFPSITES.DBF";
    // Taken before the first open, since both passes must leave these bytes as they are.
    const auto tableBytes = os::ReadWholeFile(table), memoBytes = os::ReadWholeFile(dir / "VFPSITES.FPT");
    for (bool workingCopy : {true, false}) {
        SCOPED_TRACE(workingCopy ? "working copy" : "in place");
        // The UI object lives through both passes; without this the second would count two
        // reports.
        ui.reported.clear();
        ASSERT_EQ(Open(workingCopy), kOpenTableReadOnly);
        ASSERT_TRUE(opened && opened->IsValid());
        EXPECT_FALSE(repaired);
        EXPECT_TRUE(ui.asked.empty()) << "nothing to repair or convert";
        ASSERT_EQ(ui.reported.size(), 1u);
        EXPECT_NE(ui.reported[0].find("is opened read only"), std::string::npos) << ui.reported[0];
        EXPECT_NE(ui.reported[0].find("FoxPro 2"), std::string::npos) << ui.reported[0];
        // Seeks work over the index built in memory; memos read.
        ASSERT_EQ(opened->Select("NAME_TAG"), 0);
        ASSERT_EQ(opened->Seek("ALPHA"), 0);
        EXPECT_EQ(Field4memo(*opened, "OBSTR").Bytes(), "first memo");
        EXPECT_EQ(AddSite(*opened, "NEW", 1, 1), dbase::kErrReadOnlyKind);
        // Clears the error the refused append left, so that the next pass starts without it.
        code.SetErrorCode(0);
        // CloseAndRemove deletes the table's files, which is right for the copy; in place it would
        // delete the table under test.
        if (workingCopy)
            opened->CloseAndRemove();
        else
            opened->Close();
        opened.reset();
    }
    EXPECT_EQ(os::ReadWholeFile(table), tableBytes);
    EXPECT_EQ(os::ReadWholeFile(dir / "VFPSITES.FPT"), memoBytes);
    // The index was built in memory, so no index file may appear beside the table.
    EXPECT_FALSE(std::filesystem::exists(dbase::IndexPathFor(table)));
}

}  // namespace
