/*
 * Checks the header of an observation file, line by line, against made-up statistics. One helper
 * builds statistics for a list of satellites, another writes a header from them to a temporary
 * file and reads it back, and the tests pick lines out by their label. The content settings decide
 * which systems and observation types are announced, while the counts, interval and times come
 * from the statistics. The last two tests leave the file out and check the program field and the
 * reading of offsets directly.
 */
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kestrova/convert/obsheader.h"
#include "kestrova/convert/tests/rinexcheck.h"
#include "testsupport/realdata.h"

using namespace kestrova;

namespace {

// The lines as read back from the file, without their line ends.
struct Header {
    std::vector<std::string> lines;
    // Lines whose label is `label`, content only.
    std::vector<std::string> With(const std::string& label) const
    {
        std::vector<std::string> out;
        // The label is matched as a prefix at offset 60, so callers need not pad it. The length is
        // tested first because compare throws on a line shorter than 60; a line of any other
        // length than 80 is passed over, and the caller's at(0) then throws.
        for (const auto& l : lines)
            if (l.size() == 80 && l.compare(60, label.size(), label) == 0)
                out.push_back(l.substr(0, 60));
        return out;
    }
};

// The lines are read into the result before the temporary folder goes away. The checks are EXPECT
// because a fatal assertion cannot be used in a function that returns a value.
Header Write(const RinexObsStats& stats, const ObsHeaderContent& content,
             const RinexHeaderInfo& info = RinexHeaderInfo(),
             const PKestrovaProgramID& id = MakeProgramId("orbelle", 3, 1))
{
    testsupport::TempDir dir;
    RinexTextFile f;
    EXPECT_TRUE(f.Create((dir / "h.09O").string()));
    WriteObsHeader(f, info, stats, id, content);
    EXPECT_TRUE(f.Commit());
    return Header{rinexcheck::ReadLines(dir / "h.09O")};
}

// Satellite numbers start at one and the arrays at zero. Satellite 5 gets 105 epochs and the
// values 105, 95, 105, 3, 85, 75 and 65, all derived from its number, so a count taken from the
// wrong satellite or type shows.
RinexObsStats Seen(const std::vector<int>& sats)
{
    RinexObsStats s;
    for (int n : sats) {
        s.satEpochs[n - 1] = 100 + n;
        // L1 L2 C1 C2 P2 D1 D2: fewer values than epochs where signals drop.
        const int32_t values[7] = {100 + n, 90 + n, 100 + n, 3, 80 + n, 70 + n, 60 + n};
        std::copy(std::begin(values), std::end(values), s.satValues[n - 1]);
    }
    // 23:07:00, with the last epoch 45 seconds later.
    s.firstEpoch = kestrova::NGPSTime(1562, 515220.0);
    s.lastEpoch = kestrova::NGPSTime(1562, 515265.0);
    s.interval = 1.0;
    return s;
}

}  // namespace

TEST(ObsHeader, SystemAndSatellitesFollowWhatWasSeen)
{
    const struct {
        const char* name;
        std::vector<int> sats;
        bool gpsOnly;
        const char* system;
        int listed;
    } cases[] = {
        {"GPS", {3, 7}, false, "GPS", 2},
        {"GLONASS only", {38, 45}, false, "R", 2},
        {"mixed", {3, 45}, false, "MIXED", 2},
        {"mixed, GPS only", {3, 45}, true, "GPS", 1},
    };
    for (const auto& c : cases) {
        ObsHeaderContent content;
        // Both flags say what the file holds, whatever gpsOnly says; in the last case GLONASS is
        // present, yet the header has to say GPS and list one satellite.
        for (int n : c.sats)
            (n <= 32 ? content.hasGPS : content.hasGLONASS) = true;
        content.gpsOnly = c.gpsOnly;
        const Header h = Write(Seen(c.sats), content);
        ASSERT_FALSE(h.lines.empty());
        EXPECT_EQ(h.lines[0].substr(0, 40), "     2.11           OBSERVATION DATA    ") << c.name;
        EXPECT_EQ(h.lines[0].substr(40, std::string(c.system).size()), c.system) << c.name;
        EXPECT_EQ(std::stoi(h.With("# OF SATELLITES").at(0)), c.listed) << c.name;
        EXPECT_EQ(h.With("PRN / # OF OBS").size(), static_cast<size_t>(c.listed)) << c.name;
    }
}

TEST(ObsHeader, EveryLineHoldsItsLabelInColumn61)
{
    RinexHeaderInfo info;
    info.markerName = std::string(70, 'M');  // cut to its field, never shifted
    info.comments = "a comment";
    // The values are, in order, dual frequency, has GPS, has GLONASS, GPS only, no C2, and
    // Doppler, which is on when left out.
    ObsHeaderContent content{true, true, true, false, false};
    const Header h = Write(Seen({1, 2, 3, 4, 5, 6, 7, 8, 40}), content, info);
    for (const auto& l : h.lines)
        EXPECT_EQ(l.size(), 80u) << l;
    EXPECT_EQ(h.lines.back().substr(60), "END OF HEADER       ");
    EXPECT_EQ(h.With("MARKER NAME").at(0), std::string(60, 'M'));
    EXPECT_EQ(h.With("COMMENT").size(), 1u);
}

