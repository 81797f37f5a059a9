// Broadcast orbits of real navigation files against the precise orbits of the
// same day: positions agree within a few metres.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/gnss/norbit.h"
#include "testsupport/realdata.h"

namespace kestrova {
namespace {

// Reads one fixed-width column. A column that is blank or beyond the line's end gives 0, since
// navigation files may leave trailing fields out. Fortran exponents are rewritten (1.5D-05 becomes
// 1.5E-05) and leading blanks skipped, because from_chars accepts neither.
double num(const std::string& line, size_t pos, size_t len)
{
    if (pos >= line.size())
        return 0.0;
    std::string f = line.substr(pos, len);
    for (char& c : f)
        if (c == 'D' || c == 'd')
            c = 'E';
    size_t b = f.find_first_not_of(' ');
    if (b == std::string::npos)
        return 0.0;
    double v = 0.0;
    std::from_chars(f.data() + b, f.data() + f.size(), v);
    return v;
}

NGPSTime gpsTime(int yy, int mo, int d, int h, int mi, double s)
{
    ::NGPSTime t;
    // Two-digit years turn over at 80: 79 becomes 2079, 80 becomes 1980 and 10 becomes 2010.
    t.SetDateTime(yy < 80 ? yy + 2000 : yy + 1900, mo, d, h, mi, s);
    return t;
}

std::vector<std::string> lines(const std::filesystem::path& p)
{
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// Index of the first line after the header. Without an end mark it is past the end of the list, so
// the readers' loops find no records.
size_t afterHeader(const std::vector<std::string>& ls)
{
    size_t i = 0;
    while (i < ls.size() && ls[i].find("END OF HEADER") == std::string::npos)
        ++i;
    return i + 1;
}

// Health stays beside the orbit because the matching uses it as a filter: only records with 0 take
// part, and dropInconsistentRecords sets -1 to exclude one.
struct GpsRecord {
    NGPSOrbit orbit;
    int health;
};

// RINEX 2 GPS navigation records, read as the file documents them.
std::vector<GpsRecord> readGpsNav(const std::filesystem::path& p)
{
    auto ls = lines(p);
    std::vector<GpsRecord> out;
    // A record is eight lines; the bound on i + 7 leaves out one that is cut short at the end of
    // the file.
    for (size_t i = afterHeader(ls); i + 7 < ls.size(); i += 8) {
        const std::string& l0 = ls[i];
        // Each line holds four 19-character fields after a 3-character margin, so column 2 starts
        // at 3 + 38 = 41.
        auto v = [&](int row, int col) { return num(ls[i + row], 3 + 19 * col, 19); };
        GpsRecord r;
        NGPSOrbit& o = r.orbit;
        o.satellite = static_cast<int>(num(l0, 0, 2));
        o.clockTime = gpsTime(static_cast<int>(num(l0, 2, 3)), static_cast<int>(num(l0, 5, 3)),
                              static_cast<int>(num(l0, 8, 3)), static_cast<int>(num(l0, 11, 3)),
                              static_cast<int>(num(l0, 14, 3)), num(l0, 17, 5));
        o.a0 = num(l0, 22, 19);
        o.a1 = num(l0, 41, 19);
        o.a2 = num(l0, 60, 19);
        NGPSEphemeris e;
        e.IODE = static_cast<int>(v(1, 0));
        e.Crs = v(1, 1);
        double deltaN = v(1, 2);
        e.M0 = v(1, 3);
        e.Cuc = v(2, 0);
        e.e = v(2, 1);
        e.Cus = v(2, 2);
        double sqrtA = v(2, 3);
        double toe = v(3, 0);
        e.Cic = v(3, 1);
        e.Omega0 = v(3, 2);
        e.Cis = v(3, 3);
        e.i0 = v(4, 0);
        e.Crc = v(4, 1);
        e.omega = v(4, 2);
        e.OmegaDot = v(4, 3);
        e.IDOT = v(5, 0);
        int week = static_cast<int>(v(5, 2));
        r.health = static_cast<int>(v(6, 1));
        e.TGD = v(6, 2);
        e.IODC = static_cast<int>(v(6, 3));
        // The file gives the square root of the semi-major axis and a correction to the mean
        // motion, while the ephemeris wants the axis itself and the corrected motion. Hence the
        // square here and Kepler's third law plus deltaN below.
        e.A = sqrtA * sqrtA;
        e.n = std::sqrt(NGPSOrbit::kGM / (e.A * e.A * e.A)) + deltaN;
        o.referenceTime = NGPSTime(week, toe);
        o.AssignEphemeris(e);
        out.push_back(r);
    }
    return out;
}

struct GloRecord {
    NGLOOrbit orbit;
    int health;
};

// RINEX 2 GLONASS navigation records; epochs are UTC, turned into GPS time
// with the leap seconds in force on the file's day.
std::vector<GloRecord> readGloNav(const std::filesystem::path& p, int leapSeconds)
{
    auto ls = lines(p);
    std::vector<GloRecord> out;
    for (size_t i = afterHeader(ls); i + 3 < ls.size(); i += 4) {
        const std::string& l0 = ls[i];
        auto v = [&](int row, int col) { return num(ls[i + row], 3 + 19 * col, 19); };
        GloRecord r;
        NGLOOrbit& o = r.orbit;
        // Slot 1 becomes satellite 38, clear of the GPS numbers; the comparison must add the same
        // 37 to find it.
        o.satellite = static_cast<int>(num(l0, 0, 2)) + 37;
        // Leaving out the leap seconds would shift the orbit by tens of kilometres, as the
        // satellite moves several kilometres each second.
        NGPSTime tb = gpsTime(static_cast<int>(num(l0, 2, 3)), static_cast<int>(num(l0, 5, 3)),
                              static_cast<int>(num(l0, 8, 3)), static_cast<int>(num(l0, 11, 3)),
                              static_cast<int>(num(l0, 14, 3)), num(l0, 17, 5)) +
                      leapSeconds;
        o.referenceTime = tb;
        o.clockTime = tb;
        o.a0 = num(l0, 22, 19);
        o.a1 = num(l0, 41, 19);
        NGLOEphemeris e;
        // The file gives kilometres, and kilometres per second and per second squared; the
        // ephemeris wants metres throughout.
        e.x = v(1, 0) * 1000;
        e.vx = v(1, 1) * 1000;
        e.ax = v(1, 2) * 1000;
        r.health = static_cast<int>(v(1, 3));
        e.y = v(2, 0) * 1000;
        e.vy = v(2, 1) * 1000;
        e.ay = v(2, 2) * 1000;
        e.channel = static_cast<int8_t>(static_cast<int>(v(2, 3)));  // 253 in the file is -3
        e.z = v(3, 0) * 1000;
        e.vz = v(3, 1) * 1000;
        e.az = v(3, 2) * 1000;
        o.AssignEphemeris(e);
        out.push_back(r);
    }
    return out;
}

struct PreciseFix {
    NGPSTime t;
    char system;
    int prn;
    double xyz[3];  // m
};

std::vector<PreciseFix> readSp3(const std::filesystem::path& p)
{
    std::vector<PreciseFix> out;
    NGPSTime epoch;
    for (const std::string& l : lines(p)) {
        // An epoch line dates the position lines that follow it, so the lines must be taken in
        // file order.
        if (l.size() > 30 && l[0] == '*') {
            // The year has four digits here; gpsTime wants two and adds the century again (2010,
            // 10, 2010).
            epoch = gpsTime(static_cast<int>(num(l, 3, 4)) % 100, static_cast<int>(num(l, 8, 2)),
                            static_cast<int>(num(l, 11, 2)), static_cast<int>(num(l, 14, 2)),
                            static_cast<int>(num(l, 17, 2)), num(l, 20, 11));
        } else if (l.size() > 45 && l[0] == 'P') {
            PreciseFix f{epoch, l[1], static_cast<int>(num(l, 2, 2)), {}};
            for (int k = 0; k < 3; ++k)
                f.xyz[k] = num(l, 4 + 14 * static_cast<size_t>(k), 14) * 1000;
            // SP3 writes zero coordinates for a satellite without a position; keeping them would
            // give errors the size of the orbit's radius.
            if (f.xyz[0] != 0.0)
                out.push_back(f);
        }
    }
    return out;
}

// Picks the healthy record of the satellite whose reference time is closest to t, before or after
// it, up to and including maxAge. On a tie the earlier one in the list stays. The result is null
// when none qualifies; otherwise it points into the vector, so it holds only while the vector is
// not resized.
template <class Record>
Record* nearest(std::vector<Record>& records, int satellite, const NGPSTime& t, double maxAge)
{
    Record* best = nullptr;
    for (auto& r : records) {
        if (r.orbit.satellite != satellite || r.health != 0)
            continue;
        double age = std::fabs(t - r.orbit.referenceTime);
        if (age <= maxAge && (!best || age < std::fabs(t - best->orbit.referenceTime)))
            best = &r;
    }
    return best;
}

// Position errors in metres and their statistics. With no errors each statistic is 0 and would
// meet any upper bound, which is why the tests also demand a minimum number of samples.
struct Agreement {
    std::vector<double> errors;
    double rms() const
    {
        double s = 0;
        for (double e : errors)
            s += e * e;
        return errors.empty() ? 0.0 : std::sqrt(s / static_cast<double>(errors.size()));
    }
    double percentile(double p) const
    {
        std::vector<double> e = errors;
        std::sort(e.begin(), e.end());
        // The index is rounded down: with 5 errors, 0.5 gives index 2, 0.8 gives 3 (from 3.2) and
        // 1.0 the last, the largest.
        return e.empty() ? 0.0 : e[static_cast<size_t>(p * static_cast<double>(e.size() - 1))];
    }
    double worst() const { return percentile(1.0); }
};

// Marks as unhealthy a broadcast record that agrees with none of its
// neighbours (the same satellite's records up to 4 hours away): merged
// navigation files carry the odd record that the satellite never flew by.
void dropInconsistentRecords(std::vector<GpsRecord>& nav)
{
    std::vector<int> bad(nav.size(), 0);
    for (size_t i = 0; i < nav.size(); ++i) {
        int neighbours = 0, agreeing = 0;
        double mine[4], theirs[4], v[4];
        // Both orbits are evaluated at this record's own reference time, so the neighbour is the
        // one carried away from its reference.
        nav[i].orbit.ComputePosVel(nav[i].orbit.referenceTime, mine, v);
        for (size_t j = 0; j < nav.size(); ++j) {
            if (j == i || nav[j].orbit.satellite != nav[i].orbit.satellite)
                continue;
            double gap = std::fabs(nav[j].orbit.referenceTime - nav[i].orbit.referenceTime);
            // Records with the same reference time are not counted: a repeated copy of a bad
            // record would otherwise vouch for it.
            if (gap == 0.0 || gap > 4 * 3600.0)
                continue;
            ++neighbours;
            nav[j].orbit.ComputePosVel(nav[i].orbit.referenceTime, theirs, v);
            agreeing += std::hypot(mine[0] - theirs[0], mine[1] - theirs[1], mine[2] - theirs[2]) < 50.0;
        }
        // One agreeing neighbour is enough to keep a record, and a record without neighbours is
        // kept because nothing speaks against it.
        bad[i] = neighbours > 0 && agreeing == 0;
    }
    // Any value other than 0 makes nearest pass the record over.
    for (size_t i = 0; i < nav.size(); ++i)
        if (bad[i])
            nav[i].health = -1;
}

// Measures the distance between broadcast and precise position for each fix of one system. Fixes
// without a usable record within maxAge are skipped, not counted as errors. The offset turns the
// file's satellite number into the orbit's: 0 for GPS, 37 for GLONASS. The records are not const
// because computing a GLONASS position moves its kept state.
template <class Record>
Agreement compare(std::vector<Record>& nav, const std::vector<PreciseFix>& precise, char system,
                  int offset, double maxAge)
{
    Agreement a;
    for (const auto& f : precise) {
        if (f.system != system)
            continue;
        Record* r = nearest(nav, f.prn + offset, f.t, maxAge);
        if (!r)
            continue;
        double pos[4], vel[4];
        r->orbit.ComputePosVel(f.t, pos, vel);
        a.errors.push_back(std::hypot(pos[0] - f.xyz[0], pos[1] - f.xyz[1], pos[2] - f.xyz[2]));
    }
    return a;
}

TEST(BroadcastOrbit, GpsAgreesWithPreciseOrbit)
{
    ORBELLE_REAL_DATA(navPath, "rinex/brdc1830.10n");
    ORBELLE_REAL_DATA(sp3Path, "sp3/igs15905.sp3");
    auto nav = readGpsNav(navPath);
    auto precise = readSp3(sp3Path);
    ASSERT_GT(nav.size(), 300u);
    // Must come before the comparison, which sees the result only through the health field.
    dropInconsistentRecords(nav);
    Agreement a = compare(nav, precise, 'G', 0, 7200.0);
    RecordProperty("rms_m", std::to_string(a.rms()));
    RecordProperty("worst_m", std::to_string(a.worst()));
    EXPECT_GT(a.errors.size(), 2500u);
    EXPECT_LT(a.rms(), 2.0) << "worst " << a.worst();
    EXPECT_LT(a.worst(), 6.0) << "rms " << a.rms();
}

TEST(BroadcastOrbit, GlonassAgreesWithPreciseOrbit)
{
    ORBELLE_REAL_DATA(navPath, "rinex/brdc0910.09g");
    ORBELLE_REAL_DATA(sp3Path, "sp3/esa15253.sp3");
    // GPS time was 15 s ahead of UTC throughout 2009.
    auto nav = readGloNav(navPath, 15);
    auto precise = readSp3(sp3Path);
    // GLONASS records normally come every half hour, so 900 s reaches the nearest one from either
    // side.
    Agreement a = compare(nav, precise, 'R', 37, 900.0);
    RecordProperty("median_m", std::to_string(a.percentile(0.5)));
    RecordProperty("rms_m", std::to_string(a.rms()));
    EXPECT_GT(a.errors.size(), 300u);
    // GLONASS broadcast orbits of 2009 are good to a few metres; one satellite
    // (slot 3) was broadcast about 20 m off all day, already at the reference
    // time, so only the bulk is held to metres.
    EXPECT_LT(a.percentile(0.5), 5.0) << "rms " << a.rms();
    EXPECT_LT(a.percentile(0.8), 10.0) << "rms " << a.rms();
    // Wide enough to let the satellite that is about 20 m off pass, yet still catches a gross
    // error.
    EXPECT_LT(a.worst(), 25.0) << "rms " << a.rms();
}

}  // namespace
}  // namespace kestrova
