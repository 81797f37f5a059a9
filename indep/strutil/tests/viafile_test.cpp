/*
 * Tests file access, path edits and folder creation against a temporary folder and literal paths.
 * The access and folder tests make real files first, so that success, a missing file and a file in
 * the way can be told apart.
 */
#include "indep/strutil/viafile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "indep/except/vxbase.h"
#include "testsupport/realdata.h"

namespace {

TEST(ViaFileTest, AccessModesNeverCreate) {
    testsupport::TempDir dir;
    std::string file = (dir / "f.txt").string();
    std::ofstream(file) << "x";
    std::string missing = (dir / "missing.txt").string();
    for (int mode : {0, 1, 2, 4, 6})
        EXPECT_TRUE(boFileAccess(file.c_str(), mode)) << mode;
    for (int mode : {0, 1, 2, 6})
        EXPECT_FALSE(boFileAccess(missing.c_str(), mode)) << mode;
    // Modes 2 and 6 open for writing, so this shows that a failed attempt left no new file behind.
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_THROW(boFileAccess(file.c_str(), 3), VXAssert);
    EXPECT_THROW(boFileAccess("\x01", 0), VXAssert);
}

TEST(ViaFileTest, ExtensionAndFolderEdits) {
    char path[32] = "/data/site.dbf";
    vChangeExtension(path, sizeof path, ".ndx", nullptr);
    EXPECT_STREQ(path, "/data/site.ndx");
    // Folder and name now come from the source; path only receives the result.
    vChangeExtension(path, sizeof path, ".prj", "C:\\p\\other.txt");
    EXPECT_STREQ(path, "C:\\p\\other.prj");
    char small[8] = "a.b";
    // "a.longer" has 8 characters and needs 9 bytes with its terminator.
    EXPECT_THROW(vChangeExtension(small, sizeof small, ".longer", nullptr), VXAssert);
    vStripFileName(path);
    EXPECT_STREQ(path, "C:\\p\\");

    EXPECT_TRUE(boSamePath(nullptr, nullptr));
    EXPECT_FALSE(boSamePath("a", nullptr));
    EXPECT_TRUE(boSamePath("C:\\Data\\X.TXT", "c:\\data\\x.txt"));
    EXPECT_FALSE(boSamePath("/a/b", "/a/c"));
}

TEST(ViaFileTest, CreateDirectoryPath) {
    testsupport::TempDir dir;
    std::string deep = (dir / "a" / "b" / "c").string();
    EXPECT_TRUE(boCreateDirectoryPath(deep.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    EXPECT_TRUE(boCreateDirectoryPath((deep + "/").c_str()));  // already there

    std::string file = (dir / "plain").string();
    std::ofstream(file) << "x";
    errno = 0;
    EXPECT_FALSE(boCreateDirectoryPath(file.c_str()));
    EXPECT_EQ(errno, EEXIST);
    // A plain file in the middle of the path cannot hold a folder.
    EXPECT_FALSE(boCreateDirectoryPath((file + "/sub").c_str()));

    EXPECT_FALSE(boCreateDirectoryPath(""));
    EXPECT_EQ(errno, EINVAL);
    // 260 is the first length refused by the size check.
    EXPECT_FALSE(boCreateDirectoryPath(std::string(260, 'a').c_str()));
    EXPECT_EQ(errno, ENAMETOOLONG);
    // A server without a share is malformed, so nothing is created.
    EXPECT_FALSE(boCreateDirectoryPath("//server"));
    EXPECT_EQ(errno, EINVAL);
}

}  // namespace
