/*
 * Checks the text of observation epochs: the epoch line with its satellite list, the records below
 * it, and the number and time fields they are built from. Small helpers make measurements and
 * epochs, a layout picks the observation types, and the formatter appends to a string that is
 * split into lines for comparison. The number and time fields are compared with what printf gives
 * for the same values, over hand-picked edge cases and a repeatable sweep.
 */
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kestrova/convert/obsepoch.h"
#include "kestrova/convert/tests/rinexcheck.h"

using namespace kestrova;

namespace {

// Every observable gets a different value, so a swapped column shows. The fractions are exact in
// binary, which keeps rounding out of the expected texts. By default both phases are continuous;
// clearing the flags is how a test asks for cycle slips.
NSatMeas Meas(int sat, int flags = NSatMeas::kL1Continuous | NSatMeas::kL2Continuous)
{
    NSatMeas m;
    m.satellite = sat;
    m.L1 = 100000000.125;
    m.L2 = 80000000.25;
    m.C1 = 20000000.5;
    m.L2Code = 20000001.75;
    m.D1 = -1000.5f;
    m.D2 = -800.25f;
    m.flags = flags;
    return m;
}

// Satellites keep the order they are given in, which the labelling tests rely on.
NReceiverEpoch Epoch(std::initializer_list<int> sats)
{
    NReceiverEpoch e;
    e.time = kestrova::NGPSTime(1562, 515250.0);  // 2009-12-18 23:07:30
    for (int s : sats)
        e.AddSatMeas(Meas(s));
    return e;
}

}  // namespace

TEST(ObsEpoch, ListsTwelveSatellitesAPerLine)
{
    // The epoch line has 32 leading characters and three per satellite: 8 give 32 + 24 = 56, and
    // 12 fill it at 68. With 14, two are left for a continuation line of 32 + 6 = 38.
    const struct {
        int count;
        std::vector<size_t> lineLengths;  // epoch line and continuations
    } cases[] = {{8, {56}}, {12, {68}}, {14, {68, 38}}, {25, {68, 68, 35}}};
    for (const auto& c : cases) {
        NReceiverEpoch e;
        e.time = kestrova::NGPSTime(1562, 515250.0);
        for (int s = 1; s <= c.count; ++s)
            e.AddSatMeas(Meas(s));
        std::string out;
        // The layout's values are, in order, dual frequency, GPS only, no C2, and Doppler, which
        // is on when left out. This layout has three types, so each satellite takes one record
        // line.
        FormatObsEpoch(out, e, {false, false, true});
        const auto lines = rinexcheck::SplitLines(out);
        ASSERT_EQ(lines.size(), c.lineLengths.size() + static_cast<size_t>(c.count));
        // The count is right-aligned to end at character 32, hence one blank fewer from ten
        // satellites on.
        EXPECT_EQ(lines[0].substr(0, 32), " 09 12 18 23  7 30.0000000  0" + std::string(c.count < 10 ? "  " : " ") +
                                              std::to_string(c.count));
        for (size_t i = 0; i < c.lineLengths.size(); ++i) {
            EXPECT_EQ(lines[i].size(), c.lineLengths[i]) << c.count;
            if (i > 0) {
                EXPECT_EQ(lines[i].substr(0, 32), std::string(32, ' '));
            }
        }
    }
}

TEST(ObsEpoch, GpsOnlyWritesExactlyTheGpsSatellitesItCounts)
{
    // GLONASS first in the epoch's order: the count and the records agree.
    std::string out;
    FormatObsEpoch(out, Epoch({40, 5, 61, 12}), {false, true, true});
    const auto lines = rinexcheck::SplitLines(out);
    // One epoch line and two records: 40 and 61 are dropped from the list, the count and the
    // records alike.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(26), "  0  2G 5G12");
}

TEST(ObsEpoch, LabelsGlonassAndOtherNumbers)
{
    std::string out;
    // GLONASS slots are the number less 37, so 38 is R 1 and 61 is R24. 33 lies between the GPS
    // and GLONASS ranges and keeps its number under the letter U.
    FormatObsEpoch(out, Epoch({38, 61, 33, 7}), {false, false, true});
    EXPECT_EQ(rinexcheck::SplitLines(out)[0].substr(29), "  4R 1R24U33G 7");
}

