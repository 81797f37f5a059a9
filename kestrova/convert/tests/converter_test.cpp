// The converter's first-pass search and its handling of inputs and outputs.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/io/nativeorb/tests/kvorbfixture.h"
#include "classlib/io/vavuzod/nvavorb.h"
#include "kestrova/convert/converter.h"
#include "kestrova/convert/driver.h"
#include "kestrova/convert/inputheader.h"
#include "kestrova/convert/tests/rinexcheck.h"
#include "testsupport/realdata.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

// The stream is binary, so two results compare byte for byte with no line-end translation. A file
// that cannot be opened reads as an empty string, not as an error, so a comparison with real
// content fails in that case.
std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Records what the converter tells the progress display; cancels at a
// position when asked to.
class RecordingProgress : public PProgressBarAbstract {
public:
    // A negative position, the default, means the display does not cancel.
    explicit RecordingProgress(int64_t cancelAt = -1) : cancelAt_(cancelAt) {}
    void Setup(const std::string& t, int64_t s, bool) override
    {
        // SetText writes to the same member, so title holds whichever text came last.
        title = t;
        size = s;
    }
    void Show() override {}
    // Returning false is the request to stop. With cancelAt 1000, position 999 goes on and 1000 or
    // anything beyond it cancels, so the converter need not land on the exact value. The position
    // is stored first, so last also holds the one that cancelled.
    bool SetPosition(int64_t p) override
    {
        last = p;
        return cancelAt_ < 0 || p < cancelAt_;
    }
    void Close() override { closed = true; }
    void SetText(const std::string& t) override { title = t; }
    std::string title;
    int64_t size = 0, last = 0;
    bool closed = false;

private:
    int64_t cancelAt_;
};

// The outputs go to a temporary folder, so a test can look for files there without meeting those
// of another test.
struct Outputs {
    testsupport::TempDir dir;
    ConversionFileNames Names(const fs::path& input) const
    {
        // The order is observation output, GPS navigation output, GLONASS navigation output,
        // observation input, orbit input. The one input is given twice because a receiver file
        // supplies both its observations and its orbits.
        return {(dir / "ours.09O").string(), (dir / "ours.09N").string(), (dir / "ours.09G").string(),
                input.string(), input.string()};
    }
};

PKestrovaOptions OptionsFor(const fs::path& input, bool gpsOnly = false)
{
    PKestrovaOptions opt;
    // EXPECT is used because an ASSERT can only stand in a function that returns void. A header
    // that cannot be read marks the test as failed, and the options are still returned.
    EXPECT_TRUE(ReadInputHeader(opt, input.c_str()));
    // The switches are set after the header is read, so the test's choice is the one that stands.
    opt.gpsOnly = gpsOnly;
    opt.alignedOnly = false;
    return opt;
}

}  // namespace

TEST(IntervalSearch, FindsTheGridOfAnySpan)
{
    // An expected interval of 0 means no grid was found, and the first epoch is then simply the
    // first one added. For 12, 30, 60, 90 the grid is 30 s and the first epoch moves from 12 to
    // 30, the first multiple of 30. An epoch at 11.5 before a 1 Hz run stays the first epoch. The
    // 1200 s case is 120000 hundredths of a second, more than the 65535 that 16 bits hold.
    const struct {
        const char* name;
        std::vector<double> seconds;  // of week 1562
        double interval;
        double first;  // seconds of the first epoch on the grid
    } cases[] = {
        {"1 Hz", {100, 101, 102, 103}, 1.0, 100},
        {"30 s, first off the grid", {12, 30, 60, 90}, 30.0, 30},
        {"1.5 s is no grid", {0, 1.5, 3, 4.5}, 0.0, 0},
        {"one epoch", {42}, 0.0, 42},
        {"15 min", {900, 1800, 2700}, 900.0, 900},
        {"20 min, past 16-bit hundredths", {1200, 2400}, 1200.0, 1200},
        {"5 Hz", {10.0, 10.2, 10.4, 10.6}, 0.2, 10.0},
        // The most common grid, not one odd epoch's.
        {"1 Hz, one epoch at x.5", {100, 101, 102, 102.5, 103, 104, 105}, 1.0, 100},
        {"1 Hz then 5 Hz", {100, 101, 102, 102.2, 102.4, 102.6, 102.8, 103}, 0.2, 100},
        {"1 Hz after an epoch at x.5", {11.5, 12, 13, 14, 15}, 1.0, 11.5},
    };
    for (const auto& c : cases) {
        // Each case needs a fresh search, since the epochs added to one accumulate.
        IntervalSearch s;
        for (double t : c.seconds)
            s.Add(kestrova::NGPSTime(1562, t));
        // The tolerance is there for intervals such as 0.2 s, which have no exact binary form.
        EXPECT_NEAR(s.Interval(), c.interval, 1e-9) << c.name;
        EXPECT_NEAR(s.FirstEpoch().Seconds(), c.first, 1e-9) << c.name;
        EXPECT_EQ(s.FirstEpoch().Week(), 1562) << c.name;
        // The last epoch is the last one added as it stands, on the grid or not, so it is compared
        // without the wider tolerance.
        EXPECT_DOUBLE_EQ(s.LastEpoch().Seconds(), c.seconds.back()) << c.name;
    }
    // Both epochs lie at second 0 of their week, so an interval taken from the seconds alone would
    // be 0. The week number has to count: one week is 7 * 86400 = 604800 s.
    IntervalSearch week;
    week.Add(kestrova::NGPSTime(1562, 0));
    week.Add(kestrova::NGPSTime(1563, 0));
    EXPECT_DOUBLE_EQ(week.Interval(), 604800.0);
}

