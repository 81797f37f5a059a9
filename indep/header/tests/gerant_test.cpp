/*
 * Exercises TGerantFichierGps on real files in temporary directories: the mode mapping, a new
 * file, an existing one, unreadable ones and a failed save. Most checks close or destroy the
 * writer first and then compare the raw bytes on disk, so they do not depend on the class reading
 * back its own output.
 */
#include "indep/header/gerant.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "testsupport/realdata.h"

namespace {

using T = TGerantFichierGps;

// An absent file and an empty one both give "", so tests that need the difference check existence
// or size.
std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Without keepAppend, append becomes ate: the stream starts at the end but can still write
// elsewhere, whereas app sends each write to the end. A plain kOut gains kTrunc, and adding kIn
// prevents that.
TEST(GerantTest, OpenModes) {
    struct Case {
        int mode;
        bool keepAppend;
        int used;
    } cases[] = {
        {T::kOut, false, T::kOut | T::kTrunc | T::kBinary},
        {T::kIn, false, T::kIn | T::kBinary},
        {T::kIn | T::kOut, false, T::kIn | T::kOut | T::kBinary},
        {T::kOut | T::kApp, false, T::kOut | T::kAte | T::kBinary},
        {T::kOut | T::kApp, true, T::kOut | T::kApp | T::kAte | T::kBinary},
        {T::kIn | T::kOut | T::kApp, true, T::kIn | T::kOut | T::kApp | T::kBinary},
    };
    for (const Case& c : cases)
        EXPECT_EQ(iGerantOpenMode(c.mode, c.keepAppend), c.used) << c.mode << " " << c.keepAppend;
}

TEST(GerantTest, NewFileGetsHeaderAndRecordsAfterIt) {
    testsupport::TempDir dir;
    auto path = dir / "nav.dat";
    {
        T file(14, path.string().c_str(), T::kOut, false);
        ASSERT_TRUE(file.IsValid());
        EXPECT_FALSE(std::filesystem::exists(path));  // not before the save succeeds
        ASSERT_TRUE(file.SeekFirstRecord());
        file.write("REC1", 4);
        EXPECT_TRUE(file.Close());
    }
    std::string bytes = contents(path);
    // 128 header bytes plus the 4 of "REC1". This has to be an ASSERT, since substr(128) throws on
    // a shorter string.
    ASSERT_EQ(bytes.size(), 132u);
    EXPECT_EQ(bytes.substr(0, 20), std::string("Navigation Data File"));
    EXPECT_EQ(bytes[68], 14);
    EXPECT_EQ(bytes.substr(128), "REC1");
    // One directory entry means that the temporary file is gone once the target is in place.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    T reader(14, path.string().c_str(), T::kIn, false);
    EXPECT_TRUE(reader.IsValid());
    ASSERT_TRUE(reader.SeekFirstRecord());
    char record[5] = {};
    reader.read(record, 4);
    EXPECT_STREQ(record, "REC1");
    // The file holds type 14, so asking for type 7 must fail although the header itself is intact.
    T wrongType(7, path.string().c_str(), T::kIn, false);
    EXPECT_FALSE(wrongType.IsValid());
}

TEST(GerantTest, ExistingFileKeptWithInOut) {
    testsupport::TempDir dir;
    auto path = dir / "f.dat";
    {
        // Close is not called here, so the bytes checked below also show that destroying the
        // object completes the save.
        T file(10, path.string().c_str(), T::kOut, false);
        file.SeekFirstRecord();
        file.write("ABCD", 4);
    }
    {
        T file(10, path.string().c_str(), T::kIn | T::kOut, false);
        EXPECT_TRUE(file.IsValid());
        file.SeekEnd();
        file.write("EF", 2);
    }
    EXPECT_EQ(contents(path).substr(128), "ABCDEF");
    {
        T file(10, path.string().c_str(), T::kOut, false);  // truncates: a fresh header only
    }
    EXPECT_EQ(contents(path).size(), 128u);
}

TEST(GerantTest, ShortOrMissingFilesAreInvalid) {
    testsupport::TempDir dir;
    auto path = dir / "short.dat";
    // The unnamed stream is destroyed at the end of the statement, which puts the 100 bytes on
    // disk before the file is opened again.
    std::ofstream(path, std::ios::binary) << std::string(100, 'x');
    T shortFile(0, path.string().c_str(), T::kIn, false);
    EXPECT_FALSE(shortFile.IsValid());
    EXPECT_EQ(shortFile.GetHeader().GetType(), VFileHeader::kShortFileType);
    T missing(0, (dir / "none.dat").string().c_str(), T::kIn, false);
    EXPECT_FALSE(missing.IsValid());
}

TEST(GerantTest, FailedSaveLeavesOldFile) {
    testsupport::TempDir dir;
    auto path = dir / "keep.dat";
    std::ofstream(path, std::ios::binary) << "old";
    {
        T file(10, path.string().c_str(), T::kOut, false);
        file.setstate(std::ios::badbit);  // as a full disk would
        EXPECT_FALSE(file.Close());
    }
    EXPECT_EQ(contents(path), "old");
    // Only keep.dat may remain; a leftover temporary file would make the count 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    // The directory "no" does not exist, so nothing can be created there, and Close must report
    // failure too.
    T nowhere(10, (dir / "no" / "dir.dat").string().c_str(), T::kOut, false);
    EXPECT_FALSE(nowhere.IsValid());
    EXPECT_FALSE(nowhere.Close());
}

}  // namespace
