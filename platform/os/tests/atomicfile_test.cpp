// Saving a group of files as one: wherever the save stops, the files read
// afterwards (once FinishFileGroup ran) are all old or all new.

#include <gtest/gtest.h>

#include "platform/os/atomicfile.h"
#include "testsupport/realdata.h"

namespace {

TEST(FileGroup, ASaveStoppedAnywhereLeavesAllOldOrAllNew) {
    // Where the save stopped: after staging k of the 3 files, without the
    // journal; or after the journal and k renames.
    struct Case {
        int staged;
        bool journal;
        int renamed;
        const char* expected;
    };
    const Case cases[] = {{0, false, 0, "old"}, {2, false, 0, "old"}, {3, false, 0, "old"},
                          {3, true, 0, "new"},  {3, true, 2, "new"},  {3, true, 3, "new"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.staged) + " staged, journal " + std::to_string(c.journal) + ", " +
                     std::to_string(c.renamed) + " renamed");
        testsupport::TempDir dir;
        const std::vector<std::filesystem::path> files = {dir / "T.DBF", dir / "T.FPT", dir / "T.OIX"};
        const auto journal = dir / "T.DBF.journal";
        std::string names;
        for (size_t i = 0; i < files.size(); ++i) {
            ASSERT_TRUE(os::SaveFileAtomically(files[i], "old" + std::to_string(i)));
            if (static_cast<int>(i) < c.staged) {
                ASSERT_TRUE(os::SaveFileAtomically(files[i].string() + ".new", "new" + std::to_string(i)));
            }
            names += files[i].string() + "\n";
        }
        if (c.journal) {
            ASSERT_TRUE(os::SaveFileAtomically(journal, names));
        }
        for (int i = 0; i < c.renamed; ++i) std::filesystem::rename(files[i].string() + ".new", files[i]);

        os::FinishFileGroup(journal);
        for (size_t i = 0; i < files.size(); ++i)
            EXPECT_EQ(os::ReadWholeFile(files[i]), c.expected + std::to_string(i)) << files[i];
        EXPECT_FALSE(std::filesystem::exists(journal));

        // The next save goes through whatever the stopped one left.
        std::vector<std::pair<std::filesystem::path, std::string>> next;
        for (size_t i = 0; i < files.size(); ++i) next.emplace_back(files[i], "next" + std::to_string(i));
        ASSERT_TRUE(os::SaveFileGroupAtomically(journal, next));
        for (size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(os::ReadWholeFile(files[i]), "next" + std::to_string(i));
            EXPECT_FALSE(std::filesystem::exists(files[i].string() + ".new"));
        }
        EXPECT_FALSE(std::filesystem::exists(journal));
    }
}

TEST(FileGroup, AStagedFileThatCannotTakeItsNameKeepsTheJournalUntilItCan) {
    testsupport::TempDir dir;
    const auto table = dir / "T.DBF";
    const auto memo = dir / "T.FPT";
    const auto journal = dir / "T.DBF.journal";
    ASSERT_TRUE(os::SaveFileAtomically(table, "old table"));
    // A folder holding a file stands where the memo goes: no rename can replace it.
    std::filesystem::create_directories(memo / "in-the-way");

    std::string error;
    EXPECT_FALSE(os::SaveFileGroupAtomically(journal, {{table, "new table"}, {memo, "new memo"}}, &error));
    EXPECT_NE(error.find(memo.string()), std::string::npos) << error;
    EXPECT_NE(error.find("T.FPT.new"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::exists(journal));
    EXPECT_EQ(os::ReadWholeFile(memo.string() + ".new"), "new memo");

    // Still in the way: the next opener is told again, nothing is lost.
    EXPECT_FALSE(os::FinishFileGroup(journal));
    EXPECT_TRUE(std::filesystem::exists(journal));

    std::filesystem::remove_all(memo);
    EXPECT_TRUE(os::FinishFileGroup(journal));
    EXPECT_EQ(os::ReadWholeFile(table), "new table");
    EXPECT_EQ(os::ReadWholeFile(memo), "new memo");
    EXPECT_FALSE(std::filesystem::exists(journal));
}

}  // namespace
