/*
 * Checks the text of RINEX navigation records and headers against fixed expected strings. The
 * record tests fill an orbit, attach an ephemeris and let a formatter write into a string, which
 * is then split into lines and cut into value columns. The header test sends a loader's models
 * through the two fill functions into one shared header info, writes a GPS and a GLONASS file from
 * it, and reads both back after they are committed.
 */
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kestrova/convert/navwriter.h"
#include "kestrova/convert/tests/rinexcheck.h"
#include "testsupport/realdata.h"

using namespace kestrova;

namespace {

// Value k, counted from zero, of a record line with a three-character margin and 19-character
// columns: k = 2 starts at offset 41. A line that ends before that offset makes substr throw.
std::string Field(const std::string& line, int k) { return line.substr(3 + 19 * k, 19); }

// The header test sets the inherited model members directly, so no satellite needs an orbit.
class FakeLoader : public NOrbitLoader {
public:
    NOrbit* GetOrbit(int) override { return nullptr; }
};

}  // namespace

TEST(GpsNavRecord, WritesTheBroadcastValuesAsReceived)
{
    NGPSOrbit o;
    o.satellite = 11;
    o.clockTime = kestrova::NGPSTime(2300, 7200.0);   // 2024-02-04 02:00:00
    o.referenceTime = kestrova::NGPSTime(2300, 7200.0);
    o.a0 = -3.49921174347e-05;
    NGPSEphemeris e;
    e.IODE = 110;
    // 366 is 256 + 110, so the low eight bits of IODC agree with IODE.
    e.IODC = 366;
    e.A = 5153.70238495 * 5153.70238495;
    e.deltaN = 4.5e-9;
    // n already includes deltaN, yet the record has to show 4.5e-9 alone.
    e.n = std::sqrt(3.986005e14 / (e.A * e.A * e.A)) + e.deltaN;
    e.health = 5;
    e.accuracy = 4.85;
    e.transmissionTime = 5000.0;
    e.fitInterval = 1;
    o.AssignEphemeris(e);

    std::string out;
    FormatGPSNavRecord(out, o);
    const auto lines = rinexcheck::SplitLines(out);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0].substr(0, 22), "11 24  2  4  2  0  0.0");
    // The mantissa stays below one, so -3.49921174347e-05 is written with exponent -04.
    EXPECT_EQ(lines[0].substr(22, 19), " -.349921174347D-04");
    EXPECT_EQ(Field(lines[1], 2), " +.450000000000D-08");  // the broadcast delta n
    EXPECT_EQ(Field(lines[5], 2), " +.230000000000D+04");  // full week of toe
    EXPECT_EQ(Field(lines[6], 0), " +.485000000000D+01");  // accuracy, m
    EXPECT_EQ(Field(lines[6], 1), " +.500000000000D+01");  // health
    EXPECT_EQ(Field(lines[7], 0), " +.500000000000D+04");  // transmission time
    EXPECT_EQ(Field(lines[7], 1), " +.600000000000D+01");  // fit interval of IODC 366
    for (const auto& l : lines)
        EXPECT_LE(l.size(), 80u);
}

TEST(GpsNavRecord, FitIntervalFollowsTheIodcTable)
{
    // The flag decides first: IODC 240 gives 4 hours without it and 8 with it. The pairs 496/500
    // and 756/760 straddle steps of the table, and 100, outside its special ranges, gives 6.
    const struct {
        int flag, iodc, hours;
    } cases[] = {{0, 240, 4},   {1, 240, 8},   {1, 255, 14},  {1, 496, 14},  {1, 500, 26},
                 {1, 510, 50},  {1, 511, 74},  {1, 756, 74},  {1, 760, 98},  {1, 1009, 122},
                 {1, 1020, 146}, {1, 100, 6}};
    for (const auto& c : cases)
        EXPECT_EQ(FitIntervalHours(c.flag, c.iodc), c.hours) << c.iodc;
}

