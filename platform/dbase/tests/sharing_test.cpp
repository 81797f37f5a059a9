// Two programs on one table: each step of the other program runs in a
// forked process, and this one goes on when that process has ended.

#include <gtest/gtest.h>

#include "platform/dbase/tests/testtables.h"
#include "platform/os/atomicfile.h"
#include "platform/os/tests/child_process.h"
#include "testsupport/realdata.h"

using namespace dbasetest;

namespace {

class DbaseSharedTable : public ::testing::Test {
protected:
    void SetUp() override {
        {
            Code4 code;
            Data4 t;
            ASSERT_EQ(t.Create(code, path, SiteFields(), SiteTags()), 0);
            for (const char* n : {"Alpha", "Bravo", "Charlie"}) ASSERT_EQ(AddSite(t, n, 1, 2, n), 0);
        }
        ASSERT_EQ(d.Open(code, path), 0);
        ASSERT_TRUE(d.HasIndex());
        ASSERT_EQ(d.Select("NAME_TAG"), 0);
    }

    // Runs `body` against the table in another process; true when it
    // returned true there.
    bool OtherProgram(const std::function<bool(Data4&)>& body) {
        const std::filesystem::path table = path;
        pid_t pid = ostest::StartChild([&body, table] {
            Code4 code;
            Data4 t;
            if (int rc = t.Open(code, table); rc != 0) throw std::runtime_error("open " + std::to_string(rc));
            if (t.Select("NAME_TAG") != 0) throw std::runtime_error("no index");
            if (!body(t)) throw std::runtime_error("step failed");
        });
        return ostest::ChildSucceeded(pid);
    }

    static std::string Name(Data4& t) {
        std::string n = Field4(t, "NAME").Str();
        return n.substr(0, n.find(' '));
    }

    // The table as a third program opening it afresh sees it.
    std::vector<std::string> NamesOnDisk() {
        Code4 fresh;
        Data4 t;
        std::vector<std::string> names;
        EXPECT_EQ(t.Open(fresh, path), 0);
        for (int rc = t.Top(); rc == 0 && !t.Eof(); rc = t.Skip())
            names.push_back(Name(t) + (t.Deleted() ? "*" : "") + "@" + std::to_string(Field4(t, "LAT").Double()));
        return names;
    }

    testsupport::TempDir dir;
    std::filesystem::path path = dir / "SHARED.DBF";
    Code4 code;
    Data4 d;
};

TEST_F(DbaseSharedTable, UniqueKeysAreCheckedAgainstTheOtherProgramsRecords) {
    // An append and a rename by the other program, after this one read its index.
    ASSERT_TRUE(OtherProgram([](Data4& t) {
        if (AddSite(t, "Delta", 3, 3) != 0 || t.Seek("BRAVO") != 0) return false;
        Field4(t, "NAME").Assign("Echo");
        return t.Flush() == 0;
    }));
    EXPECT_EQ(AddSite(d, "DELTA", 4, 4), dbase::kUnique);
    EXPECT_EQ(AddSite(d, "echo", 4, 4), dbase::kUnique);
    ASSERT_EQ(d.Seek("CHARLIE"), 0);
    Field4(d, "NAME").Assign("Delta");
    EXPECT_EQ(d.Flush(), dbase::kUnique);
    // The name the other program gave up is free again.
    EXPECT_EQ(AddSite(d, "Bravo", 5, 5), 0);
    // And this program's index now finds the other's append.
    EXPECT_EQ(d.Seek("DELTA"), 0);
    ASSERT_EQ(d.Close(), 0);
    EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"Alpha@1.000000", "Echo@1.000000", "Charlie@1.000000",
                                                      "Delta@3.000000", "Bravo@5.000000"}));
}

TEST_F(DbaseSharedTable, PackAndMemoCompressWaitUntilNoOtherProgramHasTheTable) {
    for (bool pack : {true, false}) {
        SCOPED_TRACE(pack ? "Pack" : "MemoCompress");
        auto rewrite = [pack](Data4& t) {
            const int rc = pack ? t.Pack() : t.MemoCompress();
            return rc == dbase::kErrLock && t.Context().ErrorCode() == dbase::kErrLock;
        };
        ASSERT_TRUE(OtherProgram(rewrite)) << "refused while this program has the table open";
        // So this program's changes land in the file everyone reads.
        ASSERT_EQ(d.Seek("ALPHA"), 0);
        Field4(d, "LAT").AssignDouble(pack ? 10 : 20);
        ASSERT_EQ(d.Flush(), 0);
        ASSERT_EQ(AddSite(d, pack ? "Papa" : "Mike", 7, 7, "memo"), 0);
    }
    ASSERT_EQ(d.Close(), 0);
    ASSERT_TRUE(OtherProgram([](Data4& t) { return t.Pack() == 0; })) << "alone with the table";
    EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"Alpha@20.000000", "Bravo@1.000000", "Charlie@1.000000",
                                                      "Papa@7.000000", "Mike@7.000000"}));
}

TEST_F(DbaseSharedTable, AnEditOfARecordAnotherProgramChangedIsRefused) {
    ASSERT_EQ(d.Seek("BRAVO"), 0);  // read here first
    ASSERT_TRUE(OtherProgram([](Data4& t) {
        if (t.Seek("BRAVO") != 0) return false;
        Field4(t, "LAT").AssignDouble(30);
        return t.Flush() == 0;
    }));
    Field4(d, "LON").AssignDouble(40);
    EXPECT_EQ(d.Flush(), dbase::kErrChanged);
    EXPECT_EQ(code.ErrorCode(), dbase::kErrChanged);
    // The record now shows the other program's change; repeated, the edit keeps both.
    EXPECT_DOUBLE_EQ(Field4(d, "LAT").Double(), 30);
    EXPECT_DOUBLE_EQ(Field4(d, "LON").Double(), 2);
    code.SetErrorCode(0);
    Field4(d, "LON").AssignDouble(40);
    ASSERT_EQ(d.Flush(), 0);
    // A deletion is an edit too.
    ASSERT_TRUE(OtherProgram([](Data4& t) {
        if (t.Seek("BRAVO") != 0) return false;
        t.Delete();
        return t.Flush() == 0;
    }));
    Field4(d, "LAT").AssignDouble(50);
    EXPECT_EQ(d.Flush(), dbase::kErrChanged);
    EXPECT_TRUE(d.Deleted());
    ASSERT_EQ(d.Close(), 0);
    Code4 fresh;
    Data4 t;
    ASSERT_EQ(t.Open(fresh, path), 0);
    ASSERT_EQ(t.Go(2), 0);
    EXPECT_TRUE(t.Deleted());
    EXPECT_DOUBLE_EQ(Field4(t, "LAT").Double(), 30);
    EXPECT_DOUBLE_EQ(Field4(t, "LON").Double(), 40);
}

TEST_F(DbaseSharedTable, WritesIntoAFileAnotherProgramReplacedAreRefused) {
    // Another program saves its own copy of the table over the name.
    auto bytes = os::ReadWholeFile(path);
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(os::SaveFileAtomically(path, *bytes));
    EXPECT_EQ(AddSite(d, "Lost", 1, 1), dbase::kErrReplaced);
    ASSERT_EQ(d.Seek("ALPHA"), 0);
    Field4(d, "LAT").AssignDouble(9);
    EXPECT_EQ(d.Flush(), dbase::kErrReplaced);
    EXPECT_EQ(code.ErrorCode(), dbase::kErrReplaced);
}

}  // namespace
