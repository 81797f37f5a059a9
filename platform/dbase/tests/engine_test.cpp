// The engine's own behaviour: seeks over the index, the index rebuilt when it
// does not match, packing, undo of logged changes, and locks between programs.

#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "platform/dbase/tests/testtables.h"
#include "platform/os/tests/child_process.h"
#include "testsupport/realdata.h"

using namespace dbasetest;

namespace {

// Each test starts with a new table of four records whose record order (Charlie, alpha, Bravo,
// ALPHABET) differs from their name order, so a walk shows which order it follows. Each memo holds
// the same text as the name, which lets later checks tell whose memo they read.
class DbaseEngine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(d.Create(code, path, SiteFields(), SiteTags()), 0);
        for (const char* n : {"Charlie", "alpha", "Bravo", "ALPHABET"}) ASSERT_EQ(AddSite(d, n, 1, 2, n), 0);
        // The selection ends with Close, so tests that reopen the table select the tag again
        // before seeking.
        ASSERT_EQ(d.Select("NAME_TAG"), 0);
    }
    std::string Name() { return Field4(d, "NAME").Str().substr(0, 10); }

    // The order of these members matters: path is built from dir, and d is destroyed before the
    // code it was opened with and before the directory.
    testsupport::TempDir dir;
    std::filesystem::path path = dir / "SITES.DBF";
    Code4 code;
    Data4 d;
};

TEST_F(DbaseEngine, SeekMatchesLeadingCharactersIgnoringCase) {
    EXPECT_EQ(d.Seek("ALPHA"), 0);
    EXPECT_EQ(Name(), "alpha     ");
    EXPECT_EQ(d.SeekNext("ALPHA"), 0);
    EXPECT_EQ(Name(), "ALPHABET  ");
    // Running out of matches leaves the table on the next key in order, here Bravo, not on the
    // last match.
    EXPECT_EQ(d.SeekNext("ALPHA"), dbase::kAfter);
    EXPECT_EQ(Name(), "Bravo     ");
    // BETA falls between ALPHABET and Bravo, so a later key exists; ZULU lies behind Charlie, the
    // last key, so the result is end of file.
    EXPECT_EQ(d.Seek("BETA"), dbase::kAfter);
    EXPECT_EQ(d.Seek("ZULU"), dbase::kEof);
    EXPECT_TRUE(d.Eof());
    // The walk follows the selected tag; record order without it.
    std::string order;
    for (int rc = d.Top(); rc == 0 && !d.Eof(); rc = d.Skip()) order += Name().substr(0, 2);
    EXPECT_EQ(order, "alALBrCh");
    d.Select("");
    order.clear();
    for (int rc = d.Top(); rc == 0 && !d.Eof(); rc = d.Skip()) order += Name().substr(0, 2);
    // The order in which SetUp added the records.
    EXPECT_EQ(order, "ChalBrAL");
}

TEST_F(DbaseEngine, UniqueTagRefusesADuplicateKey) {
    // Differs from Charlie only in case, which the tag ignores. The refused record must not be
    // counted either.
    EXPECT_EQ(AddSite(d, "CHARLIE", 0, 0), dbase::kUnique);
    EXPECT_EQ(d.RecCount(), 4);
    ASSERT_EQ(d.Seek("BRAVO"), 0);
    Field4(d, "NAME").Assign("charlie");
    EXPECT_EQ(d.Flush(), dbase::kUnique);
    // The refused change is dropped from the record buffer too, so the old name is read again.
    EXPECT_EQ(Name(), "Bravo     ");
}

