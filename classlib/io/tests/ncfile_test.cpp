/*
 * These tests write small files into a temporary directory and read them back through NCFile and
 * its text and binary variants, checking bytes, positions, stream states and error codes. Other
 * tests give the same classes bytes held in memory, either set on one file object or placed over a
 * name by an NCFileHold, and expect them to read as a disk file would. To compare the two, a fixed
 * series of moves or line reads is written out as one string for each source, and the strings must
 * match. Errors are compared as numbers, so a test can name the failure it expects.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/io/ncfile.h"
#include "testsupport/realdata.h"

namespace {

const int kIn = NCFile::ModeOf(std::ios::in);
const int kOut = NCFile::ModeOf(std::ios::out | std::ios::trunc);

// Returns 0 when f returns normally, so a missing error shows up as a mismatch with the expected
// code. An exception that is not an NXFile passes through and fails the test.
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
    // Binary mode keeps "\r\n" and zero bytes exactly as given. The stream is closed when the
    // function returns, so the content is on disk before a test opens the name.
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
    // This read moves the position to 1. The 'b' read below then proves that the refused Open
    // neither closed nor rewound the file.
    open.read(&c, 1);
    EXPECT_EQ(codeOf([&] { open.Open(); }), NXFile::kAlreadyOpen);
    EXPECT_TRUE(open.IsOpen());
    open.read(&c, 1);
    EXPECT_EQ(c, 'b');  // still open where it was
    // Origins 0, 1 and 2 count from the start, the current position and the end; 3 is the first
    // value past them.
    EXPECT_EQ(codeOf([&] { open.Seek(0, 3, true); }), NXFile::kBadOrigin);
}

TEST_F(FileClasses, CloseThenReopenReadsOnly)
{
    NString path((dir / "w.bin").c_str());
    NCBinaryFile f(path, kOut);
    f.WriteRecords("12345678", 4, 2);
    f.Close();
    // Open without arguments reuses the name but not the write mode, so the truncating kOut cannot
    // wipe the records just written.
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
    // Ten records of 8 bytes ask for 80 of the 50 bytes, so the read comes up short and sets the
    // end-of-file state.
    EXPECT_FALSE(f.ReadRecords(buf, 8, 10));
    EXPECT_TRUE(f.eof());
    // Seek has to clear that state, or the next read would fail. Its 5 x 10 bytes end exactly at
    // the end of the file, which still counts as a full read.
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
    // The binary flag is asked for on purpose: a text file must drop it from its mode.
    t.Open(path, NCFile::ModeOf(std::ios::in | std::ios::binary), 0666);
    EXPECT_EQ(t.Mode() & NCFile::ModeOf(std::ios::binary), 0);
    EXPECT_EQ(t.ReadLine(), "one");
    EXPECT_EQ(t.ReadLine(), "two");
}

TEST_F(FileClasses, LongLinesComeInPieces)
{
    // A line is handed out in pieces of at most 1023 characters: 2500 = 1023 + 1023 + 454. The
    // line of exactly 1023 must not be followed by an empty piece, and the last line has no
    // newline, so reading it reaches the end.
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

using Bytes = std::vector<unsigned char>;

// The bytes are copied into a shared vector, so the source does not depend on the caller's string.
NCFileSource inMemory(const std::string& content, const char* name)
{
    return NCFileSource(std::make_shared<const Bytes>(content.begin(), content.end()), name);
}

// What a reader sees of a file through every kind of move: the bytes read,
// the positions and the stream's state after each, seeks past either end,
// putting back, closing and reopening.
std::string walk(NCFile& f)
{
    std::ostringstream out;
    char buf[8];
    // The four digits are good, eof, fail and bad: " 1000|" for a healthy stream, " 0110|" after a
    // read that ran past the end.
    const auto state = [&] { out << ' ' << f.good() << f.eof() << f.fail() << f.bad() << '|'; };
    const auto read = [&](int n) {
        f.read(buf, n);
        // Only gcount bytes are printed, since after a short read the rest of buf still holds
        // bytes of an earlier one.
        out << '"' << std::string(buf, static_cast<size_t>(f.gcount())) << '"';
        state();
    };
    const auto tell = [&] {
        out << f.tellg() << '/' << f.Tell(false);
        state();
    };
    read(3);
    tell();
    f.Seek(0, 2, true);
    tell();
    read(1);
    tell();
    f.Seek(5, 2, true);
    tell();
    read(2);
    f.Seek(-2, 2, true);
    tell();
    read(4);
    f.Seek(-100, 1, true);
    tell();
    f.Seek(1, 0, true);
    out << f.peek() << ' ' << f.get() << ' ';
    f.unget();
    tell();
    f.SeekRead(2, 1);
    tell();
    f.SeekRead(-1, 0);
    tell();
    out << f.ReadRecords(buf, 2, 2);
    tell();
    f.unget();
    tell();
    // Asking the buffer directly goes round the stream's state flags, so the two buffers are
    // compared even where the stream has failed.
    out << f.rdbuf()->sgetc();
    f.Close();
    state();
    out << f.IsOpen();
    f.Open();
    tell();
    read(2);
    return out.str();
}

std::string lines(NCTextFile& t)
{
    std::string out;
    // The limit of 10 ends the loop even if the end is not reported; the contents used here need
    // far fewer lines.
    for (int n = 0; n < 10 && !t.eof(); ++n)
        out += std::string(t.ReadLine().Chars()) + "|";
    return out;
}

// The same bytes read from a file and from memory: every move gives the
// same bytes, positions and states, and lines the same text.
TEST_F(FileClasses, MemoryReadsAsTheFileOfTheSameBytes)
{
    // The contents cover an empty file, files shorter than the seeks, line ends, zero bytes (hence
    // the explicit length 6) and a line longer than one 1023-character piece.
    const std::string contents[] = {
        "", "a", "abcdef", "one\r\ntwo\r\n", std::string("a\0b\n\0\r", 6), std::string(1500, 'z') + "\nend",
    };
    for (const std::string& c : contents) {
        SCOPED_TRACE(testing::PrintToString(c.substr(0, 12)));
        const NString path = write("same.bin", c);
        NCBinaryFile disk(path, kIn);
        NCBinaryFile memory;
        // No file named absent.bin is written, so what is read can only come from memory.
        memory.SetSource(inMemory(c, "absent.bin"));
        memory.Open(kIn, 0666);
        EXPECT_EQ(walk(memory), walk(disk));

        NCTextFile diskText;
        diskText.Open(path, kIn, 0666);
        NCTextFile memoryText;
        memoryText.SetSource(inMemory(c, "absent.txt"));
        memoryText.Open("absent.txt", kIn, 0666);
        EXPECT_EQ(lines(memoryText), lines(diskText));
    }
}

// The bytes stand for their name only: another name opens that file, and a
// write mode is refused as a file that cannot be written is.
TEST_F(FileClasses, MemoryStandsForItsNameAndOnlyReads)
{
    const NCFileSource source = inMemory("memory", "absent.bin");
    NCFile f(source, kIn);
    EXPECT_TRUE(f.IsOpen());
    EXPECT_TRUE(f.Source().InMemory());
    EXPECT_EQ(codeOf([&] { f.SetSource(source); }), NXFile::kAlreadyOpen);
    EXPECT_EQ(codeOf([&] { f.WriteRecords("x", 1, 1); }), NXFile::kWriteFailed);
    f.Close();
    EXPECT_FALSE(f.IsOpen());

    // Opening another name leaves the memory bytes aside, yet the object still finds them when
    // their own name is opened again below.
    f.Open(write("other.bin", "disk"), kIn, 0666);
    EXPECT_FALSE(f.Source().InMemory());
    char buf[4];
    EXPECT_TRUE(f.ReadRecords(buf, 4, 1));
    EXPECT_EQ(std::string(buf, 4), "disk");
    f.Close();
    f.Open("absent.bin", kIn, 0666);
    EXPECT_TRUE(f.ReadRecords(buf, 4, 1));
    EXPECT_EQ(std::string(buf, 4), "memo");
    f.Close();

    NCFile w;
    w.SetSource(source);
    EXPECT_EQ(codeOf([&] { w.Open(kOut, 0666); }), NXFile::kOpenFailed);
    EXPECT_FALSE(w.IsOpen());
    // The refused write must not leave a new file behind either.
    EXPECT_FALSE(std::filesystem::exists("absent.bin"));
}

TEST_F(FileClasses, RealNavigationFileLines)
{
    ORBELLE_REAL_DATA(path, "rinex/brdc1830.10n");
    NCTextFile t;
    t.Open(path.c_str(), kIn, 0666);
    NCString first = t.ReadLine();
    // The label of a RINEX header line starts at column 61, which is offset 60.
    EXPECT_STREQ(first.Chars(60), "RINEX VERSION / TYPE");
    int lines = 1;
    while (!t.eof()) {
        t.ReadLine();
        ++lines;
    }
    EXPECT_GT(lines, 3000);
}

}  // namespace

// The name has three contents at once: "disk" in the file, "outr" in the outer hold and "innr" in
// the inner one. The latest living hold wins, and when it goes the one before it shows again.
TEST_F(FileClasses, AHoldStandsForItsNameWhileItLives)
{
    const NString path = write("held.bin", "disk");
    auto head = [](NCFile& f) {
        char buf[4] = {};
        f.ReadRecords(buf, 4, 1);
        return std::string(buf, 4);
    };
    NCFile kept;
    {
        const NCFileHold outer(inMemory("outr", path.Chars()));
        {
            const NCFileHold inner(inMemory("innr", path.Chars()));
            NCBinaryFile f(path, kIn);
            EXPECT_EQ(head(f), "innr");
            EXPECT_TRUE(NCFileSource(path).InMemory());
        }
        kept.Open(path, kIn, 0666);
        EXPECT_EQ(head(kept), "outr");
        // Other names, and writing, go to the disk.
        NCFile other(write("other.bin", "oth."), kIn);
        EXPECT_EQ(head(other), "oth.");
        // This writes to the disk file although the name is held, which shows only once both holds
        // are gone and "new." is read.
        NCFile w(path, kOut);
        w.WriteRecords("new.", 4, 1);
    }
    EXPECT_FALSE(NCFileSource(path).InMemory());
    NCFile f(path, kIn);
    EXPECT_EQ(head(f), "new.");
    // A file opened under the hold reads its bytes to the end, reopened too.
    kept.Close();
    kept.Open();
    EXPECT_EQ(head(kept), "outr");
}

// The limit is inclusive: 3 bytes pass a limit of 3 and fail 2, and an empty file passes 0 with a
// result that is empty but not null. A missing file and a directory give null.
TEST_F(FileClasses, AHoldReadsRegularFilesUpToTheLimit)
{
    const NString path = write("whole.bin", std::string("a\0b", 3));
    const auto bytes = NCFileHold::Read(path, 3);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, (std::vector<unsigned char>{'a', 0, 'b'}));
    EXPECT_TRUE(NCFileHold::Read(write("empty.bin", ""), 0));
    EXPECT_FALSE(NCFileHold::Read(path, 2));
    EXPECT_FALSE(NCFileHold::Read(NString((dir / "absent.bin").c_str()), 100));
    EXPECT_FALSE(NCFileHold::Read(NString(dir.path().c_str()), 100));
    // A held name gives the hold's bytes, as its files read them.
    const NCFileHold hold(inMemory("held", path.Chars()));
    // The limit applies to the held bytes, not to the file: "held" needs 4, although the file on
    // disk has only 3 bytes.
    const auto held = NCFileHold::Read(path, 4);
    ASSERT_TRUE(held);
    EXPECT_EQ(std::string(held->begin(), held->end()), "held");
    EXPECT_FALSE(NCFileHold::Read(path, 3));
}