TEST(Converter, RefusesAnInputNoReaderRecognises)
{
    Outputs out;
    const fs::path input = out.dir / "notes.txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // converter opens the file.
    std::ofstream(input) << "not a receiver file\n";
    PRinexConverter c(MakeProgramId("orbelle", 3, 1));
    ConversionCounts counts;
    // The options are not filled from a header here, so Convert itself has to find out that the
    // input is unusable.
    PKestrovaOptions opt;
    opt.gpsOnly = false;
    EXPECT_EQ(c.Convert(opt, out.Names(input), counts, nullptr), kInvalidInput);
    // Status repeats the result of the last Convert.
    EXPECT_EQ(c.Status(), kInvalidInput);
    // No empty files are left behind.
    EXPECT_FALSE(fs::exists(out.dir / "ours.09O"));
    EXPECT_FALSE(fs::exists(out.dir / "ours.09N"));
    EXPECT_FALSE(fs::exists(out.dir / "ours.09G"));
    EXPECT_EQ(counts.observations, 0);
    // A failed header read must not leave half-filled options behind; the antenna height stands in
    // for the rest.
    PKestrovaOptions untouched;
    EXPECT_FALSE(ReadInputHeader(untouched, input.c_str()));
    EXPECT_TRUE(untouched.antennaHeight.empty());
}

TEST(Converter, NeverWritesOverItsInput)
{
    ORBELLE_REAL_DATA(real, "rcvraw/oem3_20090410.gps");
    Outputs out;
    fs::create_directory(out.dir / "sub");
    const fs::path input = out.dir / "input.gps";
    // The test works on a copy, so a failure that did overwrite the input would not damage the
    // real data.
    fs::copy_file(real, input);
    fs::create_symlink(input, out.dir / "link.gps");
    const std::string before = Slurp(input);
    // None of the three spellings equals the input's path as text. They reach it through a parent
    // step, a symbolic link and a dot, so a plain string comparison would miss each of them.
    const std::string spellings[] = {(out.dir / "sub" / ".." / "input.gps").string(),
                                     (out.dir / "link.gps").string(), (out.dir / "." / "input.gps").string()};
    for (const std::string& same : spellings) {
        for (int which = 0; which < 3; ++which) {
            // The names are made anew in each round, so exactly one output collides with the input
            // at a time: three spellings by three outputs make nine rounds.
            ConversionFileNames f = out.Names(input);
            (which == 0 ? f.obsOutput : which == 1 ? f.gpsNavOutput : f.gloNavOutput) = same;
            EXPECT_TRUE(HasNameConflict(f)) << same;
            PRinexConverter c(MakeProgramId("orbelle", 3, 1));
            ConversionCounts counts;
            EXPECT_EQ(c.Convert(OptionsFor(input), f, counts, nullptr), kCannotCreateOutput) << same;
            // Comparing the content catches an output that was opened, and so emptied, before the
            // conflict was noticed.
            EXPECT_EQ(Slurp(input), before) << same;
        }
    }
    // The ordinary names are the counter-check: a test for conflicts that said yes to everything
    // would pass the loop above.
    EXPECT_FALSE(HasNameConflict(out.Names(input)));
}

