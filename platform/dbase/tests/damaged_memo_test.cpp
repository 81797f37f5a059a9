// Memo files that other programs left damaged: a memo never reads another
// record's entry, and a memo written never becomes another record's.

#include <fstream>

#include <gtest/gtest.h>

#include "classlib/base/bytefield.h"
#include "platform/dbase/tests/testtables.h"
#include "testsupport/realdata.h"

using namespace dbasetest;

namespace {

// A dBASE III table (version 0x83) with one memo field NOTE `width` wide, one
// record per block number, beside a .DBT holding `blocks` after its 512-byte
// header.
std::filesystem::path WriteDbase3(const std::filesystem::path& dir, const std::vector<uint32_t>& records,
                                  const std::string& blocks, int width = 10) {
    std::string head(32, '\0');
    head[0] = '\x83';
    bytefield::PutLE<uint32_t>(head.data() + 4, static_cast<uint32_t>(records.size()));
    bytefield::PutLE<uint16_t>(head.data() + 8, 32 + 32 + 1);
    bytefield::PutLE<uint16_t>(head.data() + 10, static_cast<uint16_t>(1 + width));
    std::string field(32, '\0');
    field.replace(0, 4, "NOTE");
    field[11] = 'M';
    field[16] = static_cast<char>(width);
    std::string table = head + field + "\r";
    for (uint32_t block : records) {
        std::string ref = block ? std::to_string(block) : "";
        table += " " + std::string(static_cast<size_t>(width) - ref.size(), ' ') + ref;
    }
    table += '\x1A';
    const auto path = dir / "OLD.DBF";
    std::ofstream(path, std::ios::binary) << table;
    std::string memoHead(512, '\0');
    bytefield::PutLE<uint32_t>(memoHead.data(), static_cast<uint32_t>(1 + (blocks.size() + 511) / 512));
    memoHead[16] = 3;
    std::ofstream(dir / "OLD.DBT", std::ios::binary) << memoHead << blocks;
    return path;
}

std::string Block(const std::string& text) { return text + std::string(512 - text.size(), '\0'); }

// The memo of record `recno`, or the read error.
std::string MemoOf(Data4& d, int32_t recno, const char* field) {
    if (d.Go(recno) != 0) return "no record";
    Field4memo memo(d, field);
    const int64_t length = memo.Len();
    return length < 0 ? "error " + std::to_string(length) : memo.Bytes();
}

}  // namespace

// Without its end mark, a dBASE III memo read on into the next record's.
TEST(DamagedMemos, Dbase3MemoWithoutEndMarkIsDamaged) {
    testsupport::TempDir dir;
    const auto path = WriteDbase3(dir.path(), {1, 2, 3}, std::string(512, 'a') + Block("second\x1A\x1A") + "third");
    Code4 code;
    Data4 d;
    ASSERT_EQ(d.Open(code, path), 0);
    EXPECT_EQ(MemoOf(d, 1, "NOTE"), "error -1120");
    EXPECT_EQ(MemoOf(d, 2, "NOTE"), "second");
    EXPECT_EQ(MemoOf(d, 3, "NOTE"), "error -1120");
    // Compression empties what is damaged, as for any damaged memo.
    ASSERT_EQ(d.MemoCompress(), 0);
    EXPECT_EQ(MemoOf(d, 1, "NOTE"), "");
    EXPECT_EQ(MemoOf(d, 2, "NOTE"), "second");
    EXPECT_EQ(MemoOf(d, 3, "NOTE"), "");
}

// Records sharing one memo get a block each in the compressed file; a block
// number wider than the field made its record longer and shifted every later
// record, so that they read other records' memos.
TEST(DamagedMemos, CompressionRefusesBlockNumbersWiderThanTheField) {
    testsupport::TempDir dir;
    const auto path = WriteDbase3(dir.path(), std::vector<uint32_t>(12, 1), Block("same\x1A\x1A"), 1);
    Code4 code;
    Data4 d;
    ASSERT_EQ(d.Open(code, path), 0);
    EXPECT_EQ(d.MemoCompress(), dbase::kErrMemoBlock);
    EXPECT_EQ(d.RecCount(), 12);
    for (int32_t r = 1; r <= 12; ++r) EXPECT_EQ(MemoOf(d, r, "NOTE"), "same") << r;
}

