// Tables held in memory: the same engine as on files, byte for byte, with no
// locks and no one to share with; a table on file is left as it was.

#include <functional>

#include <gtest/gtest.h>

#include "platform/dbase/tests/testtables.h"
#include "platform/os/atomicfile.h"
#include "testsupport/realdata.h"

using namespace dbasetest;

namespace {

// Appends, edits (a memo included), deletes, packs and compresses.
void Work(Data4& d) {
    for (const char* n : {"Charlie", "alpha", "Bravo", "ALPHABET"}) ASSERT_EQ(AddSite(d, n, 1, 2, n), 0);
    ASSERT_EQ(d.Select("NAME_TAG"), 0);
    ASSERT_EQ(d.Seek("BRAVO"), 0);
    Field4memo(d, "OBSTR").Assign(std::string(300, 'm'));
    Field4(d, "LAT").AssignDouble(-33.5);
    ASSERT_EQ(d.Flush(), 0);
    ASSERT_EQ(d.Seek("ALPHA"), 0);
    d.Delete();
    ASSERT_EQ(d.Flush(), 0);
    ASSERT_EQ(d.Pack(), 0);
    ASSERT_EQ(AddSite(d, "Delta", 3, 4, "after the pack"), 0);
    ASSERT_EQ(d.MemoCompress(), 0);
}

TEST(DbaseInMemory, HoldsTheBytesTheSameWorkWritesToFiles) {
    testsupport::TempDir dir;
    const auto path = dir / "SITES.DBF";
    Code4 code;
    {
        Data4 d;
        ASSERT_EQ(d.Create(code, path, SiteFields(), SiteTags()), 0);
        Work(d);
        ASSERT_EQ(d.Close(), 0);
    }
    dbase::MemoryTable memory;
    {
        Data4 d;
        ASSERT_EQ(d.Create(code, memory, SiteFields(), SiteTags()), 0);
        EXPECT_TRUE(d.InMemory());
        EXPECT_TRUE(d.FileName().empty());
        Work(d);
        ASSERT_EQ(d.Close(), 0);
    }
    const dbase::MemoryTable files = FilesOf(path);
    EXPECT_EQ(Hex(Undated(memory.table)), Hex(Undated(files.table)));
    EXPECT_EQ(Hex(memory.memo), Hex(files.memo));
    EXPECT_EQ(Hex(memory.index), Hex(files.index));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3)
        << "the table in memory left no file anywhere near";

    // What stays in memory opens again, with its index, and reads as written.
    Data4 again;
    ASSERT_EQ(again.Open(code, memory), 0);
    EXPECT_TRUE(again.HasIndex());
    EXPECT_EQ(again.RecCount(), 4);
    ASSERT_EQ(again.Select("NAME_TAG"), 0);
    ASSERT_EQ(again.Seek("BRAVO"), 0);
    EXPECT_EQ(Field4memo(again, "OBSTR").Bytes(), std::string(300, 'm'));
    EXPECT_EQ(Field4(again, "LAT").Double(), -33.5);
    ASSERT_EQ(again.Seek("DELTA"), 0);
    EXPECT_EQ(Field4memo(again, "OBSTR").Bytes(), "after the pack");
    EXPECT_EQ(again.Seek("ALPHA"), 0) << "ALPHABET; alpha was packed away";
    EXPECT_EQ(Field4(again, "NAME").Str().substr(0, 8), "ALPHABET");
    ASSERT_EQ(again.CloseAndRemove(), 0);
    EXPECT_TRUE(memory.table.empty() && memory.memo.empty() && memory.index.empty());
}