// Outputs not made yet are one file when their spellings lead to one path;
// a way back up through a missing folder may lead to the input.
TEST(Converter, NamesOfFilesNotMadeYetConflictByWhereTheyLead)
{
    Outputs out;
    const fs::path input = out.dir / "input.gps";
    std::ofstream(input) << "x";
    fs::create_directory(out.dir / "sub");
    // A link to a folder gives files that do not exist yet a second path, which has to be followed
    // through the folder because there is no file to resolve.
    fs::create_directory_symlink(out.dir / "sub", out.dir / "link");
    const std::string a = (out.dir / "sub" / "a.o").string();
    // The file a.o is not created at any point, so the conflict must be found without asking the
    // file system whether two existing files are the same. In "sub/missing/../a.o" the missing
    // folder cancels out and leaves sub/a.o, while "sub/missing/a.o" stays a different place.
    const struct {
        std::string obs, gps;
        bool conflict;
    } kCases[] = {
        {a, (out.dir / "sub" / "." / "a.o").string(), true},
        {a, (out.dir / "sub" / "missing" / ".." / "a.o").string(), true},
        {a, (out.dir / "link" / "a.o").string(), true},
        {a, (out.dir / "." / "link" / ".." / "sub" / "a.o").string(), true},
        {(out.dir / "missing" / ".." / "input.gps").string(), a, true},
        {a, (out.dir / "sub" / "a.n").string(), false},
        {a, (out.dir / "a.o").string(), false},
        {a, (out.dir / "sub" / "missing" / "a.o").string(), false},
    };
    for (const auto& c : kCases) {
        ConversionFileNames f = out.Names(input);
        f.obsOutput = c.obs;
        f.gpsNavOutput = c.gps;
        EXPECT_EQ(HasNameConflict(f), c.conflict) << c.obs << " " << c.gps;
        // Swapping the two outputs shows that the answer does not depend on which of them has the
        // unusual spelling.
        std::swap(f.obsOutput, f.gpsNavOutput);
        EXPECT_EQ(HasNameConflict(f), c.conflict) << c.gps << " " << c.obs;
    }
}

TEST(Converter, CancelInTheFirstPassLeavesTheEarlierFiles)
{
    ORBELLE_REAL_DATA(input, "rcvraw/oemv_200911218.gps");
    Outputs out;
    // Position 1000 comes early in the first pass, before outputs are opened, which is why the
    // files checked below are untouched.
    RecordingProgress progress(1000);
    PRinexConverter c(MakeProgramId("orbelle", 3, 1));
    ConversionCounts counts;
    // A navigation file of an earlier run stays as it was.
    std::ofstream(out.dir / "ours.09N") << "earlier\n";
    EXPECT_EQ(c.Convert(OptionsFor(input), out.Names(input), counts, &progress), kCancelled);
    EXPECT_FALSE(fs::exists(out.dir / "ours.09O"));
    EXPECT_EQ(Slurp(out.dir / "ours.09N"), "earlier\n");
    EXPECT_FALSE(fs::exists(out.dir / "ours.09G"));
    // The title holds the bare file names in capitals, without their folders.
    EXPECT_EQ(progress.title, "OEMV_200911218.GPS -> OURS.09O");
    // The scale is twice the input's size because the file is read through twice, once for each
    // pass.
    EXPECT_EQ(progress.size, 2 * static_cast<int64_t>(fs::file_size(input)));
    EXPECT_TRUE(progress.closed);
}

TEST(Converter, ProgressRunsOverBothPasses)
{
    ORBELLE_REAL_DATA(input, "rcvraw/oemv_200911218.gps");
    Outputs out;
    RecordingProgress progress;
    PRinexConverter c(MakeProgramId("orbelle", 3, 1));
    ConversionCounts counts;
    ASSERT_EQ(c.Convert(OptionsFor(input), out.Names(input), counts, &progress), kConverted);
    // A position beyond half the scale can only come from the second pass.
    EXPECT_GT(progress.last, progress.size / 2);
    EXPECT_LE(progress.last, progress.size);
    EXPECT_TRUE(progress.closed);
}