// A FoxPro entry whose length runs into the next entry showed that entry's
// bytes as part of its own memo.
TEST(DamagedMemos, FoxProMemoLongerThanItsBlocksIsDamaged) {
    testsupport::TempDir dir;
    const auto path = dir / "SITES.DBF";
    Code4 code;
    Data4 d;
    ASSERT_EQ(d.Create(code, path, SiteFields(), {}), 0);
    ASSERT_EQ(AddSite(d, "First", 1, 2, "first"), 0);
    ASSERT_EQ(AddSite(d, "Second", 1, 2, "second"), 0);
    ASSERT_EQ(d.Go(1), 0);
    const auto& f = d.FieldDescAt(d.FieldIndex("OBSTR"));
    const int64_t first = std::stoll(d.RecordBuffer().substr(static_cast<size_t>(f.offset), 10));
    {
        std::fstream memo(dbase::MemoPathFor(path, dbase::MemoFile::Kind::Fpt),
                          std::ios::in | std::ios::out | std::ios::binary);
        memo.seekp(first * d.MemoBlockSize() + 7);
        memo.put(static_cast<char>(d.MemoBlockSize() + 20));
    }
    EXPECT_EQ(MemoOf(d, 1, "OBSTR"), "error -1120");
    EXPECT_EQ(MemoOf(d, 2, "OBSTR"), "second");
}

// A record whose memo points past the end of the memo file reads as damaged,
// and stays so when another record's memo is written after it.
TEST(DamagedMemos, DanglingReferenceNeverShowsAnAppendedMemo) {
    struct Case {
        const char* kind;
        bool dbase3;
    };
    for (const Case& c : {Case{"FoxPro", false}, Case{"dBASE III", true}}) {
        SCOPED_TRACE(c.kind);
        testsupport::TempDir dir;
        std::filesystem::path path;
        const char* field = c.dbase3 ? "NOTE" : "OBSTR";
        Code4 code;
        Data4 d;
        if (c.dbase3) {
            // The memo file ends after block 1; record 1 points at block 2.
            path = WriteDbase3(dir.path(), {2, 1}, Block("first\x1A\x1A"));
            ASSERT_EQ(d.Open(code, path), 0);
        } else {
            path = dir / "SITES.DBF";
            ASSERT_EQ(d.Create(code, path, SiteFields(), {}), 0);
            ASSERT_EQ(AddSite(d, "Dangling", 1, 2, "own memo"), 0);
            ASSERT_EQ(AddSite(d, "Other", 1, 2, "first"), 0);
            // Record 1 is pointed at the block the next memo would take.
            const auto memoSize = std::filesystem::file_size(dbase::MemoPathFor(path, dbase::MemoFile::Kind::Fpt));
            ASSERT_EQ(d.Go(1), 0);
            const std::string ref = std::to_string(memoSize / d.MemoBlockSize());
            const auto& f = d.FieldDescAt(d.FieldIndex("OBSTR"));
            d.RecordBuffer().replace(static_cast<size_t>(f.offset), 10, std::string(10 - ref.size(), ' ') + ref);
            d.MarkChanged();
            ASSERT_EQ(d.Flush(), 0);
        }
        const std::string before = MemoOf(d, 1, field);
        EXPECT_EQ(before.rfind("error", 0), 0u) << before;
        ASSERT_EQ(d.Go(2), 0);
        Field4memo(d, field).Assign("written to record 2");
        ASSERT_EQ(d.Flush(), 0);
        EXPECT_EQ(MemoOf(d, 2, field), "written to record 2");
        EXPECT_EQ(MemoOf(d, 1, field), before);
        // Opened afresh, the records still read the same.
        ASSERT_EQ(d.Close(), 0);
        ASSERT_EQ(d.Open(code, path), 0);
        EXPECT_EQ(MemoOf(d, 2, field), "written to record 2");
        EXPECT_EQ(MemoOf(d, 1, field), before);
    }
}