TEST(GlonassNavRecord, NumbersTheSlotAndMovesTheFrameTimeToUtc)
{
    NGLOOrbit o;
    o.satellite = 40;                             // slot 3
    o.referenceTime = kestrova::NGPSTime(1562, 515700.0);   // 2009-12-18 23:15:00 (UTC tag)
    o.a0 = -1.30841508508e-05;
    o.a1 = 1.81898940355e-12;
    NGLOEphemeris e;
    // 3600 s of Moscow time less three hours is -7200, which wraps to 79200 s of the UTC day.
    e.frameTime = 3600;
    // Metres here, kilometres in the record: -14556442.38 becomes -.1455...D+05.
    e.x = -14556442.3828125;
    e.channel = -7;
    e.health = 1;
    e.age = 3;
    o.AssignEphemeris(e);
    std::string out;
    FormatGLONASSNavRecord(out, o, 0.0);
    const auto lines = rinexcheck::SplitLines(out);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], " 3 09 12 18 23 15  0.0 -.130841508508D-04 +.181898940355D-11 +.792000000000D+05");
    EXPECT_EQ(Field(lines[1], 0), " -.145564423828D+05");
    EXPECT_EQ(Field(lines[1], 3), " +.100000000000D+01");
    EXPECT_EQ(Field(lines[2], 3), " -.700000000000D+01");
    EXPECT_EQ(Field(lines[3], 3), " +.300000000000D+01");
}

TEST(NavHeaders, WriteTheLoadersModels)
{
    FakeLoader loader;
    loader.hasIono = 1;
    loader.iono.alpha[0] = 0.5;
    loader.iono.beta[1] = -0.025;
    loader.hasGpsUtc = 1;
    loader.gpsUtc.referenceTime = kestrova::NGPSTime(2100, 319488.0);  // past the 2019 rollover
    loader.gpsUtc.A0 = 1e-9;
    loader.gpsUtc.leapSeconds = 18;
    loader.hasGloUtc = 1;
    loader.gloUtc.referenceTime = kestrova::NGPSTime(2100, 3600.0);
    // The header line carries this value with its sign reversed.
    loader.gloUtc.tauC = 2e-8;
    loader.gloUtc.leapSeconds = 18;
    RinexHeaderInfo info;
    FillGpsNavInfo(loader, info);
    FillGlonassNavInfo(loader, info);

    // Declared before the files, so the folder is destroyed after them.
    testsupport::TempDir dir;
    RinexTextFile gps, glo;
    ASSERT_TRUE(gps.Create((dir / "n").string()));
    ASSERT_TRUE(glo.Create((dir / "g").string()));
    WriteGPSNavHeader(gps, info, MakeProgramId("orbelle", 3, 1));
    WriteGLONASSNavHeader(glo, info, MakeProgramId("orbelle", 3, 1));
    ASSERT_TRUE(gps.Commit());
    ASSERT_TRUE(glo.Commit());
    const auto n = rinexcheck::ReadLines(dir / "n");
    ASSERT_EQ(n.size(), 7u);
    EXPECT_EQ(n[0], "     2.10           N: GPS NAV DATA                         RINEX VERSION / TYPE");
    EXPECT_EQ(n[2], "    +.5000D+00   .0000D+00   .0000D+00   .0000D+00          ION ALPHA           ");
    EXPECT_EQ(n[3], "     .0000D+00  -.2500D-01   .0000D+00   .0000D+00          ION BETA            ");
    EXPECT_EQ(n[4], "    +.100000000000D-08  .000000000000D+00   319488     2100 DELTA-UTC: A0,A1,T,W");
    EXPECT_EQ(n[5].substr(0, 6), "    18");
    EXPECT_EQ(n[6].substr(60), "END OF HEADER       ");

    const auto g = rinexcheck::ReadLines(dir / "g");
    ASSERT_EQ(g.size(), 5u);
    EXPECT_EQ(g[0].substr(0, 40), "     2.10           G: GLONASS NAV DATA ");
    // 01:00 Moscow time is 22:00 UTC of the day before.
    EXPECT_EQ(g[2], "  2020     4     4    -.200000000000D-07                    CORR TO SYSTEM TIME ");
    for (const auto& l : n)
        EXPECT_EQ(l.size(), 80u);
}
