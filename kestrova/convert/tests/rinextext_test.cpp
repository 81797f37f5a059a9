/*
 * Tests the writing of RINEX text, from single numbers up to the finished file on disk. The number
 * tests compare AppendDNumber with fixed texts, then with PrintfDNumber, a second way to the same
 * text, over values drawn from a fixed seed. Small tables check dates, satellite labels and
 * comment lines. The RinexTextFile tests follow the path Create, Append, Commit and look at the
 * folder itself: the output name may change only at Commit, and a failed or dropped file may leave
 * nothing behind.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "kestrova/convert/rinextext.h"
#include "kestrova/convert/tests/rinexcheck.h"
#include "testsupport/realdata.h"

using namespace kestrova;

namespace {

// The same two roundings done by printf and strtod: 16 digits, read back,
// divided by ten and written to the field.
std::string PrintfDNumber(double value, int width, int decimals)
{
    // Serves nonzero values only: 0 would come out as +.0000D+01, while the writer is expected to
    // give .0000D+00 without a sign. The values drawn below are never zero.
    char digits[64], mantissa[64], field[96];
    std::snprintf(digits, sizeof digits, "%.15e", std::fabs(value));
    char* e = std::strchr(digits, 'e');
    // One is added because the dot moves in front of the first digit: 518400 prints as
    // 5.184...e+05 and becomes .5184 with exponent 6.
    const int exponent = std::atoi(e + 1) + 1;
    *e = '\0';
    // The division can round up to 1: 9.9999999999995 gives 1.000000000000 at 12 decimals. Only a
    // leading 0 is dropped afterwards, so that 1 stays.
    std::snprintf(mantissa, sizeof mantissa, "%.*f", decimals, std::strtod(digits, nullptr) / 10.0);
    const char* m = mantissa[0] == '0' ? mantissa + 1 : mantissa;
    std::snprintf(field, sizeof field, "%c%sD%c%02d", value < 0 ? '-' : '+', m, exponent < 0 ? '-' : '+',
                  std::abs(exponent));
    const std::string text = field;
    // A text wider than the field is kept whole; without the max, the negative difference would
    // become a huge count of blanks.
    return std::string(std::max<int>(0, width - static_cast<int>(text.size())), ' ') + text;
}

}  // namespace

TEST(DNumber, WritesTheFortranForm)
{
    struct Case {
        double value;
        int width, decimals;
        const char* text;
    };
    const Case cases[] = {
        {0.5, 12, 4, "  +.5000D+00"},
        {-0.025, 12, 4, "  -.2500D-01"},
        {0.0, 12, 4, "   .0000D+00"},
        {0.0, 19, 12, "  .000000000000D+00"},
        // 1e-11 is 9.999999999999999e-12 in binary: its mantissa rounds up.
        {1e-11, 19, 12, "+1.000000000000D-11"},
        {2.5e-11, 19, 12, " +.250000000000D-10"},
        {-3.49921174347e-05, 19, 12, " -.349921174347D-04"},
        {518400.0, 19, 12, " +.518400000000D+06"},
        // The mantissa rounds up to 1: the digit stays before the dot.
        {9.9999999999995, 19, 12, "+1.000000000000D+01"},
        {1.5e-120, 19, 12, "+.150000000000D-119"},
        // Rounded to 16 digits first (...964500000), then to the field: up,
        // where one rounding of the value would go down.
        {924.08272996449989, 19, 12, " +.924082729965D+03"},
    };
    for (const Case& c : cases) {
        std::string s;
        AppendDNumber(s, c.value, c.width, c.decimals);
        EXPECT_EQ(s, c.text) << c.value;
    }
}

TEST(DNumber, RoundsAsPrintfAndStrtod)
{
    // The fixed seed gives the same sequence of random bits on each run, so a failing value can be
    // met again.
    std::mt19937_64 random(20091218);
    std::vector<double> values;
    for (int i = 0; i < 200000; ++i) {
        // The exponents reach from below 2^-1022, where doubles lose digits, to near the largest
        // double, so three-digit decimal exponents occur as well.
        const double v = std::ldexp(std::uniform_real_distribution<double>(1.0, 2.0)(random),
                                    std::uniform_int_distribution<int>(-1070, 1020)(random));
        values.push_back(random() & 1 ? -v : v);
    }
    // Sixteen digits that lie at a half of the field's last place, and
    // either side of it, where the two roundings may part.
    for (int decimals : {4, 12})
        for (int offset = -12; offset <= 12; ++offset)
            for (int i = 0; i < 400; ++i) {
                // The weight of the field's last place within a 16-digit integer: 10^4 for 12
                // decimals, 10^12 for 4.
                const int64_t unit = static_cast<int64_t>(std::pow(10, 16 - decimals));
                // These bounds keep the sum below at 16 digits for each offset. For 12 decimals
                // places runs from 100000000000 to 999999999998.
                const int64_t places = std::uniform_int_distribution<int64_t>(1000000000000000 / unit,
                                                                              9999999999999999 / unit - 1)(random);
                // With 12 decimals and places 123456789012, offset -1 gives 1234567890124999,
                // which rounds down to ...012, and offset 1 gives 1234567890125001, which rounds
                // up to ...013.
                const std::string digits = std::to_string(places * unit + unit / 2 + offset);
                const std::string text = digits.substr(0, 1) + "." + digits.substr(1) + "e" +
                                         std::to_string(std::uniform_int_distribution<int>(-300, 300)(random));
                values.push_back(std::strtod(text.c_str(), nullptr));
            }
    // Each value goes through both field forms, also those built around the half of the other one.
    for (double v : values)
        for (const auto& [width, decimals] : {std::pair{19, 12}, std::pair{12, 4}}) {
            std::string s;
            AppendDNumber(s, v, width, decimals);
            // Stops at the first difference and prints the double in hexadecimal, which shows its
            // exact bits where decimal digits might not.
            ASSERT_EQ(s, PrintfDNumber(v, width, decimals)) << std::hexfloat << v;
        }
}

TEST(EpochCalendar, RoundsBeforeSplittingTheDate)
{
    struct Case {
        kestrova::NGPSTime time;
        int year, month, day, hour, minute;
        double seconds;
    };
    // The times are GPS week and seconds of the week. In week 1562, 515220 s is 5 days and 83220
    // s, or 23:07:00 on the sixth day. The case ending in 279.99999999 lies 1e-8 s before 23:08
    // and would print as 60.0000000 with seven decimals if the date were split first.
    const Case cases[] = {
        {kestrova::NGPSTime(0, 0.0), 1980, 1, 6, 0, 0, 0.0},
        {kestrova::NGPSTime(1562, 515220.0), 2009, 12, 18, 23, 7, 0.0},
        // Never 60 seconds: the minute carries.
        {kestrova::NGPSTime(1562, 515279.99999999), 2009, 12, 18, 23, 8, 0.0},
        {kestrova::NGPSTime(1042, 518400.0), 2000, 1, 1, 0, 0, 0.0},
        {kestrova::NGPSTime(1562, 515221.1234567), 2009, 12, 18, 23, 7, 1.1234567},
    };
    for (const Case& c : cases) {
        const EpochCalendar e = CalendarOf(c.time);
        EXPECT_EQ(e.year, c.year);
        EXPECT_EQ(e.month, c.month);
        EXPECT_EQ(e.day, c.day);
        EXPECT_EQ(e.hour, c.hour);
        EXPECT_EQ(e.minute, c.minute);
        EXPECT_NEAR(e.seconds, c.seconds, 1e-9);
    }
    // 2000 must give 0, not 100.
    EXPECT_EQ(CalendarOf(kestrova::NGPSTime(1042, 518400.0)).TwoDigitYear(), 0);
}

TEST(SatelliteLabels, NumberTheSystems)
{
    const struct {
        int satellite;
        char system;
        // GLONASS numbers are the satellite number less 37: 38 gives 1 and 61 gives 24. 35 and 62
        // lie outside both systems, get 'U' and keep their number.
        int number;
    } cases[] = {{1, 'G', 1}, {32, 'G', 32}, {38, 'R', 1}, {61, 'R', 24}, {35, 'U', 35}, {62, 'U', 62}};
    for (const auto& c : cases) {
        EXPECT_EQ(SatelliteSystem(c.satellite), c.system) << c.satellite;
        EXPECT_EQ(SatelliteLabelNumber(c.satellite), c.number) << c.satellite;
    }
}

TEST(CommentLines, BreakAtSixtyAndAtCarriageReturns)
{
    // Empty text writes no line, a lone newline turns into a blank, and the pair \r\n makes a
    // single break. Of 700 characters only ten lines of 60 are kept; the last 100 are dropped.
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {std::string(75, 'a'), {std::string(60, 'a'), std::string(15, 'a')}},
        {"first\r\nsecond", {"first", "second"}},
        {"one\ntwo", {"one two"}},
        {std::string(700, 'b'), std::vector<std::string>(10, std::string(60, 'b'))},
    };
    for (const auto& c : cases) {
        testsupport::TempDir dir;
        RinexTextFile f;
        ASSERT_TRUE(f.Create((dir / "h").string()));
        WriteCommentLines(f, c.text);
        ASSERT_TRUE(f.Commit());
        // Read only after Commit, because the file does not stand under its name before that.
        const auto lines = rinexcheck::ReadLines(dir / "h");
        ASSERT_EQ(lines.size(), c.lines.size()) << c.text;
        for (size_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(lines[i].size(), 80u);
            std::string content = lines[i].substr(0, 60);
            // For a line of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole
            // content is erased as intended.
            content.erase(content.find_last_not_of(' ') + 1);
            EXPECT_EQ(content, c.lines[i]);
            EXPECT_EQ(lines[i].substr(60), "COMMENT             ");
        }
    }
}

// Past a file size limit (its signal ignored) a write fails with EFBIG: the
// loss is reported, small or large pieces alike, and the file is not put in
// place. A file that cannot be started is refused.
TEST(RinexTextFile, ReportsLostWrites)
{
    testsupport::TempDir dir;
    const std::string path = (dir / "lost.09O").string();
    for (const size_t piece : {size_t{100}, size_t{100000}}) {
        // The limit is set in a child because it holds for the whole process, and lowering the
        // hard limit as well cannot be undone without privilege.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{50, 50};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            // Exit codes tell the failures apart: 2 when the file could not be created, 3 when
            // Commit succeeded or the error was not EFBIG.
            int code = 2;
            {
                // The inner block destroys the file before _exit, which runs no destructors; the
                // parent then expects an empty folder.
                RinexTextFile file;
                if (file.Create(path)) {
                    file.Append(std::string(10, 'x'));
                    file.Append(std::string(piece, 'y'));
                    code = !file.Commit() && file.Error() == EFBIG ? 0 : 3;
                }
            }
            ::_exit(code);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child ended by a signal fails here too, since WIFEXITED is then false.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << piece << ": status " << status;
        EXPECT_FALSE(std::filesystem::exists(path)) << piece;
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << piece;
    }

    RinexTextFile missing;
    EXPECT_FALSE(missing.Create("/nonexistent-folder/out.09O"));
    EXPECT_NE(missing.Error(), 0);
}

// Converting again into the names of earlier outputs: the earlier file stays
// whole until the new one is committed, and then none of it remains; a
// file dropped uncommitted leaves nothing behind.
TEST(RinexTextFile, ReplacesAnEarlierFileOnlyWhenCommitted)
{
    // A missing file reads as "(none)", the same text that earlier holds when there was no file,
    // so one comparison covers both cases.
    const auto slurp = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return in ? std::string((std::istreambuf_iterator<char>(in)), {}) : std::string("(none)");
    };
    // An earlier file longer than the new one would show a tail left by writing over it: 100000
    // then 10 bytes, and 11 then 10 for a single byte.
    const struct {
        size_t before;  // bytes of the earlier file; none when 0
        size_t now;
        bool committed;
    } cases[] = {
        {0, 10, true},          {100000, 10, true},     {11, 10, true},         {10, 100000, true},
        {100000, 70000, true},  {100000, 10, false},    {100000, 70000, false}, {0, 70000, false},
    };
    for (const auto& c : cases) {
        testsupport::TempDir dir;
        const std::string path = (dir / "again.09O").string();
        const std::string earlier = c.before > 0 ? std::string(c.before, 'o') : "(none)";
        if (c.before > 0)
            std::ofstream(path, std::ios::binary) << earlier;
        const std::string now(c.now, 'n');
        {
            // Without a Commit, the end of this block drops the file, and its destructor has to
            // clear what was written.
            RinexTextFile file;
            ASSERT_TRUE(file.Create(path));
            file.Append(now);
            // Close ends the writing but must not touch the output name; Commit still has to work
            // after it.
            ASSERT_TRUE(file.Close());
            EXPECT_TRUE(slurp(path) == earlier) << c.before << " then " << c.now << ", closed";
            if (c.committed) {
                ASSERT_TRUE(file.Commit());
            }
        }
        EXPECT_TRUE(slurp(path) == (c.committed ? now : earlier)) << c.before << " then " << c.now;
        size_t files = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
            ++files;
        // A temporary file left in the folder would raise the count above the single output, or
        // above zero where there was neither an earlier file nor a commit.
        EXPECT_EQ(files, c.committed || c.before > 0 ? 1u : 0u) << c.before << " then " << c.now;
    }
}

// Pieces above half the buffer bypass it; the file keeps every piece in
// order and a lost direct write is reported like a lost buffered one.
TEST(RinexTextFile, KeepsSmallAndLargePiecesInOrder)
{
    testsupport::TempDir dir;
    const std::string path = (dir / "pieces.09O").string();
    RinexTextFile file;
    ASSERT_TRUE(file.Create(path));
    std::string expected;
    char fill = 'a';
    // Each piece has its own letter, so pieces that change places show up even when the total size
    // is right.
    for (const size_t n : {10u, 70000u, 5u, 40000u, 30000u, 65536u, 1u}) {
        const std::string piece(n, fill++);
        file.Append(piece);
        expected += piece;
        // The count must include bytes still in the buffer: it reads 10, then 70010, then 70015,
        // and ends at 205552.
        EXPECT_EQ(file.Written(), expected.size());
    }
    ASSERT_TRUE(file.Commit());
    std::ifstream in(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    // Comparing inside EXPECT_TRUE makes a mismatch print the two sizes instead of some 200000
    // characters.
    EXPECT_TRUE(written == expected) << written.size() << " bytes for " << expected.size();
}
