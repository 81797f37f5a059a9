/*
 * Tests the line layer below the RINEX readers: header labels, the version line, reading lines
 * forwards and backwards, and finding where the data begins. Most tests write a small file into a
 * temporary directory and open it as a RawFile, whose empty ReadHeader lets them seek to any
 * offset and read content that is no valid header. The expected lines double as the input, so line
 * ends and lengths in the tables matter exactly.
 */
#include "classlib/io/rinex/nrinexfile.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/io/rinex/tests/rinextext.h"

namespace kestrova {
namespace {

using rinextest::labelled;

// The file without its header check, to look at lines of any content.
struct RawFile : NRinexDataFile {
    void ReadHeader() override {}
};

TEST(RinexLabelTest, LabelsFromColumn61WithoutCase)
{
    // Covers lower case, two spellings of the antenna delta label that share one code, an unknown
    // label, and a line of 60 blanks that stops before the label columns.
    struct Case {
        std::string line;
        int code;
    } cases[] = {
        {labelled("     2.11", "RINEX VERSION / TYPE"), kLabelVersionType},
        {labelled("", "end of header"), kLabelEndOfHeader},
        {labelled("  1.0", "ANTENNA: DELTA X/Y/Z"), kLabelAntennaDelta},
        {labelled("  1.0", "ANTENNA DELTA H/E/N"), kLabelAntennaDelta},
        {labelled("", "SYS / # / OBS TYPES"), kLabelSysObsTypes},
        {labelled("", "NO SUCH LABEL"), kLabelUnknown},
        {std::string(60, ' '), kLabelUnknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyRinexLabel(NCString(c.line.c_str())), c.code) << c.line;
    EXPECT_TRUE(IsRinexCommentOrBlank(NCString(std::string(60, ' ').c_str())));
    EXPECT_TRUE(IsRinexCommentOrBlank(NCString("")));
    EXPECT_TRUE(IsRinexCommentOrBlank(NCString(labelled("text", "COMMENT").c_str())));
    // An empty value does not make a line blank as long as it carries a label other than COMMENT.
    EXPECT_FALSE(IsRinexCommentOrBlank(NCString(labelled("", "MARKER NAME").c_str())));
    // Accepted are an observation epoch with its satellites, an event with flag 4 and a record
    // count, and one with flag 2 and no count.
    EXPECT_TRUE(IsRinexEpochLine(NCString(" 05  4  2  0  0  0.0000000  0  8G03G07G08G11G19G20G24G28")));
    EXPECT_TRUE(IsRinexEpochLine(NCString(" 05  4  2  0  0 30.0000000  4  3")));
    EXPECT_TRUE(IsRinexEpochLine(NCString(" 05  4  2 12  0 40.0000000  2")));
    // A continuation line of a satellite list has no date, and flag 7 is above the highest flag,
    // 6; neither may start an event.
    EXPECT_FALSE(IsRinexEpochLine(NCString("                                G22G20")));
    EXPECT_FALSE(IsRinexEpochLine(NCString(" 05  4  2  0  0  0.0000000  7  8G03")));
}

TEST(RinexHeaderTest, VersionLineDecides)
{
    // The program name fills columns 1 to 20 and the agency columns 21 to 40; the checks below
    // expect both without their padding.
    const std::string pgm = labelled("teqc  2002Mar14     GSI, JAPAN          20050404", "PGM / RUN BY / DATE");
    // A missing system letter reads as 'G', and a comment may come before the version line.
    // Refused are a lower-case file type, system 'E', a version line not followed by the program
    // line, and a first line with another label or none.
    struct Case {
        std::vector<std::string> lines;
        bool ok;
        char system;
    } cases[] = {
        {{labelled("     2.10           OBSERVATION DATA    G (GPS)", "RINEX VERSION / TYPE"), pgm}, true, 'G'},
        {{labelled("a comment", "COMMENT"), labelled("     2.10           OBSERVATION DATA", "RINEX VERSION / TYPE"), pgm}, true, 'G'},
        {{labelled("     2.10           o", "RINEX VERSION / TYPE"), pgm}, false, 0},
        {{labelled("     2.10           O                   E", "RINEX VERSION / TYPE"), pgm}, false, 0},
        {{labelled("     2.10           O", "RINEX VERSION / TYPE"), labelled("", "END OF HEADER")}, false, 0},
        {{labelled("", "MARKER NAME")}, false, 0},
        {{"     2.10           O"}, false, 0},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        RawFile f;
        f.Open(rinextest::writeLines(dir, "h.rnx", c.lines), NCFile::ModeOf(std::ios::in), 0666);
        f.Seek(0, 0, true);
        NRinexHeader h;
        EXPECT_EQ(h.Read(f), c.ok) << c.lines[0];
        if (c.ok) {
            EXPECT_EQ(h.system, c.system);
            EXPECT_FLOAT_EQ(h.version, 2.10f);
            EXPECT_EQ(h.program, "teqc  2002Mar14");
            EXPECT_EQ(h.runBy, "GSI, JAPAN");
        }
    }
}

// Reading backwards gives the lines forwards reading gave, in reverse, and
// leaves the file where forward reading continues after the line returned.
TEST(RinexLineTest, BackwardReadingMirrorsForwardWithLfAndCrLf)
{
    const std::vector<std::string> lines = {
        labelled("     2.10           OBSERVATION DATA", "RINEX VERSION / TYPE"),
        "first", "", std::string(80, 'x'), "   short", "last"};
    testsupport::TempDir dir;
    for (bool crlf : {false, true}) {
        RawFile f;
        f.Open(rinextest::writeLines(dir, "l.rnx", lines, crlf), NCFile::ModeOf(std::ios::in), 0666);
        f.Seek(0, 0, true);
        NCString line;
        std::vector<std::string> forward;
        while (f.ReadLine(line))
            forward.emplace_back(line.Chars());
        // Guards the iterator range below. The line end after the last line can yield one more,
        // empty line, so only the first six are compared.
        ASSERT_GE(forward.size(), lines.size());
        EXPECT_EQ(std::vector<std::string>(forward.begin(), forward.begin() + 6), lines);
        // From the end the first backward read returns the second-to-last line.
        f.Seek(0, 2, true);
        std::vector<std::string> backward;
        while (f.ReadPreviousLine(line)) {
            backward.emplace_back(line.Chars());
            NCString again;
            // After the k-th backward read a forward read must return lines[6 - k]: the first
            // returns "   short" and the forward read then gives lines[5], "last". Seeking back to
            // here undoes the forward read, so the walk can go on.
            const long here = f.Position();
            ASSERT_TRUE(f.ReadLine(again));
            f.Seek(here, 0, true);
            EXPECT_EQ(again, NCString(lines[lines.size() - backward.size()].c_str())) << crlf;
        }
        // "last" is absent because the walk starts behind it, and the loop ends once the first
        // line of the file has been returned.
        EXPECT_EQ(backward, (std::vector<std::string>{"   short", std::string(80, 'x'), "", "first",
                                                       lines[0].substr(0, 80)}))
            << crlf;
    }
}

// Forward reading: a line longer than kMaxLine comes in pieces, a NUL byte
// ends the text, one CR before the LF (or at the end) is dropped; from a
// file and from the same bytes in memory alike.
TEST(RinexLineTest, ForwardReadingCutsLongLinesAndEndsTextAtNul)
{
    const std::string max(NRinexDataFile::kMaxLine, 'm');
    struct Case {
        const char* what;
        // The row with the NUL passes its length, 9, because a plain literal would end at that
        // byte. A final LF yields one more empty line, which is why several rows end in "".
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"longer than the limit", std::string(300, 'a') + "\nb\n",
         {std::string(NRinexDataFile::kMaxLine, 'a'), std::string(300 - NRinexDataFile::kMaxLine, 'a'), "b", ""}},
        {"exactly the limit: its LF ends an empty line", max + "\nb", {max, "", "b"}},
        {"exactly the limit at the end", max, {max, ""}},
        {"one short of the limit", max.substr(1) + "\n" + max.substr(1), {max.substr(1), max.substr(1)}},
        {"NUL inside", std::string("ab\0cd\nef\n", 9), {"ab", "ef", ""}},
        {"CR LF, lone CR at the end", "x\r\ny\r", {"x", "y"}},
        {"two CRs keep one", "z\r\r\n", {"z\r", ""}},
        {"empty file", "", {""}},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        const auto path = dir / "raw.rnx";
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before the file is opened.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        for (bool inMemory : {false, true}) {
            SCOPED_TRACE(inMemory ? "in memory" : "file");
            RawFile f;
            // The in-memory run opens a name that was never written to the directory, so its lines
            // can come only from these bytes.
            const auto bytes = std::make_shared<const std::vector<unsigned char>>(c.bytes.begin(), c.bytes.end());
            if (inMemory)
                f.SetSource(NCFileSource(bytes, "absent.rnx"));
            f.Open(inMemory ? "absent.rnx" : path.c_str(), NCFile::ModeOf(std::ios::in), 0666);
            f.Seek(0, 0, true);
            NCString line;
            // The loop stops after ten lines, so a reader that never reports the end fails the
            // comparison instead of hanging.
            std::vector<std::string> lines;
            // Each line counts the bytes it took, its line end included: a
            // record line steps back by that count.
            for (long before = f.Position(); f.ReadLine(line) && lines.size() < 10; before = f.Position()) {
                lines.emplace_back(line.Chars());
                EXPECT_EQ(f.LastLineBytes(), f.Position() - before) << c.what << ", line " << lines.size();
            }
            EXPECT_EQ(lines, c.lines) << c.what;
            EXPECT_TRUE(f.AtEnd()) << c.what;
        }
    }
}

// The line before "b" has 200 characters. The backward read must return false for it and not a cut
// piece; lines of 80 are still read, as the test above shows.
TEST(RinexLineTest, LinesBeyondTheReachAreNotReadBackwards)
{
    testsupport::TempDir dir;
    RawFile f;
    f.Open(rinextest::writeLines(dir, "long.rnx", {"a", std::string(200, 'y'), "b"}),
           NCFile::ModeOf(std::ios::in), 0666);
    f.Seek(0, 2, true);
    NCString line;
    EXPECT_FALSE(f.ReadPreviousLine(line));
}

TEST(RinexLineTest, BlankLineBeforeDataEndsTheHeader)
{
    testsupport::TempDir dir;
    RawFile f;
    f.Open(rinextest::writeLines(dir, "b.rnx",
                                 {labelled("     2.10           O", "RINEX VERSION / TYPE"),
                                  labelled("", "MARKER NAME"), "", " 05  4  2  0  0  0.0000000  0  0"}),
           NCFile::ModeOf(std::ios::in), 0666);
    // There is no END OF HEADER line, so the blank line after MARKER NAME has to serve as the end,
    // and the next line read must be the epoch line.
    f.RewindToData();
    NCString line;
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line, " 05  4  2  0  0  0.0000000  0  0");
    RawFile g;
    g.Open(rinextest::writeLines(dir, "n.rnx", {labelled("     2.10           O", "RINEX VERSION / TYPE"), "x"}),
           NCFile::ModeOf(std::ios::in), 0666);
    // Here neither a blank line nor END OF HEADER stands among the lines written, so there is no
    // start of data to go to.
    EXPECT_THROW(g.RewindToData(), NXRinexDataFile);
}

}  // namespace
}  // namespace kestrova