TEST(Converter, GpsOnlyLeavesGlonassOut)
{
    ORBELLE_REAL_DATA(input, "rcvraw/oemv_200911218.gps");
    Outputs out;
    PRinexConverter c(MakeProgramId("orbelle", 3, 1));
    ConversionCounts counts;
    ASSERT_EQ(c.Convert(OptionsFor(input, true), out.Names(input), counts, nullptr), kConverted);
    EXPECT_FALSE(fs::exists(out.dir / "ours.09G"));
    EXPECT_EQ(counts.gloOrbits, 0);
    const auto lines = rinexcheck::ReadLines(out.dir / "ours.09O");
    ASSERT_FALSE(lines.empty());
    // In a RINEX 2 header the satellite system stands at column 41 of the first line, index 40
    // here. A mixed file would not say GPS there.
    EXPECT_EQ(lines[0].substr(40, 5), "GPS  ");
    bool header = true;
    for (const auto& l : lines) {
        // Header lines are passed over because their text may well contain a letter R.
        if (header) {
            header = l.find("END OF HEADER") == std::string::npos;
            continue;
        }
        // On an epoch line the flag is at index 28 and the satellite list starts at index 32;
        // GLONASS satellites are listed as R and a number. The length is tested first so that
        // neither access runs past a short line.
        if (l.size() >= 32 && l[28] == '0') {
            EXPECT_EQ(l.find('R', 32), std::string::npos) << l;
        }
    }
}

TEST(Converter, InputHeaderGivesHeightAndOffsets)
{
    ORBELLE_REAL_DATA(input, "rcvraw/oemv_200911218.gps");
    PKestrovaOptions opt;
    ASSERT_TRUE(ReadInputHeader(opt, input.c_str()));
    // The values are text with three decimals, so a zero height reads "0.000" and not an empty
    // string.
    EXPECT_EQ(opt.antennaHeight, "0.000");
    EXPECT_EQ(opt.eastOffset, "0.000");
    EXPECT_EQ(opt.northOffset, "0.000");
    EXPECT_EQ(opt.siteObsList.Count(), 0);
}

TEST(Converter, NativeGpsOrbitsAreLeftOutAndCounted)
{
    // Native GPS orbit records cannot hold OmegaDot's high bytes and IDOT:
    // the orbits are left out of the navigation file and the result says so.
    using namespace kvorbfixture;
    ORBELLE_REAL_DATA(input, "rcvraw/oemv_200911218.gps");
    Outputs out;
    NVavUzodOrbitLoader source(input.c_str());
    Bytes b = header(7, 2, 0);
    int orbits = 0;
    // The first call asks for the first orbit and later ones for the next. The loop ends after
    // three orbits, and the ASSERT ends the test if the source has fewer.
    for (int mode = kReadFirst; orbits < 3; mode = kReadNext) {
        // The loader returns a bare pointer that the caller owns.
        std::unique_ptr<NGPSOrbit> o(source.GetGPSOrbit(mode));
        ASSERT_TRUE(o);
        b = join({b, gpsRecord(*o)});
        ++orbits;
    }
    const fs::path native = out.dir / "orbits.eph";
    std::ofstream(native, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                  static_cast<std::streamsize>(b.size()));
    ConversionFileNames names = out.Names(input);
    // Only the orbit input changes. The observations still come from the receiver file, so the
    // conversion succeeds although no orbit can be used.
    names.ephInput = native.string();
    PRinexConverter c(MakeProgramId("orbelle", 3, 1));
    ConversionCounts counts;
    ASSERT_EQ(c.Convert(OptionsFor(input, true), names, counts, nullptr), kConverted);
    EXPECT_GT(counts.observations, 0);
    EXPECT_EQ(counts.gpsOrbits, 0);
    EXPECT_EQ(counts.gpsOrbitsLeftOut, 3);
    // With all three orbits left out there is nothing to write, and no empty navigation file
    // appears.
    EXPECT_FALSE(fs::exists(names.gpsNavOutput));
    const std::string text = ConversionDriver::ResultText(counts);
    EXPECT_NE(text.find("GPS orbits left out: 3. "), std::string::npos) << text;
    EXPECT_NE(text.find("kilometres off"), std::string::npos) << text;
    // With no orbits left out, the result text must not mention them at all.
    EXPECT_EQ(ConversionDriver::ResultText({10, 2, 0}).find("left out"), std::string::npos);
}
