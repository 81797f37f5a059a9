/*
 * Checks how a command line is split, joined and converted to numbers, how its arguments are
 * tested as file paths, and that a note copies by value. The command-line cases build the object
 * either from argc and argv or from a program name plus one line of text, then query it by
 * zero-based index. Failures are compared by the code that serverCodeOf extracts.
 */
#include "classlib/bufstr/ncmdlineserver.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "classlib/bufstr/nnote.h"
#include "testsupport/realdata.h"

namespace {

// Returns -1 when nothing is thrown, because 0 is itself a code: GetString raises it for an index
// out of range.
template <typename Op>
int serverCodeOf(Op op, std::string* message = nullptr)
{
    try {
        op();
    } catch (const NXCmdLineServer& e) {
        EXPECT_STREQ(e.Source(), "classlib/bufstr/ncmdlineserver.cpp");
        if (message)
            *message = e.Message();
        return e.Code();
    }
    return -1;
}

TEST(NCmdLineServer, ProgramWithoutArguments)
{
    char prog[] = "prog";
    char* argv[] = {prog, nullptr};
    const NCmdLineServer cmd(1, argv);
    EXPECT_EQ(cmd.Count(), 1);
    EXPECT_STREQ(cmd.GetString(0), "prog");
    EXPECT_EQ(serverCodeOf([&] { cmd.GetString(1); }), 0);
    EXPECT_EQ(serverCodeOf([&] { cmd.GetString(-1); }), 0);
    EXPECT_FALSE(cmd.FileExists(1));
}

TEST(NCmdLineServer, JoinsArgumentsWithOneBlank)
{
    char prog[] = "prog", ab[] = "a b";
    char* argv[] = {prog, ab, nullptr};
    const NCmdLineServer cmd(2, argv);
    EXPECT_EQ(cmd.Count(), 2);
    EXPECT_EQ(cmd.Joined(), "prog a b");
    EXPECT_STREQ(cmd.GetString(1), "a b");

    // A run of blanks separates arguments just once, so the program name and two words make 3.
    const NCmdLineServer fromLine("p", "x  y");
    EXPECT_EQ(fromLine.Count(), 3);
    EXPECT_STREQ(fromLine.GetString(1), "x");
    EXPECT_STREQ(fromLine.GetString(2), "y");
    EXPECT_EQ(fromLine.Joined(), "p x y");
    EXPECT_EQ(NCmdLineServer(nullptr, "only").Count(), 1);
}

TEST(NCmdLineServer, NumbersMustBeWholeArguments)
{
    // A null program name takes up no index, so the words of the line start at 0: 12abc is 2 and
    // 1e400 is 4.
    const NCmdLineServer cmd(nullptr, "42 1.5e3 12abc -7 1e400 2.5");
    EXPECT_EQ(cmd.GetLong(0), 42);
    EXPECT_EQ(cmd.GetDouble(1), 1500.0);
    EXPECT_EQ(cmd.GetLong(3), -7);
    EXPECT_EQ(cmd.GetFloat(5), 2.5f);
    std::string message;
    EXPECT_EQ(serverCodeOf([&] { cmd.GetLong(2); }, &message), NXCmdLineServer::kNotANumber);
    EXPECT_EQ(message, "argument 2 is not a number: 12abc");
    EXPECT_EQ(serverCodeOf([&] { cmd.GetDouble(2); }), NXCmdLineServer::kNotANumber);
    // 1.5e3 reads as a double but not as a whole long; 1e400 below is beyond the range of a
    // double.
    EXPECT_EQ(serverCodeOf([&] { cmd.GetLong(1); }), NXCmdLineServer::kNotANumber);
    EXPECT_EQ(serverCodeOf([&] { cmd.GetDouble(4); }), NXCmdLineServer::kNotANumber);
    EXPECT_EQ(serverCodeOf([&] { cmd.GetFloat(6); }), NXCmdLineServer::kNoSuchArgument);
}

TEST(NCmdLineServer, FileExistsForFilesAndFolders)
{
    testsupport::TempDir dir;
    std::ofstream(dir / "project.prj") << "x";
    const std::string file = (dir / "project.prj").string();
    const std::string missing = (dir / "missing.prj").string();
    const std::string folder = dir.path().string();
    const char* argv[] = {"prog", file.c_str(), missing.c_str(), folder.c_str()};
    const NCmdLineServer cmd(4, const_cast<char**>(argv));
    EXPECT_TRUE(cmd.FileExists(1));
    EXPECT_FALSE(cmd.FileExists(2));
    EXPECT_TRUE(cmd.FileExists(3));
    EXPECT_FALSE(cmd.FileExists(4));
}

TEST(NNote, CopiesTimeAndBothTexts)
{
    NNote a(NGPSTime(1500, 12.5), "first", "second");
    NNote b;
    b = a;
    // Changing the source after the assignment shows that b holds its own text.
    a.First() = "changed";
    EXPECT_EQ(b.Time(), NGPSTime(1500, 12.5));
    EXPECT_EQ(b.First(), "first");
    EXPECT_EQ(b.Second(), "second");
    b = b;
    EXPECT_EQ(b.Second(), "second");
    const NNote c(b);
    EXPECT_EQ(c.First(), "first");
}

}  // namespace
