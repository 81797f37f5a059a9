// The real 1997 session (B-, E- and S-file of station LT03): the E-file's
// orbits and the B-file's ranges agree with each other once the satellite's
// own orbit and clock are known, which holds only with the right week, time
// tags, range scale and orbit conversion; the S-file gives the header texts.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/io/ashtech/ashtorb.h"
#include "classlib/io/ashtech/ashtrcvr.h"
#include "testsupport/realdata.h"

namespace kestrova {
namespace {

constexpr double kC = 299792458.0;
constexpr double kOmegaEarth = 7.2921151467e-5;

TEST(AshtechRealData, EphemeridesOfTheSession)
{
    ORBELLE_REAL_DATA(path, "ashtech/elt03a97.149");
    EXPECT_EQ(GetAshtechOrbitType(path.c_str()), 3);
    std::unique_ptr<NAshtechOrbitLoader> loader(GetAshtechOrbitLoader(path.c_str()));
    ASSERT_TRUE(loader);
    EXPECT_EQ(loader->FirstWeek(), 907);
    int orbits = 0, unhealthy = 0;
    for (int mode = kReadFirst;; mode = kReadNext) {
        std::unique_ptr<NGPSOrbit> o(loader->GetGPSOrbit(mode));
        if (!o)
            break;
        ++orbits;
        EXPECT_EQ(o->referenceTime.Week(), 907);
        // What the record says: PRN 29 is unhealthy (60); accuracy indexes
        // 2, 3 and 7 (4, 5.7 and 32 m); sent at the session's start or later.
        const NGPSEphemeris& k = o->Ephemeris();
        EXPECT_EQ(k.health, o->satellite == 29 ? 60 : 0) << o->satellite;
        unhealthy += k.health != 0;
        EXPECT_TRUE(k.accuracy == 4.0 || k.accuracy == 5.7 || k.accuracy == 32.0) << k.accuracy;
        EXPECT_GE(k.transmissionTime, 318060.0);
        EXPECT_LE(k.transmissionTime, o->referenceTime.Seconds() + 14400);
        if (orbits == 1) {
            EXPECT_EQ(o->satellite, 1);
            EXPECT_DOUBLE_EQ(k.accuracy, 32.0);
            EXPECT_DOUBLE_EQ(k.transmissionTime, 318060.0);
            EXPECT_NE(k.transmissionTime, o->clockTime.Seconds());
        }
        double pos[4], vel[4];
        o->ComputePosVel(o->referenceTime, pos, vel);
        // Between perigee and apogee of a GPS orbit.
        const double radius = std::hypot(pos[0], pos[1], pos[2]);
        const double a = o->Ephemeris().A, e = o->Ephemeris().e;
        EXPECT_NEAR(a, 26.56e6, 0.05e6) << o->satellite;
        EXPECT_GE(radius, a * (1 - e) - 1e3) << o->satellite;
        EXPECT_LE(radius, a * (1 + e) + 1e3) << o->satellite;
    }
    // 198 records back to back, the unhealthy ones (PRN 29) among them.
    EXPECT_EQ(orbits, 198);
    EXPECT_GT(unhealthy, 0);
    NAshtechEFile f(path.c_str());
    int records = 0;
    for (auto r = f.FindRecord(kReadFirst); r != NAshtechEFile::kNone; r = f.FindRecord(kReadNext))
        records += r == NAshtechEFile::kGps;
    EXPECT_EQ(records, 198);
    EXPECT_EQ(f.SkippedBytes(), 0);
}

TEST(AshtechRealData, RangesAgreeWithTheSessionsOrbits)
{
    ORBELLE_REAL_DATA(path, "ashtech/blt03a97.149");
    EXPECT_EQ(GetAshtechReceiverType(path.c_str()), 2);
    std::unique_ptr<NAshtechReceiver> r(GetAshtechReceiver(path.c_str()));
    ASSERT_TRUE(r);

    const NReceiverHeader& h = r->GetHeader();
    EXPECT_EQ(h.firstEpoch, NGPSTime(907, 318060));
    EXPECT_EQ(h.lastEpoch, NGPSTime(907, 367200));
    EXPECT_EQ(h.receiverModel, "Z-XII3");
    EXPECT_EQ(h.receiverSerial, "907");
    EXPECT_EQ(h.antennaSerial, "866");
    EXPECT_EQ(h.text2, "AAK");
    EXPECT_FLOAT_EQ(h.antennaHeight, 1.68f);
    auto& sites = r->GetSiteObsList();
    ASSERT_EQ(sites.Count(), 1);
    EXPECT_EQ(sites.At(0)->name, "LT03");
    EXPECT_EQ(sites.At(0)->start, NGPSTime(907, 318060));
    EXPECT_EQ(sites.At(0)->end, NGPSTime(907, 367200));

    ORBELLE_REAL_DATA(epath, "ashtech/elt03a97.149");
    std::unique_ptr<NAshtechOrbitLoader> loader(GetAshtechOrbitLoader(epath.c_str()));
    ASSERT_TRUE(loader);
    std::map<int, std::vector<std::unique_ptr<NGPSOrbit>>> orbits;
    for (int mode = kReadFirst;; mode = kReadNext) {
        std::unique_ptr<NGPSOrbit> o(loader->GetGPSOrbit(mode));
        if (!o)
            break;
        orbits[o->satellite].push_back(std::move(o));
    }
    auto orbitAt = [&](int prn, const NGPSTime& t) -> NGPSOrbit* {
        NGPSOrbit* best = nullptr;
        for (auto& o : orbits[prn])
            if (!best || std::fabs(o->referenceTime - t) < std::fabs(best->referenceTime - t))
                best = o.get();
        return best && std::fabs(best->referenceTime - t) <= 7200 ? best : nullptr;
    };

    NAshtechEpoch raw;
    NAshtechBFile b(path.c_str());
    int epochs = 0, checked = 0;
    double worst = 0;
    NReceiverEpoch e;
    for (int mode = kReadFirst; r->ReadEpoch(mode, e); mode = kReadNext, ++epochs) {
        // The receiver's own position of the epoch.
        ASSERT_TRUE(b.FindEpoch(mode));
        ASSERT_TRUE(b.ReadEpoch(raw));
        ASSERT_EQ(e.time.Seconds(), raw.time);
        std::vector<double> residuals;
        for (int i = 0; i < e.Count(); ++i) {
            NSatMeas m;
            e.GetSatMeasAt(i, m);
            NGPSOrbit* o = orbitAt(m.satellite, e.time);
            if (!o)
                continue;
            double pos[4], vel[4];
            const NGPSTime sent = e.time + (-m.C1 / kC);
            o->ComputePosVel(sent, pos, vel);
            // The earth turns while the signal travels.
            const double a = kOmegaEarth * m.C1 / kC;
            const double x = pos[0] * std::cos(a) + pos[1] * std::sin(a);
            const double y = -pos[0] * std::sin(a) + pos[1] * std::cos(a);
            const double rho = std::hypot(x - raw.position[0], y - raw.position[1], pos[2] - raw.position[2]);
            residuals.push_back(m.C1 + kC * pos[3] - rho);
        }
        if (residuals.size() < 4)
            continue;
        std::vector<double> sorted = residuals;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const double clock = sorted[sorted.size() / 2];
        for (double v : residuals) {
            worst = std::max(worst, std::fabs(v - clock));
            ++checked;
        }
        // With the receiver clock removed every range is one a ground
        // receiver sees.
        for (int i = 0; i < e.Count(); ++i) {
            NSatMeas m;
            e.GetSatMeasAt(i, m);
            EXPECT_GT(m.C1 - clock, 19.0e6);
            EXPECT_LT(m.C1 - clock, 27.0e6);
        }
    }
    EXPECT_EQ(epochs, 1627);
    EXPECT_GT(checked, 8000);
    // Selective availability, atmosphere and the receiver's own position
    // stay well within this; a wrong week, time tag or scale does not.
    EXPECT_LT(worst, 300.0);
    RecordProperty("worst_residual_m", std::to_string(worst));
    std::printf("worst range residual %.1f m over %d ranges\n", worst, checked);
}

// Phases and Dopplers in RINEX signs: a phase grows with the range, and a
// Doppler is positive for an approaching satellite (the range shrinking).
TEST(AshtechRealData, PhasesAndDopplersFollowTheRangeInRinexSigns)
{
    ORBELLE_REAL_DATA(path, "ashtech/blt03a97.149");
    std::unique_ptr<NAshtechReceiver> r(GetAshtechReceiver(path.c_str()));
    ASSERT_TRUE(r);
    constexpr double kL1 = kC / 1575.42e6, kL2 = kC / 1227.60e6;
    NReceiverEpoch previous, e;
    int compared = 0;
    double worstPhase = 0, worstDoppler = 0;
    // Each epoch's residuals about their median: the receiver clock moves
    // every range of an epoch alike (including its millisecond steps).
    auto worstAboutMedian = [](std::vector<double> v) {
        if (v.size() < 3)
            return 0.0;
        std::vector<double> sorted = v;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const double median = sorted[sorted.size() / 2];
        double worst = 0;
        for (double x : v)
            worst = std::max(worst, std::fabs(x - median));
        return worst;
    };
    for (int mode = kReadFirst; r->ReadEpoch(mode, e); mode = kReadNext) {
        const double dt = e.time - previous.time;
        std::vector<double> phase1, phase2, doppler;
        for (int i = 0; previous.Count() > 0 && dt > 0 && dt <= 60 && i < e.Count(); ++i) {
            NSatMeas now, before;
            e.GetSatMeasAt(i, now);
            if (!previous.FindSatMeas(now.satellite, before) || !(now.flags & NSatMeas::kL1Continuous) ||
                !(now.flags & NSatMeas::kL2Continuous))
                continue;
            const double rate = (now.C1 - before.C1) / dt;  // m/s, with the receiver clock
            const double rate2 = (now.L2Code - before.L2Code) / dt;
            phase1.push_back((now.L1 - before.L1) / dt - rate / kL1);
            phase2.push_back((now.L2 - before.L2) / dt - rate2 / kL2);
            doppler.push_back(now.D1 + rate / kL1);
            ++compared;
        }
        worstPhase = std::max({worstPhase, worstAboutMedian(phase1), worstAboutMedian(phase2)});
        worstDoppler = std::max(worstDoppler, worstAboutMedian(doppler));
        previous = e;
    }
    EXPECT_GT(compared, 5000);
    // Code noise over 30 s, and the Doppler of one instant against the mean
    // rate over 30 s: tens of hertz; a wrong sign gives thousands.
    EXPECT_LT(worstPhase, 5.0);
    EXPECT_LT(worstDoppler, 60.0);
    std::printf("worst phase rate %.2f Hz, Doppler %.1f Hz over %d pairs\n", worstPhase, worstDoppler,
                compared);
}

// The session's B-file cut inside its last epoch: that epoch is dropped, the
// others read as in the whole file, and the header ends at the one before.
TEST(AshtechRealData, ACutLastEpochIsDropped)
{
    ORBELLE_REAL_DATA(path, "ashtech/blt03a97.149");
    ORBELLE_REAL_DATA(epath, "ashtech/elt03a97.149");
    ORBELLE_REAL_DATA(spath, "ashtech/slt03a97.149");
    int64_t lastStart = 0;
    {
        NAshtechBFile whole(path.c_str());
        ASSERT_TRUE(whole.FindEpoch(kReadLast));
        lastStart = whole.Position();
    }
    const int64_t size = static_cast<int64_t>(std::filesystem::file_size(path));
    testsupport::TempDir dir;
    std::filesystem::copy_file(epath, dir / "elt03a97.149");
    std::filesystem::copy_file(spath, dir / "slt03a97.149");
    const std::filesystem::path cut = dir / "blt03a97.149";
    for (const int64_t end : {lastStart + 1, lastStart + 67, lastStart + 300, (lastStart + size) / 2, size - 1}) {
        SCOPED_TRACE("cut at " + std::to_string(end) + " of " + std::to_string(size));
        std::filesystem::copy_file(path, cut, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(cut, static_cast<uintmax_t>(end));
        std::unique_ptr<NAshtechReceiver> r(GetAshtechReceiver(cut.c_str()));
        ASSERT_TRUE(r);
        const NReceiverHeader& h = r->GetHeader();
        EXPECT_EQ(h.firstEpoch, NGPSTime(907, 318060));
        EXPECT_EQ(h.lastEpoch, NGPSTime(907, 367170));
        int epochs = 0;
        NReceiverEpoch e;
        for (int mode = kReadFirst; r->ReadEpoch(mode, e); mode = kReadNext, ++epochs) {
            EXPECT_FALSE(h.lastEpoch < e.time);
            for (int i = 0; i < e.Count(); ++i) {
                NSatMeas m;
                e.GetSatMeasAt(i, m);
                EXPECT_TRUE(NSatMeas::IsGps(m.satellite)) << m.satellite;
                EXPECT_LT(std::fabs(m.D1), 6000.0f);
            }
        }
        EXPECT_EQ(epochs, 1626);
        ASSERT_TRUE(r->ReadEpoch(kReadLast, e));
        EXPECT_EQ(e.time, NGPSTime(907, 367170));
    }
}

}  // namespace
}  // namespace kestrova