TEST(DbaseInMemory, OpensAFilesBytesAndRebuildsAStaleIndex) {
    testsupport::TempDir dir;
    const auto path = dir / "SITES.DBF";
    Code4 code;
    std::string oldIndex;
    {
        Data4 d;
        ASSERT_EQ(d.Create(code, path, SiteFields(), SiteTags()), 0);
        ASSERT_EQ(AddSite(d, "Alpha", 1, 2, "a"), 0);
        ASSERT_EQ(d.Close(), 0);
        oldIndex = FilesOf(path).index;
        ASSERT_EQ(d.Open(code, path), 0);
        ASSERT_EQ(AddSite(d, "Bravo", 3, 4, "b"), 0);
        ASSERT_EQ(d.Close(), 0);
    }
    dbase::MemoryTable memory = FilesOf(path);
    const dbase::MemoryTable stored = memory;
    memory.index = oldIndex;  // written before Bravo was added
    Data4 d;
    ASSERT_EQ(d.Open(code, memory), 0);
    EXPECT_EQ(memory.index, stored.index) << "the stale index was rebuilt from its own tags";
    ASSERT_EQ(d.Select("NAME_TAG"), 0);
    ASSERT_EQ(d.Seek("BRAVO"), 0);
    EXPECT_EQ(Field4memo(d, "OBSTR").Bytes(), "b");
    ASSERT_EQ(d.Close(), 0);
    EXPECT_EQ(memory.table, stored.table);
    EXPECT_EQ(memory.memo, stored.memo);
    EXPECT_EQ(FilesOf(path).index, stored.index) << "the file's index is the file's own";
}

TEST(DbaseInMemory, TakesNoLocksAndSharesWithNoOne) {
    testsupport::TempDir dir;
    const auto path = dir / "SITES.DBF";
    Code4 fileCode;
    Data4 file;
    ASSERT_EQ(file.Create(fileCode, path, SiteFields(), SiteTags()), 0);
    ASSERT_EQ(AddSite(file, "Alpha", 1, 2, "a"), 0);
    ASSERT_EQ(file.Close(), 0);
    fileCode.accessMode = kOpenExclusive;
    ASSERT_EQ(file.Open(fileCode, path), 0);  // held exclusively as another program would

    // A copy in memory opens, packs and compresses beside it: a table in
    // memory is its own, whatever the access mode asks.
    Code4 code;
    code.accessMode = kOpenDenyNone;
    dbase::MemoryTable memory = FilesOf(path);
    dbase::MemoryTable other = memory;
    Data4 a, b;
    ASSERT_EQ(a.Open(code, memory), 0);
    ASSERT_EQ(b.Open(code, other), 0);
    EXPECT_EQ(a.LockAll(), 0);
    EXPECT_EQ(b.LockAll(), 0);
    ASSERT_EQ(AddSite(a, "Bravo", 3, 4, "b"), 0);
    EXPECT_EQ(a.Pack(), 0);
    EXPECT_EQ(a.MemoCompress(), 0);
    EXPECT_EQ(a.RecCount(), 2);
    EXPECT_EQ(b.RecCount(), 1) << "the other copy saw nothing of it";
    EXPECT_EQ(AddSite(b, "Bravo", 5, 6), 0) << "checked against its own records only";
    // The exclusive open on file keeps others out as before.
    Code4 third;
    Data4 c;
    EXPECT_EQ(c.Open(third, path), dbase::kErrLock);
}

TEST(DbaseInMemory, DamagedOrForeignBytesAreRefusedOrReadOnly) {
    Code4 code;
    dbase::MemoryTable made;
    {
        Data4 d;
        ASSERT_EQ(d.Create(code, made, SiteFields(), SiteTags()), 0);
        ASSERT_EQ(AddSite(d, "Alpha", 1, 2, "a"), 0);
        ASSERT_EQ(d.Close(), 0);
    }
    // Cut anywhere in the header, the table does not open and reads nothing
    // beyond its bytes (the sanitizers watch).
    for (size_t cut : {size_t{0}, size_t{5}, size_t{31}, size_t{40}, made.table.size() / 2}) {
        SCOPED_TRACE(cut);
        dbase::MemoryTable m = made;
        m.table.resize(cut);
        Data4 d;
        EXPECT_EQ(d.Open(code, m), dbase::kErrData);
        EXPECT_FALSE(d.IsValid());
    }
    // A kind the engine does not write opens read only and keeps its bytes.
    dbase::MemoryTable foreign = made;
    foreign.table[0] = static_cast<char>(dbase::kVersionVisualFoxPro);
    const dbase::MemoryTable before = foreign;
    Data4 d;
    ASSERT_EQ(d.Open(code, foreign), 0);
    EXPECT_TRUE(d.ReadOnlyKind());
    EXPECT_FALSE(d.Writable());
    EXPECT_EQ(AddSite(d, "Bravo", 3, 4, "b"), dbase::kErrReadOnlyKind);
    EXPECT_EQ(d.Pack(), dbase::kErrReadOnlyKind);
    d.Close();
    EXPECT_EQ(foreign.table, before.table);
    EXPECT_EQ(foreign.memo, before.memo);
}

}  // namespace
