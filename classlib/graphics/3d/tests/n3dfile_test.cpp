/*
 * Checks how N3DFile writes, recognises and skips its 128-byte header, and which codes its
 * failures carry. Files are made in a temporary directory and opened again for reading. Opening a
 * tagged file consumes the header, while an untagged one is left at position 0, so the caller
 * reads it whole.
 */
#include "classlib/graphics/3d/n3dfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "classlib/graphics/3d/n3dexcept.h"
#include "testsupport/realdata.h"

namespace {

// The temporary stream closes at the end of the statement, so the bytes are on file before a test
// opens it.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Gives 0 when nothing is thrown; exceptions of other types pass through and fail the test.
int CodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const NX3DFile& e) {
        return e.Code();
    }
    return 0;
}

TEST(N3DFile, HeaderLayout) {
    N3DHeader h{};
    // A recognisable filler, so bytes that InitHeader leaves alone can be told from those it sets.
    h.fill(0x55);
    N3DFile::InitHeader(h);
    EXPECT_EQ(h[60], 0xFF);
    EXPECT_EQ(std::string(h.begin() + 61, h.begin() + 68), "VavUzod");
    EXPECT_EQ(h[59], 0x55);  // the title is the writer's
    EXPECT_EQ(h[68], 0x55);  // so are type and version
    for (size_t i = 71; i < kN3DHeaderSize; ++i)
        EXPECT_EQ(h[i], 0) << i;
}

TEST(N3DFile, WriterHeaderIsReadBackAndSkipped) {
    testsupport::TempDir dir;
    auto path = dir / "world.3d";
    {
        // The block destroys the writer, closing the file before its size is measured: 128 header
        // bytes plus 4 for the record.
        N3DFile out;
        ASSERT_EQ(out.Create(path, std::ios::out | std::ios::binary | std::ios::trunc), 0);
        N3DHeader h{};
        N3DFile::InitHeader(h);
        std::memcpy(h.data(), "World", 5);
        h[68] = '1', h[69] = 1, h[70] = 0;
        out.Write(h.data(), h.size(), 1);
        int32_t record = 42;
        out.Write(&record, sizeof record, 1);
    }
    EXPECT_EQ(std::filesystem::file_size(path), 132u);
    N3DFile in(path, std::ios::in | std::ios::binary);
    EXPECT_TRUE(in.IsValidHeader());
    EXPECT_EQ(in.GetTag(), "VavUzod");
    EXPECT_EQ(in.GetHeader()[68], '1');
    EXPECT_EQ(in.tellg(), 128);
    int32_t record = 0;
    // Reading exactly up to the end still succeeds; one byte more fails.
    EXPECT_TRUE(in.Read(&record, 1, sizeof record));  // exactly the last bytes
    EXPECT_EQ(record, 42);
    EXPECT_FALSE(in.Read(&record, 1, 1));
}

TEST(N3DFile, FilesWithoutTheTagAreReadFromTheStart) {
    testsupport::TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
        bool valid;
        // Compared for untagged files only, so the -1 of the tagged case is a filler.
        long position;
    } cases[] = {
        {"plain text", std::string(200, 'x'), false, 0},
        {"short, no tag", std::string(40, 'y'), false, 0},
        {"short with tag", std::string(61, ' ') + "VavUzod" + "ab", true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = dir / "f.bin";
        WriteBytes(path, c.bytes);
        N3DFile in(path, std::ios::in | std::ios::binary);
        EXPECT_EQ(in.IsValidHeader(), c.valid);
        if (c.valid) {
            EXPECT_TRUE(in.eof());  // the short read's end-of-file state stays
        } else {
            // The 40-byte file runs out during the header read, yet the stream must come back
            // usable and rewound.
            EXPECT_TRUE(in.good());
            EXPECT_EQ(in.tellg(), c.position);
        }
    }
}

TEST(N3DFile, DamagedUseRaisesTheFileCodes) {
    testsupport::TempDir dir;
    auto path = dir / "data.bin";
    WriteBytes(path, "line one\nline two");
    N3DFile in(path, std::ios::in | std::ios::binary);
    EXPECT_EQ(CodeOf([&] { N3DFile(dir / "missing.bin", std::ios::in); }), 19407);
    EXPECT_EQ(CodeOf([&] { N3DFile().Create(dir / "no" / "such" / "dir.bin", std::ios::out); }), 19404);
    EXPECT_EQ(CodeOf([&] { in.Read(nullptr, 1, 1); }), 19408);
    EXPECT_EQ(CodeOf([&] { in.Write(nullptr, 1, 1); }), 19409);
    EXPECT_EQ(CodeOf([&] { in.Seek(0, 3); }), 19410);
    EXPECT_EQ(CodeOf([&] { in.Seek(0, 0); }), 0);
    // 10 is the code of the newline, not a length: "line one" and its newline are nine bytes. The
    // last line has no newline and gives 0.
    EXPECT_EQ(in.SkipLine(), 10);
    EXPECT_EQ(in.SkipLine(), 0);
    try {
        // Without a throw this block would pass silently; the 19407 check above already proves
        // that the throw happens.
        N3DFile(dir / "missing.bin", std::ios::in);
    } catch (const NX3DFile& e) {
        EXPECT_STREQ(e.Message(), "N3DFile: File does not exist.");
        EXPECT_STREQ(e.Source(), "classlib/graphics/3d/n3dfile.cpp");
    }
}

}  // namespace
