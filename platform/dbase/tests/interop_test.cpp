// Tables written by the engine read back with python3-dbfread and
// python3-dbf, and tables those tools or other programs wrote open in the
// engine.

#include <gtest/gtest.h>

#include "platform/dbase/tests/testtables.h"
#include "testsupport/realdata.h"

using namespace dbasetest;

namespace {

// Checks the engine against two Python readers in both directions. WriteSample makes a small table
// whose dumps by each reader are compared as whole strings; a table written by python3-dbf is
// opened, extended and dumped again; and real tables are walked record by record beside a dbfread
// dump. Memos are compared as hex, so any byte value survives the text output. In this constant
// the length 7 keeps the leading zero byte, and the literal is split because \xFF would otherwise
// take ABC as further hex digits.
const std::string kBinaryMemo = std::string("\x00\x01\x1A\xFF" "ABC", 7);

void WriteSample(const std::filesystem::path& path) {
    Code4 code;
    Data4 d;
    ASSERT_EQ(d.Create(code, path, SiteFields(), SiteTags()), 0);
    ASSERT_EQ(AddSite(d, "ALPHA", 45.5, -73.25, kBinaryMemo, true), 0);
    ASSERT_EQ(AddSite(d, "Beta", -33.875, 151.125), 0);
    ASSERT_EQ(AddSite(d, "Gamma", 1.0, 2.0, "note"), 0);
    // Record numbers follow the order of appending, so 2 is Beta. Deleting it marks the record
    // without removing it, which lets the readers show how they report deleted records.
    ASSERT_EQ(d.Go(2), 0);
    d.Delete();
    ASSERT_EQ(d.Flush(), 0);
    ASSERT_EQ(d.Close(), 0);
}

TEST(DbaseInterop, EngineTablesReadBackInBothPythonReaders) {
    testsupport::TempDir dir;
    auto path = dir / "SITES.DBF";
    WriteSample(path);
    const std::string fields = "NAME:C:64:0 LAT:N:15:10 LON:N:15:10 HGT:N:15:7 OBSTR:M:10:0 SELECTED:L:1:0\n";
    int status = 0;
    std::string viaDbfread = RunCheck("dbfread", path, &status);
    ASSERT_EQ(status, 0) << viaDbfread;
    // This dump lists the live records first and the deleted one, marked with an asterisk, last.
    // The empty memo of Beta prints as a question mark.
    EXPECT_EQ(viaDbfread, fields + "- " + Hex("ALPHA") + " 45.5000000 -73.2500000 10.5000000 " + Hex(kBinaryMemo) +
                              " T\n- " + Hex("Gamma") + " 1.0000000 2.0000000 10.5000000 " + Hex("note") +
                              " F\n* " + Hex("Beta") + " -33.8750000 151.1250000 10.5000000 ? F\n");
    std::string viaDbf = RunCheck("dbf", path, &status);
    ASSERT_EQ(status, 0) << viaDbf;
    // Here the records keep their order in the table, so Beta stays second, and its empty memo
    // prints as nothing, leaving two blanks in a row.
    EXPECT_EQ(viaDbf, fields + "- " + Hex("ALPHA") + " 45.5000000 -73.2500000 10.5000000 " + Hex(kBinaryMemo) +
                          " T\n* " + Hex("Beta") + " -33.8750000 151.1250000 10.5000000  F\n- " + Hex("Gamma") +
                          " 1.0000000 2.0000000 10.5000000 " + Hex("note") + " F\n");
}

TEST(DbaseInterop, TableWrittenByPythonDbfOpensInTheEngine) {
    testsupport::TempDir dir;
    auto path = dir / "foreign.dbf";
    int status = 0;
    std::string out = RunCheck("write", path, &status);
    ASSERT_EQ(status, 0) << out;
    Code4 code;
    Data4 d;
    ASSERT_EQ(d.Open(code, path), 0);
    EXPECT_EQ(d.RecCount(), 3);
    EXPECT_FALSE(d.HasIndex());
    ASSERT_EQ(d.Top(), 0);
    // Str() keeps the blanks that pad the field, so the sixth character is a blank.
    EXPECT_EQ(Field4(d, "NAME").Str().substr(0, 6), "ALPHA ");
    EXPECT_DOUBLE_EQ(Field4(d, "LAT").Double(), 45.5);
    EXPECT_DOUBLE_EQ(Field4(d, "LON").Double(), -73.25);
    EXPECT_TRUE(Field4(d, "SELECTED").True());
    // The literal is split after \x03 so that ABC is not read as part of the escape. Four numbers
    // follow, each right-aligned in five columns.
    EXPECT_EQ(Field4memo(d, "OBSTR").Bytes(), std::string("\x01\x03" "ABC\x02   45   10  120    0"));
    ASSERT_EQ(d.Skip(), 0);
    EXPECT_EQ(Field4memo(d, "OBSTR").Len(), 0);
    EXPECT_FALSE(d.Deleted());
    ASSERT_EQ(d.Skip(), 0);
    EXPECT_TRUE(d.Deleted());
    EXPECT_EQ(Field4memo(d, "OBSTR").Bytes(), "note");
    // The engine can add to it, and python-dbf still reads it.
    ASSERT_EQ(AddSite(d, "Delta", 3.0, 4.0, "xyz"), 0);
    ASSERT_EQ(d.Close(), 0);
    std::string dump = RunCheck("dbf", path, &status);
    ASSERT_EQ(status, 0) << dump;
    EXPECT_NE(dump.find(Hex("Delta") + " 3.0000000 4.0000000 10.5000000 " + Hex("xyz") + " F"), std::string::npos)
        << dump;
}

// What one real file must show: records is checked against both RecCount() and the number of
// records walked, memoFields against the fields of type M.
struct RealTable {
    const char* file;
    int32_t records;
    int memoFields;
};

class DbaseRealTables : public ::testing::TestWithParam<RealTable> {};

TEST_P(DbaseRealTables, OpenWithTheirFieldsRecordsAndMemos) {
    const RealTable& t = GetParam();
    ORBELLE_REAL_DATA(path, std::string("dbf/") + t.file);
    // Open a copy: the engine may add an index beside the table.
    testsupport::TempDir dir;
    // The memo file may have either extension, so whichever exists is copied along with the table.
    for (const char* ext : {".dbf", ".fpt", ".dbt"}) {
        auto src = path;
        src.replace_extension(ext);
        if (std::filesystem::exists(src)) std::filesystem::copy_file(src, dir / src.filename().string());
    }
    Code4 code;
    Data4 d;
    ASSERT_EQ(d.Open(code, dir / t.file), 0);
    EXPECT_EQ(d.RecCount(), t.records);
    // Fields and every record's memos as python3-dbfread sees them.
    int status = 0;
    std::string dump = RunCheck("dbfread", dir / t.file, &status);
    ASSERT_EQ(status, 0) << dump;
    std::string fields;
    int memoFields = 0;
    for (int i = 1; i <= d.NumFields(); ++i) {
        Field4 f(d, i);
        // Builds the same text as the first line of the dump, for example NAME:C:64:0 LAT:N:15:10.
        fields += (i > 1 ? " " : "") + f.Name() + ":" + f.Type() + ":" + std::to_string(f.Len()) + ":" +
                  std::to_string(f.Decimals());
        memoFields += f.Type() == 'M';
    }
    EXPECT_EQ(fields, dump.substr(0, dump.find('\n')));
    EXPECT_EQ(memoFields, t.memoFields);
    int32_t seen = 0;
    int memosRead = 0;
    // An error from Skip also ends the loop; the count in seen then falls short and shows it.
    for (int rc = d.Top(); rc == 0 && !d.Eof(); rc = d.Skip()) {
        ++seen;
        for (int i = 1; i <= d.NumFields(); ++i) {
            Field4 f(d, i);
            if (f.Type() != 'M') continue;
            Field4memo m(f);
            std::string bytes = m.Bytes();
            ASSERT_EQ(code.ErrorCode(), 0) << "record " << d.RecNo();
            while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();  // the dump trims them
            if (bytes.empty()) continue;
            ++memosRead;
            // The whole dump is searched because dbfread's dump can list records in another order
            // than the walk does.
            EXPECT_NE(dump.find(Hex(bytes)), std::string::npos) << "record " << d.RecNo();
        }
    }
    EXPECT_EQ(seen, t.records);
    // Without this, a table whose memos all read as empty would pass with nothing compared.
    EXPECT_GT(memosRead, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, DbaseRealTables,
                         ::testing::Values(RealTable{"dbase_f5.dbf", 975, 1}, RealTable{"dbase_83.dbf", 67, 1},
                                           RealTable{"Foxpro2.dbf", 3, 2}, RealTable{"pr90.dbf", 5, 1}),
    [](const auto& info) {
        // Test names may not contain a dot, so dbase_f5.dbf becomes dbase_f5.
        std::string n = info.param.file;
        return n.substr(0, n.find('.'));
    });

}  // namespace
