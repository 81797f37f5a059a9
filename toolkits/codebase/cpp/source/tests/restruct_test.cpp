// The restructuring copy: records kept by field name, memos by content, and
// the new table never paired with the old memo file.

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/dbase/tests/testtables.h"
#include "platform/os/atomicfile.h"
#include "platform/os/tempfile.h"
#include "testsupport/realdata.h"
#include "toolkits/codebase/cpp/source/opentable.h"
#include "toolkits/codebase/cpp/source/restruct.h"

using namespace dbasetest;

namespace {

TEST(Restructure, KeepsRecordsByNameAndMemosByContent) {
    testsupport::TempDir dir;
    Code4 code;
    Data4 d;
    std::vector<Field4info> old = {{"NAME", 'C', 20, 0}, {"LAT", 'N', 10, 4}, {"GONE", 'C', 5, 0}, {"OBSTR", 'M', 10, 0}};
    ASSERT_EQ(d.Create(code, dir / "OLD.DBF", old, {}), 0);
    for (const char* n : {"A", "B", "C"}) {
        ASSERT_EQ(d.AppendStart(), 0);
        Field4(d, "NAME").Assign(n);
        Field4(d, "LAT").AssignDouble(1.5);
        Field4(d, "GONE").Assign("xx");
        if (n[0] != 'B') Field4memo(d, "OBSTR").Assign(std::string("\x00memo ", 6) + n);
        ASSERT_EQ(d.Append(), 0);
    }
    ASSERT_EQ(d.Go(3), 0);
    d.Delete();
    ASSERT_EQ(d.Go(1), 0);
    ASSERT_EQ(RestructureTable(d, code, SiteFields(), nullptr), 0);
    ASSERT_TRUE(d.IsValid());
    EXPECT_EQ(d.FieldIndex("GONE"), -1);
    EXPECT_EQ(d.RecCount(), 3);
    ASSERT_EQ(d.Go(1), 0);
    EXPECT_EQ(Field4(d, "NAME").Str().substr(0, 2), "A ");
    EXPECT_DOUBLE_EQ(Field4(d, "LAT").Double(), 1.5);
    EXPECT_EQ(Field4memo(d, "OBSTR").Bytes(), std::string("\x00memo A", 7));
    ASSERT_EQ(d.Go(2), 0);
    EXPECT_EQ(Field4memo(d, "OBSTR").Len(), 0);
    ASSERT_EQ(d.Go(3), 0);
    EXPECT_TRUE(d.Deleted());
    int status = 0;
    std::string dump = RunCheck("dbfread", dir / "OLD.DBF", &status);
    ASSERT_EQ(status, 0) << dump;
    EXPECT_NE(dump.find(Hex(std::string("\x00memo C", 7))), std::string::npos);
    // Only the table's own files are left in the folder.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 2);
}

TEST(Restructure, NewTableWithoutMemoNeverMeetsTheOldMemoFile) {
    // Dropping the memo field: the old memo file must go with the old table,
    // and a later change back to a memo field must not find stale blocks.
    testsupport::TempDir dir;
    Code4 code;
    Data4 d;
    ASSERT_EQ(d.Create(code, dir / "T.DBF", SiteFields(), {}), 0);
    ASSERT_EQ(AddSite(d, "A", 1, 1, std::string(200, 'm')), 0);
    ASSERT_EQ(RestructureTable(d, code, {{"NAME", 'C', 64, 0}}, nullptr), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "T.FPT"));
    ASSERT_EQ(RestructureTable(d, code, SiteFields(), nullptr), 0);
    ASSERT_EQ(d.Go(1), 0);
    EXPECT_EQ(Field4memo(d, "OBSTR").Len(), 0);
    EXPECT_EQ(code.ErrorCode(), 0);
}

TEST(Restructure, EmptyTableAndUncreatableStructure) {
    testsupport::TempDir dir;
    Code4 code;
    Data4 d;
    ASSERT_EQ(d.Create(code, dir / "E.DBF", {{"NAME", 'C', 10, 0}}, {}), 0);
    const auto tags = SiteTags();
    ASSERT_EQ(RestructureTable(d, code, SiteFields(), &tags), 0);
    EXPECT_EQ(d.RecCount(), 0);
    EXPECT_TRUE(d.HasIndex());
    EXPECT_EQ(RestructureTable(d, code, {{"BAD", 'C', 0, 0}}, nullptr), 2);
    EXPECT_TRUE(d.IsValid());
    EXPECT_EQ(d.NumFields(), 6);
}

// The new files replace the user's as one save: where they cannot be put
// in place, the user's table is left as it was, open, and no scratch table
// is left behind in the scratch folder or beside the table.
TEST(Restructure, NewFilesReplaceTheOldAsOneAndLeaveNoScratch) {
    testsupport::TempDir dir;
    const auto listing = [](const std::filesystem::path& folder) {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
        return names;
    };
    for (bool blocked : {false, true}) {
        SCOPED_TRACE(blocked);
        Code4 code;
        Data4 d;
        const std::filesystem::path table = dir / (blocked ? "B.DBF" : "A.DBF");
        ASSERT_EQ(d.Create(code, table, {{"NAME", 'C', 20, 0}}, {}), 0);
        ASSERT_EQ(d.AppendStart(), 0);
        Field4(d, "NAME").Assign("Pier");
        ASSERT_EQ(d.Append(), 0);
        d.Close();
        ASSERT_EQ(d.Open(code, table), 0);
        const std::string before = *os::ReadWholeFile(table);
        // A folder where the new table file would be staged: it cannot be written.
        if (blocked) std::filesystem::create_directory(table.string() + ".new");
        EXPECT_EQ(RestructureTable(d, code, SiteFields(), nullptr), blocked ? 4 : 0);
        ASSERT_TRUE(d.IsValid());
        EXPECT_EQ(d.NumFields(), blocked ? 1 : 6);
        ASSERT_EQ(d.Go(1), 0);
        EXPECT_EQ(Field4(d, "NAME").Str().substr(0, 4), "Pier");
        if (blocked) {
            EXPECT_EQ(*os::ReadWholeFile(table), before);
            std::filesystem::remove(table.string() + ".new");
        }
        d.Close();
        EXPECT_TRUE(listing(os::ScratchFolder()).empty());
    }
    EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"A.DBF", "A.FPT", "B.DBF"}));
}

}  // namespace
