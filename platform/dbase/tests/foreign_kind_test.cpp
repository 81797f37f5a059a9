// Table kinds the engine reads but does not write open read only: their
// memos read, and no write changes a byte of them.

#include <gtest/gtest.h>

#include "platform/dbase/tests/testtables.h"
#include "platform/os/atomicfile.h"
#include "testsupport/realdata.h"

using namespace dbasetest;

namespace {

// Opens copies of a Visual FoxPro table and its memo file, walks the records and their memos, then
// tries an append, an edit, a pack, a memo compression and a close. Each attempt must answer
// kErrReadOnlyKind. The bytes are read before the engine opens the table and compared after it
// closes, so a change made by the open itself would show too.
TEST(DbaseForeignKind, VisualFoxProTableOpensReadOnlyWithItsMemos) {
    testsupport::TempDir dir;
    for (const char* f : {"VFPSITES.DBF", "VFPSITES.FPT"})
        std::filesystem::copy_file(testsupport::testdataRoot() / "dbase" / f, dir / f);
    const auto table = dir / "VFPSITES.DBF", memo = dir / "VFPSITES.FPT";
    const auto tableBytes = os::ReadWholeFile(table), memoBytes = os::ReadWholeFile(memo);
    ASSERT_TRUE(tableBytes && memoBytes);

    Code4 code;
    Data4 d;
    ASSERT_EQ(d.Open(code, table), 0);
    EXPECT_TRUE(d.ReadOnlyKind());
    EXPECT_FALSE(d.Writable());
    const std::vector<std::string> memos = {"first memo", "", "note"};
    ASSERT_EQ(d.Top(), 0);
    for (const auto& want : memos) {
        EXPECT_EQ(Field4memo(d, "OBSTR").Bytes(), want) << "record " << d.RecNo();
        EXPECT_EQ(code.ErrorCode(), 0);
        d.Skip();
    }
    // Three memos were expected and three skips made, so a fourth record would fail here.
    EXPECT_TRUE(d.Eof());

    // Every kind of write is refused with the reason, and changes nothing.
    EXPECT_EQ(AddSite(d, "Delta", 1, 1, "x"), dbase::kErrReadOnlyKind);
    // The walk above ended past the last record, so the edits need a real record to land on.
    ASSERT_EQ(d.Go(1), 0);
    Field4memo(d, "OBSTR").Assign("changed");
    Field4(d, "LAT").AssignDouble(1);
    EXPECT_EQ(d.Flush(), dbase::kErrReadOnlyKind);
    EXPECT_EQ(code.ErrorCode(), dbase::kErrReadOnlyKind);
    EXPECT_NE(Code4::ErrorText(dbase::kErrReadOnlyKind).find("Visual FoxPro"), std::string::npos);
    EXPECT_EQ(d.Pack(), dbase::kErrReadOnlyKind);
    EXPECT_EQ(d.MemoCompress(), dbase::kErrReadOnlyKind);
    ASSERT_EQ(d.Close(), dbase::kErrReadOnlyKind) << "the change left pending is not written at close either";
    EXPECT_EQ(os::ReadWholeFile(table), tableBytes);
    EXPECT_EQ(os::ReadWholeFile(memo), memoBytes);
    int status = 0;
    // The independent reader must still accept the table after all the refused writes.
    std::string dump = RunCheck("dbfread", table, &status);
    EXPECT_EQ(status, 0) << dump;
}

}  // namespace