TEST(ObsEpoch, RecordsFollowTheAnnouncedTypes)
{
    const int continuous = NSatMeas::kL1Continuous | NSatMeas::kL2Continuous;
    // A value takes 14 characters plus two for its flags, five to a line, so a sixth type starts a
    // second line. The digit right after a phase is 0 when it is continuous and 1 after a slip:
    // 100000000.125 reads .1250 or .1251. When C2 and P2 are both announced, the L2 code goes into
    // one of them by its civil-code flag and the other reads 0.000.
    const struct {
        const char* name;
        ObsEpochLayout layout;
        int flags;
        std::vector<std::string> lines;
    } cases[] = {
        {"L1 C1 D1", {false, false, true}, continuous,
         {" 100000000.1250   20000000.500       -1000.500"}},
        {"L1 L2 C1 P2 D1 D2", {true, false, true}, continuous,
         {" 100000000.1250   80000000.2500   20000000.500    20000001.750       -1000.500",
          "      -800.250"}},
        {"P-code into P2", {true, false, false}, continuous,
         {" 100000000.1250   80000000.2500   20000000.500           0.000    20000001.750",
          "     -1000.500        -800.250"}},
        {"civil code into C2", {true, false, false}, continuous | NSatMeas::kL2CivilCode,
         {" 100000000.1250   80000000.2500   20000000.500    20000001.750           0.000",
          "     -1000.500        -800.250"}},
        {"cycle slips", {true, false, true}, 0,
         {" 100000000.1251   80000000.2501   20000000.500    20000001.750       -1000.500",
          "      -800.250"}},
        // A recording without Doppler: D1 and D2 are no types.
        {"L1 C1", {false, false, true, false}, continuous, {" 100000000.1250   20000000.500"}},
        {"L1 L2 C1 P2", {true, false, true, false}, continuous,
         {" 100000000.1250   80000000.2500   20000000.500    20000001.750"}},
        {"L1 L2 C1 C2 P2", {true, false, false, false}, continuous,
         {" 100000000.1250   80000000.2500   20000000.500           0.000    20000001.750"}},
    };
    for (const auto& c : cases) {
        NReceiverEpoch e;
        e.time = kestrova::NGPSTime(1562, 515250.0);
        e.AddSatMeas(Meas(3, c.flags));
        std::string out;
        FormatObsEpoch(out, e, c.layout);
        const auto lines = rinexcheck::SplitLines(out);
        ASSERT_EQ(lines.size(), 1 + c.lines.size()) << c.name;
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(lines[i + 1], c.lines[i]) << c.name;
    }
}

TEST(ObsEpoch, ValuesTooWideForTheFieldAreLeftBlank)
{
    std::string out;
    // 1e12 needs 17 characters with its decimals. The field becomes 14 blanks, so the next value
    // still starts in its own column.
    AppendFixed14_3(out, 1e12);
    AppendFixed14_3(out, -123.4567);
    EXPECT_EQ(out, std::string(14, ' ') + "      -123.457");
}

// The field's digits are the correctly rounded decimals (what "%14.3f"
// prints), ties and values a hair either side of a half included.
TEST(ObsEpoch, FixedValuesAreTheCorrectlyRoundedDecimals)
{
    // 0.0625 and 0.1875 are exact ties in binary and go to the even digit, 0.062 and 0.188.
    // Negative values that round to zero keep their sign, as printf does.
    std::vector<double> values = {0.0, -0.0, 0.0004, -0.0004, 0.0005, -0.0005, 0.0625, -0.0625, 0.1875,
                                  1.0005, 2.0015, 123.4565, -123.4565, 999.9995, 9999999999.999,
                                  -9999999999.999, 9999999999.9994, 20000000.5, 100000000.125,
                                  std::nextafter(0.0625, 1.0), std::nextafter(0.0625, 0.0),
                                  std::nextafter(2.5e-3, 1.0), 1e-300, 4503599627.3705};
    // A fixed sweep over every magnitude the field holds, and over values
    // whose thousandths end in exactly or almost a half.
    uint64_t state = 12345;
    // A fixed seed makes each run test the same numbers. The shift leaves 53 bits, which a double
    // holds exactly, and dividing by 2^53 below gives a unit in [0, 1). Adding or reordering calls
    // changes the whole sweep.
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 11;
    };
    for (int i = 0; i < 200000; ++i) {
        const double unit = static_cast<double>(next()) / 9007199254740992.0;
        const double magnitude = std::pow(10.0, static_cast<int>(next() % 14) - 3);
        const double v = (next() & 1 ? -1 : 1) * unit * magnitude;
        values.push_back(v);
        // Moves v to the middle between two thousandths: 1.2347 becomes 1234.5 / 1000 = 1.2345.
        // Most such values are not exact in binary and land a hair off the half.
        const double tie = (std::floor(v * 1000.0) + 0.5) / 1000.0;
        values.push_back(tie);
        values.push_back(std::nextafter(tie, 0.0));
    }
    for (double v : values) {
        // From this limit on, rounding to three decimals would need an eleventh digit before the
        // point.
        if (!(std::fabs(v) < 9999999999.9995))
            continue;
        char expected[64];
        std::snprintf(expected, sizeof expected, "%14.3f", v);
        std::string out;
        AppendFixed14_3(out, v);
        ASSERT_EQ(out, expected) << std::hexfloat << v;
    }
}

// The epoch time is written from whole ticks of 1e-7 s: the same text as
// printf gives for the calendar's seconds, fractions and minute ends included.
TEST(ObsEpoch, EpochTimesMatchPrintfSeconds)
{
    // 59.99999996 is nearer to 60.0000000 than to 59.9999999 at seven decimals, so it tests the
    // carry at the end of a minute; 86399.99999996 does so at the end of a day.
    std::vector<double> seconds = {0.0, 1e-7, 0.5, 7.25, 29.9999999, 30.1234567, 59.9999999,
                                   59.99999996, 86399.9999999, 86399.99999996, 515250.0000001};
    // Steps of about 302.4 s reach second 604497 at i = 1999, covering the week without passing
    // its end at 604800.
    for (int i = 0; i < 2000; ++i)
        seconds.push_back(i * 302.4000037 + i * 1e-7);
    for (const double s : seconds) {
        const kestrova::NGPSTime t(1562, s);
        const EpochCalendar c = CalendarOf(t);
        char expected[64];
        std::snprintf(expected, sizeof expected, " %02d%3d%3d%3d%3d%11.7f  2  1\n", c.TwoDigitYear(),
                      c.month, c.day, c.hour, c.minute, c.seconds);
        std::string out;
        FormatEventLine(out, t, 2, 1);
        ASSERT_EQ(out, expected) << s;
    }
}