TEST_F(DbaseEngine, IndexIsRebuiltWhenMissingStaleOrForeign) {
    ASSERT_EQ(d.Close(), 0);
    auto index = dbase::IndexPathFor(path);
    ASSERT_TRUE(std::filesystem::exists(index));
    // Stale: another program appended without our index.
    {
        Code4 other;
        // Keeps this opening from using the index, so Delta goes into the table without a key and
        // the index falls behind.
        other.autoOpen = 0;
        Data4 t;
        ASSERT_EQ(t.Open(other, path), 0);
        EXPECT_FALSE(t.HasIndex());
        ASSERT_EQ(AddSite(t, "Delta", 0, 0), 0);
    }
    ASSERT_EQ(d.IndexOpen(), dbase::kErrParameter);  // closed table
    ASSERT_EQ(d.Open(code, path), 0);
    ASSERT_TRUE(d.HasIndex()) << "a stale index of ours is rebuilt on open";
    ASSERT_EQ(d.Select("NAME_TAG"), 0);
    // Delta can be found only if the rebuild read the table's records.
    EXPECT_EQ(d.Seek("DELTA"), 0);
    ASSERT_EQ(d.Close(), 0);
    // Foreign or damaged: not ours, so IndexOpen reports it and IndexCreate rebuilds.
    for (const char* bytes : {"not an index", ""}) {
        // The stream is a temporary, closed at the end of the statement, so the bytes are in the
        // file before Open looks at it. The second pass replaces the good index made by the first
        // with an empty file.
        std::ofstream(index, std::ios::binary) << bytes;
        // A useless index does not stop the table itself from opening.
        ASSERT_EQ(d.Open(code, path), 0);
        EXPECT_FALSE(d.HasIndex());
        EXPECT_EQ(d.IndexOpen(), dbase::kErrIndex);
        ASSERT_EQ(d.IndexCreate(SiteTags()), 0);
        ASSERT_EQ(d.Select("NAME_TAG"), 0);
        EXPECT_EQ(d.Seek("DELTA"), 0);
        ASSERT_EQ(d.Close(), 0);
    }
    std::filesystem::remove(index);
    ASSERT_EQ(d.Open(code, path), 0);
    EXPECT_FALSE(d.HasIndex());
    EXPECT_EQ(d.IndexOpen(), dbase::kErrIndex);
}

TEST_F(DbaseEngine, PackDropsDeletedRecordsAndCompactsMemos) {
    ASSERT_EQ(d.Seek("BRAVO"), 0);
    d.Delete();
    for (int i = 0; i < 5; ++i) {  // each change leaves the old memo blocks behind
        ASSERT_EQ(d.Seek("CHARLIE"), 0);
        Field4memo(d, "OBSTR").Assign(std::string(300, static_cast<char>('a' + i)));
        ASSERT_EQ(d.Flush(), 0);
    }
    auto memo = dbase::MemoPathFor(path, dbase::MemoFile::Kind::Fpt);
    auto before = std::filesystem::file_size(memo);
    ASSERT_EQ(d.Pack(), 0);
    EXPECT_EQ(d.RecCount(), 3);
    EXPECT_LT(std::filesystem::file_size(memo), before);
    // The key is gone from the index as well; the seek stops at Charlie, the next one.
    EXPECT_EQ(d.Seek("BRAVO"), dbase::kAfter);
    ASSERT_EQ(d.Seek("CHARLIE"), 0);
    // The last pass has i = 4, which wrote 'e'.
    EXPECT_EQ(Field4memo(d, "OBSTR").Bytes(), std::string(300, 'e'));
    // This memo was never changed, so it shows that packing also carries untouched memos along
    // with their records.
    ASSERT_EQ(d.Seek("ALPHABET"), 0);
    EXPECT_EQ(Field4memo(d, "OBSTR").Bytes(), "ALPHABET");
}

