// The common-header readers: which tags, types and sizes pass the loose
// and the strict reader.

#include <fstream>

#include <gtest/gtest.h>

#include "classlib/io/native/nfilehdr.h"
#include "classlib/io/native/nkvfile.h"
#include "classlib/io/native/tests/kvfixture.h"
#include "testsupport/realdata.h"

using namespace kestrova;

namespace {

// The temporary stream is destroyed at the end of its statement, so the file is complete and
// closed when the path is returned. Each call replaces the earlier h.bin.
std::filesystem::path write(const testsupport::TempDir& dir, const kvfixture::Bytes& b)
{
    auto p = dir / "h.bin";
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return p;
}

// One file to build and the verdict expected of each reader: loose is VFileHeader::Read, strict is
// IsNativeFileOfType asked for type 6.
struct Case {
    const char* tag;
    int type;
    size_t size;
    bool loose, strict;
};

}  // namespace

TEST(VFileHeader, TagsTypesAndSizes)
{
    // Types 38 and 39 lie on either side of the loose reader's upper limit. The tags ending in
    // question marks show how many letters it compares for each name.
    const Case cases[] = {
        {"VELMORA", 6, 128, true, true},
        {"VAVUZOD", 6, 128, true, false},   // loose reader only
        {"TRAVEK?", 6, 128, true, false},   // six letters compared
        {"QUARR??", 6, 128, true, false},   // five letters compared
        {"VELMOR ", 6, 128, false, false},
        {"VELMORA", 38, 128, true, false},  // strict: not the type asked
        {"VELMORA", 39, 128, false, false},
        {"VELMORA", 6, 100, false, false},  // cut short
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " type " + std::to_string(c.type));
        kvfixture::Bytes b = kvfixture::commonHeader(c.tag, c.type);
        // Cuts the 128-byte header to the size of the case; only the last case is really
        // shortened.
        b.resize(c.size);
        const auto p = write(dir, b);
        NCBinaryFile f(p.c_str(), NCFile::ModeOf(std::ios::in));
        VFileHeader h;
        EXPECT_EQ(h.Read(f), c.loose);
        std::FILE* s = std::fopen(p.c_str(), "rb");
        EXPECT_EQ(IsNativeFileOfType(s, 6), c.strict);
        std::fclose(s);
    }
}

TEST(VFileHeader, FullTitleLosesItsLastCharacter)
{
    testsupport::TempDir dir;
    kvfixture::Bytes b = kvfixture::commonHeader("VELMORA", 6);
    // Fills all 60 title bytes up to the separator at offset 60, leaving no room for a terminator.
    // The title then comes back with 59 characters.
    std::memset(b.data(), 'T', 60);
    NCBinaryFile f(write(dir, b).c_str(), NCFile::ModeOf(std::ios::in));
    VFileHeader h;
    ASSERT_TRUE(h.Read(f));
    EXPECT_EQ(std::string(h.Title()), std::string(59, 'T'));
}

TEST(VFileHeader, ReadAtStartLeavesTheFileAsItWas)
{
    testsupport::TempDir dir;
    const auto p = write(dir, kvfixture::commonHeader("VELMORA", 10));
    // Opened and closed once so that the object knows its file name. The reader has to open it by
    // itself and close it again.
    NCBinaryFile closed;
    closed.Open(p.c_str(), NCFile::ModeOf(std::ios::in), 0666);
    closed.Close();
    VFileHeader h;
    EXPECT_TRUE(ReadFileHeaderAtStart(closed, &h));
    EXPECT_EQ(h.FileType(), 10);
    EXPECT_FALSE(closed.IsOpen());
    NCBinaryFile open(p.c_str(), NCFile::ModeOf(std::ios::in));
    // A file that was already open stays open, and a null header pointer asks for the verdict
    // alone.
    EXPECT_TRUE(ReadFileHeaderAtStart(open, nullptr));
    EXPECT_TRUE(open.IsOpen());
}

TEST(NKelvaneDataFile, BadTagRefusedAndClosed)
{
    testsupport::TempDir dir;
    // The sixth letter matches but the seventh is a blank, which the VELMORA tag does not allow.
    const auto p = write(dir, kvfixture::commonHeader("VELMOR ", 6));
    try {
        NKelvaneDataFile f(p.c_str(), NCFile::ModeOf(std::ios::in));
        FAIL() << "opened";
    } catch (const NXKelvaneDataFile& e) {
        EXPECT_EQ(e.Code(), NXKelvaneDataFile::kBadHeader);
    }
    // A file that does not exist gives a different code from one with a bad header, so callers can
    // tell the two apart.
    try {
        NKelvaneDataFile f((dir / "none").c_str(), NCFile::ModeOf(std::ios::in));
        FAIL() << "opened";
    } catch (const NXKelvaneDataFile& e) {
        EXPECT_EQ(e.Code(), NXKelvaneDataFile::kCannotOpen);
    }
}
