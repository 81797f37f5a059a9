#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "classlib/io/ncfile.h"
#include "testsupport/realdata.h"

namespace {

const int kIn = NCFile::ModeOf(std::ios::in);
const int kOut = NCFile::ModeOf(std::ios::out | std::ios::trunc);

int codeOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const NXFile& e) {
        return e.Code();
    }
    return 0;
}

class FileClasses : public ::testing::Test {
protected:
    NString write(const std::string& name, const std::string& content)
    {
        std::ofstream out(dir / name, std::ios::binary);
        out << content;
        return NString((dir / name).c_str());
    }
    testsupport::TempDir dir;
};

TEST_F(FileClasses, OpenFailures)
{
    NCFile f;
    EXPECT_EQ(codeOf([&] { f.Open(); }), NXFile::kNoName);
    EXPECT_EQ(codeOf([&] { f.Open(kIn, 0666); }), NXFile::kNoName);
    EXPECT_EQ(codeOf([&] { f.Open((dir / "missing").c_str(), kIn, 0666); }), NXFile::kOpenFailed);
    EXPECT_EQ(codeOf([&] { NCFile g((dir / "missing").c_str(), kIn); }), NXFile::kOpenFailed);

    NString path = write("a.txt", "abcdef");
    NCFile open(path, kIn);
    char c;
    open.read(&c, 1);
    EXPECT_EQ(codeOf([&] { open.Open(); }), NXFile::kAlreadyOpen);
    EXPECT_TRUE(open.IsOpen());
    open.read(&c, 1);
    EXPECT_EQ(c, 'b');  // still open where it was
    EXPECT_EQ(codeOf([&] { open.Seek(0, 3, true); }), NXFile::kBadOrigin);
}

TEST_F(FileClasses, CloseThenReopenReadsOnly)
{
    NString path((dir / "w.bin").c_str());
    NCBinaryFile f(path, kOut);
    f.WriteRecords("12345678", 4, 2);
    f.Close();
    f.Open();
    EXPECT_EQ(f.Mode() & kOut & ~kIn, 0);
    char buf[8];
    EXPECT_TRUE(f.ReadRecords(buf, 4, 2));
    EXPECT_EQ(std::string(buf, 8), "12345678");
    f.write("x", 1);
    EXPECT_TRUE(f.fail());  // not writable any more
}

TEST_F(FileClasses, ReadRecordsAtTheEnd)
{
    NCBinaryFile f(write("r.bin", std::string(50, 'x')), kIn);
    char buf[80];
    EXPECT_FALSE(f.ReadRecords(buf, 8, 10));
    EXPECT_TRUE(f.eof());
    f.Seek(0, 0, true);
    EXPECT_TRUE(f.ReadRecords(buf, 5, 10));
}

TEST_F(FileClasses, BinaryKeepsBytesTextDropsCarriageReturns)
{
    NString path = write("crlf.txt", "one\r\ntwo\r\n");
    NCBinaryFile b(path, kIn);
    std::string raw(10, '\0');
    b.read(raw.data(), 10);
    EXPECT_EQ(raw, "one\r\ntwo\r\n");

    NCTextFile t;
    t.Open(path, NCFile::ModeOf(std::ios::in | std::ios::binary), 0666);
    EXPECT_EQ(t.Mode() & NCFile::ModeOf(std::ios::binary), 0);
    EXPECT_EQ(t.ReadLine(), "one");
    EXPECT_EQ(t.ReadLine(), "two");
}

TEST_F(FileClasses, LongLinesComeInPieces)
{
    NString path = write("long.txt", std::string(2500, 'a') + "\n" + std::string(1023, 'b') +
                                              "\nlast");
    NCTextFile t;
    t.Open(path, kIn, 0666);
    EXPECT_EQ(t.ReadLine().Length(), 1023);
    EXPECT_EQ(t.ReadLine().Length(), 1023);
    EXPECT_EQ(t.ReadLine().Length(), 454);
    EXPECT_EQ(t.ReadLine(), NString(1023, 'b'));
    EXPECT_EQ(t.ReadLine(), "last");
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.ReadLine(), "");
}

TEST_F(FileClasses, RealNavigationFileLines)
{
    ORBELLE_REAL_DATA(path, "rinex/brdc1830.10n");
    NCTextFile t;
    t.Open(path.c_str(), kIn, 0666);
    NCString first = t.ReadLine();
    EXPECT_STREQ(first.Chars(60), "RINEX VERSION / TYPE");
    int lines = 1;
    while (!t.eof()) {
        t.ReadLine();
        ++lines;
    }
    EXPECT_GT(lines, 3000);
}

}  // namespace