TEST_F(DbaseEngine, LoggedWritesAndAppendsAreUndoneAndBlockCompaction) {
    ASSERT_EQ(code.LogCreate(dir / "T.LOG"), 0);
    // Logging starts after SetUp, so the four records added there are not in the log.
    d.Log(true);
    ASSERT_EQ(d.Seek("ALPHA"), 0);
    Field4memo(d, "OBSTR").Assign("changed");
    Field4(d, "NAME").Assign("Omega");
    ASSERT_EQ(d.Flush(), 0);
    ASSERT_EQ(AddSite(d, "Echo", 0, 0, "new"), 0);
    // Compacting now would move the blocks the logged before-image points at.
    EXPECT_EQ(d.MemoCompress(), dbase::kErrTransBusy);
    EXPECT_EQ(d.Pack(), dbase::kErrTransBusy);
    ASSERT_TRUE(code.LogBottom());
    EXPECT_EQ(code.LogEntryType(), dbase::kLogAppend);
    // Undo runs from the newest entry back: first the append, then the write before it.
    ASSERT_EQ(code.LogUndo(), 0);
    ASSERT_TRUE(code.LogStepBack());
    EXPECT_EQ(code.LogEntryType(), dbase::kLogWrite);
    // One undo restores both the name and the memo, since a single Flush wrote them.
    ASSERT_EQ(code.LogUndo(), 0);
    EXPECT_EQ(d.RecCount(), 4);
    EXPECT_EQ(d.Seek("OMEGA"), dbase::kEof);
    ASSERT_EQ(d.Seek("ALPHA"), 0);
    EXPECT_EQ(Name(), "alpha     ");
    EXPECT_EQ(Field4memo(d, "OBSTR").Bytes(), "alpha");
    ASSERT_EQ(code.LogClear(), 0);
    // Clearing the log lifts the refusal seen above.
    EXPECT_EQ(d.MemoCompress(), 0);
}

TEST_F(DbaseEngine, ExclusiveOpenKeepsOtherProgramsOut) {
    ASSERT_EQ(d.Close(), 0);
    code.accessMode = kOpenExclusive;
    ASSERT_EQ(d.Open(code, path), 0);
    // A second Code4 in the same process plays the other program, so the lock has to conflict
    // between two openings in one process.
    Code4 other;
    Data4 t;
    EXPECT_EQ(t.Open(other, path), dbase::kErrLock);
    EXPECT_EQ(other.ErrorCode(), dbase::kErrLock);
    ASSERT_EQ(d.Close(), 0);
    EXPECT_EQ(t.Open(other, path), 0);
}

TEST(DbaseTwoPrograms, AddingAtOnceLosesNoRecord) {
    testsupport::TempDir dir;
    auto path = dir / "SHARED.DBF";
    {
        // The scope closes the table before the children start, so they inherit no open handle and
        // each opens its own.
        Code4 code;
        Data4 d;
        ASSERT_EQ(d.Create(code, path, SiteFields(), {}), 0);
    }
    constexpr int kEach = 150;
    auto writer = [&](const char* prefix) {
        // path is captured by reference, which holds because it outlives both children; prefix is
        // copied, as it is a parameter of the outer lambda.
        return [&path, prefix] {
            Code4 code;
            Data4 d;
            if (int rc = d.Open(code, path); rc != 0) throw std::runtime_error("open " + std::to_string(rc));
            for (int i = 0; i < kEach; ++i)
                if (AddSite(d, prefix + std::to_string(i), i, -i, std::string(prefix) + std::to_string(i)) != 0)
                    throw std::runtime_error("append");
        };
    };
    // Both are started before either is waited for, so that their appends can overlap.
    pid_t a = ostest::StartChild(writer("A"));
    pid_t b = ostest::StartChild(writer("B"));
    ASSERT_TRUE(ostest::ChildSucceeded(a));
    ASSERT_TRUE(ostest::ChildSucceeded(b));
    Code4 code;
    Data4 d;
    ASSERT_EQ(d.Open(code, path), 0);
    EXPECT_EQ(d.RecCount(), 2 * kEach);
    std::set<std::string> names;
    for (int rc = d.Top(); rc == 0 && !d.Eof(); rc = d.Skip()) {
        std::string name = Field4(d, "NAME").Str();
        // Cuts the padding; the names, such as A17, contain no space.
        name.erase(name.find(' '));
        EXPECT_EQ(Field4memo(d, "OBSTR").Bytes(), name) << "memo of " << name;
        names.insert(name);
    }
    // The count alone would miss a record overwritten by another; 300 different names show that
    // each one survived.
    EXPECT_EQ(names.size(), 2u * kEach);
}

}  // namespace