TEST(ObsHeader, SatelliteWavelengthLinesHoldSevenEach)
{
    ObsHeaderContent dual{true, true, false, false, true};
    // A line has room for two factors, a count and seven satellites of six characters each, 60 in
    // all. Nine satellites therefore take a line of seven and a line of two, after the default
    // line that names none.
    const Header nine = Write(Seen({1, 2, 3, 4, 5, 6, 7, 8, 9}), dual);
    const auto w = nine.With("WAVELENGTH FACT L1/2");
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0], "     1     1" + std::string(48, ' '));
    EXPECT_EQ(w[1], "     1     1     7   G 1   G 2   G 3   G 4   G 5   G 6   G 7");
    EXPECT_EQ(w[2], "     1     1     2   G 8   G 9" + std::string(30, ' '));

    // No satellite was seen, yet a line with the count 0 is still written. On a single-frequency
    // file its L2 factor is 0.
    ObsHeaderContent single{false, false, false, false, true};
    const Header none = Write(Seen({}), single);
    const auto v = none.With("WAVELENGTH FACT L1/2");
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[1], "     1     0     0" + std::string(42, ' '));
    EXPECT_EQ(none.With("# / TYPES OF OBSERV").at(0).substr(0, 24), "     3    L1    C1    D1");
}

// Each type's field holds the values of that type, not the epochs; with
// "no C2" the P2 field counts every L2 code.
TEST(ObsHeader, CountsAreTheValuesOfEachType)
{
    // With C2 left out, P2 takes both L2 codes: 3 + 85 = 88 for satellite 5 and 3 + 120 = 123 for
    // satellite 40, which is slot 3.
    ObsHeaderContent content{true, true, true, false, true};
    const Header h = Write(Seen({5, 40}), content);
    const auto prn = h.With("PRN / # OF OBS");
    ASSERT_EQ(prn.size(), 2u);
    EXPECT_EQ(prn[0], "   G 5   105    95   105    88    75    65                  ");
    EXPECT_EQ(prn[1], "   R 3   140   130   140   123   110   100                  ");
    EXPECT_EQ(h.With("# / TYPES OF OBSERV").at(0).substr(0, 42),
              "     6    L1    L2    C1    P2    D1    D2");
}

// Without a Doppler value in the file D1 and D2 are not announced, and the
// counts follow the types that are.
TEST(ObsHeader, TypesWithoutValuesAreNotAnnounced)
{
    // On a single-frequency file the C2 choice has no effect, since neither L2 code is announced.
    // Each expected count stands in the same position as its type.
    const struct {
        bool dual, noC2, doppler;
        const char* types;
        const char* counts;
    } cases[] = {
        {false, true, true, "     3    L1    C1    D1", "   G 5   105   105    75"},
        {false, true, false, "     2    L1    C1", "   G 5   105   105"},
        {true, true, false, "     4    L1    L2    C1    P2", "   G 5   105    95   105    88"},
        {true, false, true, "     7    L1    L2    C1    C2    P2    D1    D2",
         "   G 5   105    95   105     3    85    75    65"},
        {true, false, false, "     5    L1    L2    C1    C2    P2", "   G 5   105    95   105     3    85"},
    };
    for (const auto& c : cases) {
        ObsHeaderContent content{c.dual, true, false, false, c.noC2, c.doppler};
        const Header h = Write(Seen({5}), content);
        const std::string types = h.With("# / TYPES OF OBSERV").at(0);
        // The expected texts leave out the trailing blanks, so they are padded to the 60
        // characters before the label.
        EXPECT_EQ(types, c.types + std::string(60 - std::strlen(c.types), ' ')) << c.types;
        const std::string counts = h.With("PRN / # OF OBS").at(0);
        EXPECT_EQ(counts, c.counts + std::string(60 - std::strlen(c.counts), ' ')) << c.types;
    }
}

TEST(ObsHeader, IntervalAndTimesFollowTheStatistics)
{
    // A week in seconds, 604800.000, just fills the ten characters of the field.
    const struct {
        double interval;
        const char* line;  // empty: no INTERVAL line
    } cases[] = {{1.0, "     1.000"}, {900.0, "   900.000"}, {604800.0, "604800.000"}, {0.0, ""}};
    for (const auto& c : cases) {
        RinexObsStats s = Seen({3});
        s.interval = c.interval;
        const Header h = Write(s, {false, true, false, false, true});
        const auto lines = h.With("INTERVAL");
        if (*c.line == '\0') {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].substr(0, 10), c.line);
        }
        EXPECT_EQ(h.With("TIME OF FIRST OBS").at(0),
                  "  2009    12    18    23     7    0.0000000     GPS         ");
        EXPECT_EQ(h.With("TIME OF LAST OBS").at(0).substr(0, 43),
                  "  2009    12    18    23     7   45.0000000");
    }
}

TEST(ObsHeader, ProgramFieldCutsVersionsToFourDigits)
{
    // Two fields of 20 characters come before the date. Major version 12345 is cut to 1234, which
    // keeps the agency at offset 20.
    const std::string pgm = MakePgmRunByDate(MakeProgramId("orbelle", 12345, 67), "agency");
    EXPECT_EQ(pgm.substr(0, 40), "orbelle  v1234.67   agency              ");
    EXPECT_EQ(pgm.size(), 60u);
    // "%d-%b-%y %H:%M" in English whatever the locale.
    EXPECT_EQ(pgm[42], '-');
}

TEST(ObsHeader, OffsetsThatAreNoNumbersReadAsZero)
{
    // The offsets are typed text. One that does not parse becomes 0.0 and leaves its neighbours as
    // they are.
    PKestrovaOptions opt;
    opt.antennaHeight = "1.500";
    opt.eastOffset = "east";
    opt.northOffset = "-2.25";
    const RinexHeaderInfo info = BuildHeaderInfo(opt, NReceiverHeader());
    EXPECT_DOUBLE_EQ(info.deltaH, 1.5);
    EXPECT_DOUBLE_EQ(info.deltaE, 0.0);
    EXPECT_DOUBLE_EQ(info.deltaN, -2.25);
}
