// The real RINEX files read as RTKLIB reads them (its convbin turns each
// observation file into RINEX 2.11 again) and as a plain column reading of
// the navigation records gives them; broadcast orbits of a day agree with
// the precise orbits of the same day; backward reading of a whole real file,
// with LF and with CR LF line ends, returns the epochs forward reading does.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/io/rinex/getrfile.h"
#include "classlib/io/sp3/getsp3file.h"
#include "classlib/log/obsnav/tests/rinexoracle.h"
#include "testsupport/realdata.h"

namespace kestrova {
namespace {

// Metres per second, so a receiver clock step of one millisecond is worth 299792.458 m of
// pseudorange.
constexpr double kSpeedOfLight = 299792458.0;

// GLONASS slots are numbered from 38, so 38 becomes R01 while GPS 5 becomes G05. The oracle's keys
// are looked up with this spelling, zero padding included.
std::string satName(int satellite)
{
    char s[8];
    std::snprintf(s, sizeof s, "%c%02d", NSatMeas::IsGlonass(satellite) ? 'R' : 'G',
                  NSatMeas::IsGlonass(satellite) ? satellite - 37 : satellite);
    return s;
}

// Rounded, not truncated: a time a hair under a whole millisecond would otherwise come out 1 ms
// low and look like a clock step of nearly 300 km.
long long msOfWeek(const NGPSTime& t) { return std::llround(t.Seconds() * 1000); }

// A type the oracle does not hold reads as 0.0, so callers test for > 0 before they take a
// pseudorange as present.
double value(const obsnavtest::ObsValues& v, const char* type)
{
    auto it = v.find(type);
    return it == v.end() ? 0.0 : it->second;
}

// Stops at the first ReadEpoch that returns false. Backward reading gives the epochs last first,
// so a caller that compares both directions must index one of them from its end.
std::vector<std::unique_ptr<NReceiverEpoch>> readAllEpochs(NReceiver& r, bool backwards)
{
    std::vector<std::unique_ptr<NReceiverEpoch>> out;
    for (int mode = backwards ? kReadLast : kReadFirst;; mode = backwards ? kReadPrevious : kReadNext) {
        // A new object for each epoch, since all of them are kept; the one that the failing read
        // was given is dropped.
        auto e = std::make_unique<NReceiverEpoch>();
        if (!r.ReadEpoch(mode, *e))
            break;
        out.push_back(std::move(e));
    }
    return out;
}

class RinexObsRealData : public ::testing::TestWithParam<const char*> {};

// Our reader takes the original file and the oracle takes convbin's rewrite of it. Epoch counts
// must match first, then the satellite count of each epoch, then the values of each satellite.
TEST_P(RinexObsRealData, EpochsAsRtklibReadsThem)
{
    ORBELLE_REAL_DATA(path, std::string("rinex/") + GetParam());
    testsupport::TempDir dir;
    const std::string failure = obsnavtest::runConvbin(path, "rinex", "2020-01-01 00:00:00", dir.path());
    ASSERT_EQ(failure, "");
    const auto oracle = obsnavtest::readRinexObs(dir / "obs.rnx");
    // Satellites per epoch, GPS and GLONASS alone, to be compared with Count(). An epoch holding
    // only other systems gets no entry and so does not count towards the number of epochs either.
    std::map<long long, int> oracleEpochs;
    for (const auto& [key, v] : oracle)
        if (key.sat[0] == 'G' || key.sat[0] == 'R')
            ++oracleEpochs[key.msOfWeek];

    ASSERT_EQ(GetRinexReceiverType(path.c_str()), NRinexRcvr::kTypeCode);
    std::unique_ptr<NRinexRcvr> r(GetRinexReceiver(path.c_str(), 1, 1));
    ASSERT_TRUE(r);
    const auto epochs = readAllEpochs(*r, false);
    ASSERT_EQ(epochs.size(), oracleEpochs.size());
    size_t compared = 0;
    for (const auto& e : epochs) {
        // Our epochs lie on the interval grid; the receiver's millisecond
        // clock steps went into the pseudoranges.
        auto at = oracleEpochs.lower_bound(msOfWeek(e->time));
        ASSERT_NE(at, oracleEpochs.end());
        // Never negative, as lower_bound gives the first oracle epoch at or after ours. Ours at
        // 30000 ms and the oracle's at 30003 ms make a step of 3 ms, a shift of 899377.374 m.
        const long long stepMs = at->first - msOfWeek(e->time);
        // If the oracle lacked our epoch, lower_bound would land on a later one; the limit stops
        // the test there instead of comparing two different epochs.
        ASSERT_LE(stepMs, 10);
        EXPECT_EQ(e->Count(), at->second) << at->first;
        for (int i = 0; i < e->Count(); ++i) {
            NSatMeas m;
            ASSERT_TRUE(e->GetSatMeasAt(i, m));
            // The key takes the oracle's time, not ours, because the two differ by the step.
            auto it = oracle.find(obsnavtest::ObsKey{at->first, satName(m.satellite)});
            ASSERT_NE(it, oracle.end()) << satName(m.satellite) << " " << at->first;
            const obsnavtest::ObsValues& v = it->second;
            const double shift = stepMs * 1e-3 * kSpeedOfLight;
            // On L1 the P code goes before C1, but on L2 the order turns round and C2 goes before
            // P2. The values compare only if our reader chooses in the same order.
            const double c1 = value(v, "P1") > 0 ? value(v, "P1") : value(v, "C1");
            const double l2code = value(v, "C2") > 0 ? value(v, "C2") : value(v, "P2");
            // With neither code present c1 is 0, and 0 minus the shift would be no value to
            // compare with.
            if (c1 > 0) {
                EXPECT_NEAR(m.C1, c1 - shift, 1e-3) << it->first.sat;
            }
            if (l2code > 0) {
                EXPECT_NEAR(m.L2Code, l2code - shift, 1e-3) << it->first.sat;
            }
            // Phases and Dopplers are compared without the shift, as the steps went into the
            // pseudoranges alone. A type absent from the oracle reads as 0, so our record must
            // hold 0 there too.
            EXPECT_NEAR(m.L1, value(v, "L1"), 1e-3) << it->first.sat;
            EXPECT_NEAR(m.L2, value(v, "L2"), 1e-3) << it->first.sat;
            EXPECT_NEAR(m.D1, value(v, "D1"), 1e-3) << it->first.sat;
            EXPECT_NEAR(m.D2, value(v, "D2"), 1e-3) << it->first.sat;
            ++compared;
        }
    }
    // Keeps the test from passing on a file that gave next to nothing to compare.
    EXPECT_GT(compared, 100u);
    RecordProperty("records", std::to_string(compared));
}

INSTANTIATE_TEST_SUITE_P(Files, RinexObsRealData,
                         ::testing::Values("07590920.05o", "kerg1700.16o", "ab430140.18o"));

TEST(RinexObsRealDataLines, BackwardEqualsForwardWithLfAndCrLf)
{
    ORBELLE_REAL_DATA(path, "rinex/kerg1700.16o");
    testsupport::TempDir dir;
    std::ifstream in(path, std::ios::binary);
    std::ofstream crlf(dir / "crlf.16o", std::ios::binary);
    // getline takes off the LF alone, so every line of the copy ends in CR LF, the last one
    // included.
    for (std::string l; std::getline(in, l);)
        crlf << l << "\r\n";
    // Closed before the reader opens it; bytes still in the stream's buffer would be missing from
    // the file.
    crlf.close();
    std::vector<std::vector<std::unique_ptr<NReceiverEpoch>>> runs;
    for (const auto& p : {path, dir / "crlf.16o"}) {
        NRinexRcvr r(p.c_str(), 1, 1);
        // One receiver does both directions: the backward run starts with kReadLast on a reader
        // that has already run to the end.
        runs.push_back(readAllEpochs(r, false));
        auto back = readAllEpochs(r, true);
        ASSERT_EQ(back.size(), runs.back().size());
        for (size_t i = 0; i < back.size(); ++i) {
            const NReceiverEpoch& a = *runs.back()[i];
            // The mirror index: with five epochs, forward 0 pairs with backward 4. The size check
            // above keeps it in range.
            const NReceiverEpoch& b = *back[back.size() - 1 - i];
            ASSERT_EQ(a.time, b.time);
            ASSERT_EQ(a.Count(), b.Count());
            for (int k = 0; k < a.Count(); ++k) {
                NSatMeas x, y;
                a.GetSatMeasAt(k, x);
                b.GetSatMeasAt(k, y);
                EXPECT_EQ(x.satellite, y.satellite);
                EXPECT_EQ(x.C1, y.C1);
                EXPECT_EQ(x.L2, y.L2);
            }
        }
    }
    // runs[0] comes from the file as it is, runs[1] from its CR LF copy.
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t i = 0; i < runs[0].size(); ++i)
        EXPECT_EQ(runs[0][i]->Count(), runs[1][i]->Count());
}

// Walks the loader and the plain column reading side by side. The oracle's v starts at the clock
// terms, so v[3] is the first value of the orbit lines.
TEST(RinexNavRealData, GpsRecordsAsTheFileWritesThem)
{
    for (const char* file : {"rinex/brdc1830.10n", "rinex/07590920.05n"}) {
        ORBELLE_REAL_DATA(path, file);
        obsnavtest::NavHeader h;
        const auto records = obsnavtest::readRinexNav(path, h);
        std::unique_ptr<NOrbitLoader> loader(GetRinexOrbitLoader(path.c_str()));
        ASSERT_TRUE(loader) << file;
        size_t n = 0;
        int unhealthy = 0;
        // n goes up only after a record has been compared, so at the break it is the number of
        // orbits the loader gave.
        for (int i = kReadFirst;; i = kReadNext, ++n) {
            std::unique_ptr<NGPSOrbit> o(loader->GetGPSOrbit(i));
            if (!o)
                break;
            // Guards records[n] against a loader that returns more orbits than the file has; the
            // count after the loop catches one that returns fewer.
            ASSERT_LT(n, records.size());
            // Every record in file order, the unhealthy ones too.
            const auto& r = records[n];
            EXPECT_EQ(o->satellite, r.prn);
            EXPECT_DOUBLE_EQ(o->clockTime.Seconds(), r.tocOfWeek);
            EXPECT_DOUBLE_EQ(o->a0, r.v[0]);
            EXPECT_DOUBLE_EQ(o->a1, r.v[1]);
            EXPECT_DOUBLE_EQ(o->a2, r.v[2]);
            const NGPSEphemeris& e = o->Ephemeris();
            EXPECT_EQ(e.IODE, static_cast<int>(r.v[3]));
            EXPECT_DOUBLE_EQ(e.Crs, r.v[4]);
            EXPECT_DOUBLE_EQ(e.M0, r.v[6]);
            EXPECT_DOUBLE_EQ(e.e, r.v[8]);
            // The file holds the square root of the semi-major axis, the ephemeris the axis
            // itself.
            EXPECT_DOUBLE_EQ(e.A, r.v[10] * r.v[10]);
            EXPECT_DOUBLE_EQ(o->referenceTime.Seconds(), r.v[11]);
            EXPECT_EQ(o->referenceTime.Week(), static_cast<int>(r.v[21]));
            EXPECT_DOUBLE_EQ(e.Omega0, r.v[13]);
            EXPECT_DOUBLE_EQ(e.omega, r.v[17]);
            EXPECT_DOUBLE_EQ(e.IDOT, r.v[19]);
            EXPECT_DOUBLE_EQ(e.TGD, r.v[25]);
            // Kept as written: codes on L2, L2 P flag, accuracy, health and
            // the transmission time.
            EXPECT_EQ(e.codesOnL2, static_cast<int>(r.v[20]));
            EXPECT_EQ(e.l2PDataFlag, static_cast<int>(r.v[22]));
            EXPECT_DOUBLE_EQ(e.accuracy, r.v[23]);
            EXPECT_EQ(e.health, static_cast<int>(r.v[24]));
            // NaN stands for a transmission time the oracle did not find, and NaN compares equal
            // to nothing.
            if (!std::isnan(r.v[27])) {
                EXPECT_DOUBLE_EQ(e.transmissionTime, r.v[27]);
            }
            unhealthy += e.health != 0;
        }
        EXPECT_EQ(n, records.size()) << file;
        EXPECT_GT(n, 10u) << file;
        std::printf("%s: %zu records, %d unhealthy\n", file, n, unhealthy);
        if (h.alpha && h.beta) {
            NGPSIonoModel iono;
            ASSERT_TRUE(loader->GetIonoModel(&iono));
            EXPECT_DOUBLE_EQ(iono.alpha[2], (*h.alpha)[2]);
        }
    }
}

// Three values change form on reading: kilometres become metres, a channel of 255 becomes -1, and
// a frame time of 79200 s becomes (79200 + 10800) % 86400 = 3600.
TEST(RinexNavRealData, GlonassRecordsAsTheFileWritesThem)
{
    const struct {
        const char* file;
        // The number of records with nonzero health that the file must yield, which shows that the
        // loader does not skip them.
        int unhealthy;
    } files[] = {{"rinex/brdc0910.09g", 2}, {"rinex/brdc0130.22g", 8}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        ORBELLE_REAL_DATA(path, f.file);
        const auto records = obsnavtest::readRinexGloNav(path);
        std::unique_ptr<NOrbitLoader> loader(GetRinexOrbitLoader(path.c_str()));
        ASSERT_TRUE(loader);
        size_t n = 0;
        int unhealthy = 0;
        for (int i = kReadFirst;; i = kReadNext, ++n) {
            std::unique_ptr<NGLOOrbit> o(loader->GetGLOOrbit(i));
            if (!o)
                break;
            ASSERT_LT(n, records.size());
            // Every record in file order, the unhealthy ones too.
            const auto& r = records[n];
            EXPECT_EQ(o->satellite, r.slot + 37);
            EXPECT_DOUBLE_EQ(o->a0, r.tauN);
            EXPECT_DOUBLE_EQ(o->Ephemeris().x, r.v[0] * 1000);
            // Some writers give the channel as an unsigned byte.
            EXPECT_EQ(o->Ephemeris().channel, static_cast<int8_t>(static_cast<int>(r.v[7])));
            EXPECT_EQ(o->Ephemeris().health, static_cast<int>(r.v[3]));
            // The frame time is kept in seconds of the Moscow day.
            EXPECT_EQ(o->Ephemeris().frameTime, (static_cast<int>(r.frameTime) + 10800) % 86400);
            EXPECT_EQ(o->Ephemeris().age, static_cast<int>(r.v[11]));
            unhealthy += o->Ephemeris().health != 0;
        }
        EXPECT_EQ(n, records.size());
        EXPECT_EQ(unhealthy, f.unhealthy);
    }
}

// Broadcast positions of one day's navigation file against the precise
// positions of the same day, both read by our readers.
struct Agreement {
    std::vector<double> errors;
    // Sorts errors in place, so their order in time is lost. Of 101 errors, p = 0.5 takes index
    // 50. With no errors it returns 1e9, so that a check against an upper limit fails.
    double percentile(double p)
    {
        std::sort(errors.begin(), errors.end());
        return errors.empty() ? 1e9 : errors[static_cast<size_t>(p * (errors.size() - 1))];
    }
};

// For each precise orbit, finds the broadcast orbit of the same satellite that suits its time best
// and records the distance between the two positions.
Agreement agreement(NOrbitLoader& broadcast, const std::filesystem::path& sp3, double leapSeconds)
{
    // All broadcast orbits are loaded first and owned here, because each precise one is matched
    // against the whole set; best only borrows from it.
    std::vector<std::unique_ptr<NOrbit>> orbits;
    for (int i = kReadFirst;; i = kReadNext) {
        NOrbit* o = broadcast.GetOrbit(i);
        if (!o)
            break;
        orbits.emplace_back(o);
    }
    Agreement a;
    NSP3PreciseOrbitLoader precise(sp3.c_str());
    for (int i = kReadFirst;; i = kReadNext) {
        std::unique_ptr<NOrbit> p(precise.GetOrbit(i));
        if (!p)
            break;
        // Broadcast GLONASS orbits keep the file's UTC time tags.
        const NGPSTime t = p->referenceTime + (-leapSeconds);
        // Among orbits whose validity holds t, both ends included, the nearest reference time
        // wins: one 1800 s after t beats one 3600 s before it. On a tie the earlier in the file
        // stays.
        NOrbit* best = nullptr;
        for (auto& o : orbits)
            if (o->satellite == p->satellite && !(t < o->validity.begin) && !(o->validity.end < t) &&
                (!best || std::fabs(t - o->referenceTime) < std::fabs(t - best->referenceTime)))
                best = o.get();
        // Precise orbits without a match leave no error behind, which is why the test also demands
        // a minimum number of errors.
        if (!best)
            continue;
        double bp[4], bv[4], pp[4], pv[4];
        best->ComputePosVel(t, bp, bv);
        p->ComputePosVel(t, pp, pv);
        // Only the three coordinates enter the distance; the fourth element and the velocities are
        // not compared.
        a.errors.push_back(std::hypot(bp[0] - pp[0], bp[1] - pp[1], bp[2] - pp[2]));
    }
    return a;
}

// The limits are set on percentiles, not on the maximum, so a few poor orbits do not fail the
// test.
TEST(RinexNavRealData, BroadcastOrbitsAgreeWithPreciseOnes)
{
    ORBELLE_REAL_DATA(gpsNav, "rinex/brdc1830.10n");
    ORBELLE_REAL_DATA(gpsSp3, "sp3/igs15905.sp3");
    ORBELLE_REAL_DATA(gloNav, "rinex/brdc0910.09g");
    ORBELLE_REAL_DATA(gloSp3, "sp3/esa15253.sp3");
    std::unique_ptr<NOrbitLoader> gps(GetRinexOrbitLoader(gpsNav.c_str()));
    ASSERT_TRUE(gps);
    Agreement g = agreement(*gps, gpsSp3, 0);
    EXPECT_GT(g.errors.size(), 1000u);
    EXPECT_LT(g.percentile(0.5), 3.0);
    EXPECT_LT(g.percentile(0.99), 10.0);
    std::unique_ptr<NOrbitLoader> glo(GetRinexOrbitLoader(gloNav.c_str()));
    ASSERT_TRUE(glo);
    NGLOUTCModel model;
    ASSERT_TRUE(glo->GetGLOUTCModel(&model));
    // The time shift comes from the navigation file's own UTC model; the GPS comparison above
    // needs none and passes 0.
    Agreement r = agreement(*glo, gloSp3, model.leapSeconds);
    EXPECT_GT(r.errors.size(), 300u);
    EXPECT_LT(r.percentile(0.5), 5.0);
    EXPECT_LT(r.percentile(0.8), 10.0);
}

}  // namespace
}  // namespace kestrova
