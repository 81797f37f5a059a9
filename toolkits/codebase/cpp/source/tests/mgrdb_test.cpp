// Nested transactions: what a rollback restores, records and memos alike.

#include <gtest/gtest.h>

#include "indep/except/vxbase.h"
#include "platform/dbase/tests/testtables.h"
#include "testsupport/realdata.h"
#include "toolkits/codebase/cpp/source/mgrdb.h"

using namespace dbasetest;

namespace {

// Gives each test a two-record table and an open log; ONE and TWO as added here are the state an
// outer rollback has to return to.
class Transactions : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(d.Create(code, dir / "T.DBF", SiteFields(), SiteTags()), 0);
        ASSERT_EQ(AddSite(d, "ONE", 1, 1, "memo one"), 0);
        ASSERT_EQ(AddSite(d, "TWO", 2, 2, "memo two"), 0);
        // Change finds its record by name, so the name tag has to be selected; Snapshot selects it
        // again for the same reason.
        ASSERT_EQ(d.Select("NAME_TAG"), 0);
        ASSERT_EQ(code.LogCreate(dir / "T.LOG"), 0);
    }
    // Every record as "name:lat:memo;" in record order, deleted ones marked.
    std::string Snapshot() {
        std::string out;
        // Without a tag Skip walks in record order, so snapshots compare record by record.
        d.Select("");
        for (int rc = d.Top(); rc == 0 && !d.Eof(); rc = d.Skip()) {
            std::string name = Field4(d, "NAME").Str();
            // Cuts the name at its first blank, which drops the padding; the deletion mark goes in
            // front, so a deleted ONE reads "*ONE:10:outer;".
            out += (d.Deleted() ? "*" : "") + name.substr(0, name.find(' ')) + ":" +
                   std::to_string(static_cast<int>(Field4(d, "LAT").Double())) + ":" + Field4memo(d, "OBSTR").Bytes() +
                   ";";
        }
        d.Select("NAME_TAG");
        return out;
    }
    // A failed ASSERT here ends only this helper; the calling test goes on.
    void Change(const char* name, double lat, const char* memo) {
        ASSERT_EQ(d.Seek(name), 0);
        Field4(d, "LAT").AssignDouble(lat);
        Field4memo(d, "OBSTR").Assign(memo);
        ASSERT_EQ(d.Flush(), 0);
    }

    testsupport::TempDir dir;
    Mgrdb code;
    Data4 d;
};

TEST_F(Transactions, OuterRollbackUndoesACommittedInnerLevel) {
    const std::string before = Snapshot();
    ASSERT_EQ(code.Begin(), 0);
    Change("ONE", 10, "outer");
    ASSERT_EQ(code.Begin(), 0);
    EXPECT_EQ(code.GetDepth(), 2);
    // 500 bytes replace the 8 of "memo two", so the rollback must bring back the memo's length as
    // well as its text.
    Change("TWO", 20, std::string(500, 'x').c_str());
    ASSERT_EQ(AddSite(d, "THREE", 3, 3, "new"), 0);
    ASSERT_EQ(d.Seek("ONE"), 0);
    d.Delete();
    ASSERT_EQ(d.Flush(), 0);
    ASSERT_EQ(code.Commit(), 0);
    EXPECT_NE(Snapshot(), before);
    ASSERT_EQ(code.Rollback(), 0);
    EXPECT_EQ(code.GetDepth(), 0);
    EXPECT_EQ(Snapshot(), before);
    // The key must leave the index too: with THREE gone the seek stops at the next higher key,
    // TWO.
    EXPECT_EQ(d.Seek("THREE"), dbase::kAfter);
    EXPECT_FALSE(d.Logging());
}

TEST_F(Transactions, InnerRollbackIsNotUndoneTwice) {
    ASSERT_EQ(code.Begin(), 0);
    Change("ONE", 10, "outer");
    const std::string afterOuter = Snapshot();
    ASSERT_EQ(code.Begin(), 0);
    Change("ONE", 11, "inner");
    ASSERT_EQ(AddSite(d, "THREE", 3, 3), 0);
    ASSERT_EQ(code.Rollback(), 0);
    EXPECT_EQ(Snapshot(), afterOuter);
    // An append after the inner rollback takes the freed record number; the
    // outer rollback must not remove it twice.
    ASSERT_EQ(AddSite(d, "FOUR", 4, 4, "four"), 0);
    ASSERT_EQ(code.Rollback(), 0);
    // LAT of ONE went from 1 to 10 to 11, back to 10 by the inner rollback and to 1 by the outer.
    EXPECT_EQ(Snapshot(), "ONE:1:memo one;TWO:2:memo two;");
}

TEST_F(Transactions, CommitKeepsChangesAndFreesTheMemoFileForCompaction) {
    ASSERT_EQ(code.Begin(), 0);
    Change("TWO", 22, "kept");
    EXPECT_EQ(d.MemoCompress(), dbase::kErrTransBusy);
    ASSERT_EQ(code.Commit(), 0);
    EXPECT_EQ(d.MemoCompress(), 0);
    EXPECT_EQ(Snapshot(), "ONE:1:memo one;TWO:22:kept;");
}

TEST_F(Transactions, SuspendedLogKeepsChangesOutOfTheRollback) {
    ASSERT_EQ(code.Begin(), 0);
    // Changes made until ResumeLog never reach the log, so the rollback has no old value to put
    // back and ONE stays at 5.
    code.SuspendLog();
    EXPECT_FALSE(d.Logging());
    Change("ONE", 5, "unlogged");
    code.ResumeLog();
    ASSERT_EQ(code.Rollback(), 0);
    EXPECT_EQ(Snapshot(), "ONE:5:unlogged;TWO:2:memo two;");
}

TEST(TransactionErrors, BeginWithoutLogAndProtocolBreaches) {
    Mgrdb code;
    EXPECT_EQ(code.Begin(), dbase::kErrTransState);
    EXPECT_EQ(code.ErrorDetail(), kDetailNoLog);
    EXPECT_EQ(code.Commit(), dbase::kErrTransFile);
    EXPECT_EQ(code.ErrorDetail(), kDetailLogNotOpen);
    testsupport::TempDir dir;
    ASSERT_EQ(code.LogCreate(dir / "X.LOG"), 0);
    // With no transaction open these two throw rather than return a code.
    EXPECT_THROW(code.Rollback(), VXAssert);
    EXPECT_THROW(code.SuspendLog(), VXAssert);
    // Begin gives the same code as with no log at all; only the detail tells the two cases apart.
    code.logInUse = true;
    EXPECT_EQ(code.Begin(), dbase::kErrTransState);
    EXPECT_EQ(code.ErrorDetail(), kDetailLogInUse);
}

}  // namespace
