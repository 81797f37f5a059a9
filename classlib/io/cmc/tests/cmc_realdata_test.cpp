// The real CMC file against RTKLIB (convbin -r ss2): the same epochs (RTKLIB
// rounds the receive time to 1 ms, we tag the whole second the receiver's
// clock is steered to), the same C1 counted from that tag, code and phase
// moving together as RTKLIB's do, and the same ephemerides.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/io/cmc/getcmcfile.h"
#include "classlib/log/obsnav/tests/rinexoracle.h"
#include "testsupport/realdata.h"

namespace kestrova {
namespace {

constexpr double kC = 299792458.0;
constexpr double kL1Wavelength = kC / 1575.42e6;

TEST(CMCRealData, TypeCodesByName)
{
    ORBELLE_REAL_DATA(path, "rcvraw/ss2_20080517.log");
    EXPECT_EQ(GetCMCReceiverType(path.c_str()), 36);
    EXPECT_EQ(GetCMCOrbitType(path.c_str()), 37);
    testsupport::TempDir dir;
    std::filesystem::copy_file(path, dir / "session.dlk");
    std::filesystem::copy_file(path, dir / "session.DLK");
    EXPECT_EQ(GetCMCReceiverType((dir / "session.dlk").c_str()), 59);
    EXPECT_EQ(GetCMCOrbitType((dir / "session.dlk").c_str()), 60);
    EXPECT_EQ(GetCMCReceiverType((dir / "session.DLK").c_str()), 36);
}

TEST(CMCRealData, EpochsAndOrbitsAsRtklibReadsThem)
{
    ORBELLE_REAL_DATA(path, "rcvraw/ss2_20080517.log");
    testsupport::TempDir dir;
    ASSERT_EQ(obsnavtest::runConvbin(path, "ss2", "2008-05-20 00:00:00", dir.path()), "");
    const auto oracle = obsnavtest::readRinexObs(dir / "obs.rnx");
    std::map<long long, int> oracleEpochs;
    for (const auto& [key, v] : oracle)
        ++oracleEpochs[key.msOfWeek];

    std::unique_ptr<NReceiver> r(GetCMCReceiver(path.c_str(), 0));
    ASSERT_TRUE(r);
    auto* cmc = dynamic_cast<NCMCReceiver*>(r.get());
    size_t epochs = 0, compared = 0, phases = 0;
    std::map<int, double> phaseOffset;
    std::map<int, std::vector<std::pair<double, double>>> arcs;  // time, L1 - C1 (m)
    // C1 - L1 (m) of ours and RTKLIB's at the previous epoch of a satellite.
    struct Previous {
        double time, ours, theirs;
    };
    std::map<int, Previous> previous;
    double worstRate = 0, worstTheirRate = 0;
    double worstPhase = 0;
    NReceiverEpoch e;
    for (int mode = kReadFirst; r->ReadEpoch(mode, e); mode = kReadNext) {
        const double receive = cmc->LastReceiveTime();
        const long long ms = std::llround(receive * 1000);
        // RTKLIB starts at the second epoch: it needs the week of an
        // ephemeris, which follows the first observation in this file.
        if (epochs == 0 && !oracleEpochs.count(ms)) {
            ++epochs;
            continue;
        }
        ASSERT_TRUE(oracleEpochs.count(ms)) << receive;
        EXPECT_EQ(e.Count(), oracleEpochs[ms]) << receive;
        EXPECT_LT(std::fabs(e.time.Seconds() - receive), 1e-6);
        for (int i = 0; i < e.Count(); ++i) {
            NSatMeas m;
            ASSERT_TRUE(e.GetSatMeasAt(i, m));
            char sat[8];
            std::snprintf(sat, sizeof sat, "G%02d", m.satellite);
            auto it = oracle.find(obsnavtest::ObsKey{ms, sat});
            ASSERT_NE(it, oracle.end()) << sat << " " << receive;
            EXPECT_NEAR(m.C1, it->second.at("C1"), 1e-3) << sat << " " << receive;
            ++compared;
            // L1 against RTKLIB's: both apply the message's clock terms, RTKLIB
            // 4.5803 cycles an epoch where we take 4.57 a second; what is left
            // is one constant per satellite.
            if (it->second.count("L1") && it->second.at("L1") != 0 && (m.flags & NSatMeas::kL1)) {
                const double left = m.L1 - it->second.at("L1") - 4.57 * (e.time - r->referenceTime) +
                                    4.5803 * static_cast<double>(epochs);
                if (!phaseOffset.count(m.satellite))
                    phaseOffset[m.satellite] = left;
                worstPhase = std::max(worstPhase, std::fabs(left - phaseOffset[m.satellite]));
                ++phases;
                // From one second to the next, C1 - L1 changes as RTKLIB's
                // does: the ranges follow the receiver's clock steps as the
                // phases do.
                const double t = e.time - r->referenceTime;
                const double ours = m.C1 - m.L1 * kL1Wavelength;
                const double theirs = it->second.at("C1") - it->second.at("L1") * kL1Wavelength;
                auto p = previous.find(m.satellite);
                if (p != previous.end() && (m.flags & NSatMeas::kL1Continuous) && t - p->second.time < 1.5) {
                    const double dt = t - p->second.time;
                    const double rate = (ours - p->second.ours) / dt, theirRate = (theirs - p->second.theirs) / dt;
                    worstRate = std::max(worstRate, std::fabs(rate - theirRate));
                    worstTheirRate = std::max(worstTheirRate, std::fabs(theirRate));
                }
                previous[m.satellite] = {t, ours, theirs};
            } else {
                previous.erase(m.satellite);
            }
            // Phase and code move together: no drift of L1 against C1.
            if (m.flags & NSatMeas::kL1) {
                auto& arc = arcs[m.satellite];
                arc.push_back({e.time - r->referenceTime, m.L1 * kC / 1575.42e6 - m.C1});
            }
        }
        ++epochs;
    }
    EXPECT_EQ(epochs, oracleEpochs.size() + 1);
    EXPECT_GT(compared, 5000u);
    EXPECT_GT(phases, 5000u);
    EXPECT_LT(worstPhase, 2e-3);
    EXPECT_LT(worstRate, 0.01);
    std::printf("C1 - L1 from second to second within %.4f m/s of RTKLIB's (whose worst is %.3f m/s)\n",
                worstRate, worstTheirRate);
    // The least-squares slope of L1 - C1 over each satellite's epochs:
    // ionosphere and multipath leave centimetres a second.
    double worstSlope = 0;
    for (const auto& [sat, arc] : arcs) {
        if (arc.size() < 60)
            continue;
        double st = 0, sv = 0, stt = 0, stv = 0;
        for (const auto& [t, v] : arc) {
            st += t;
            sv += v;
            stt += t * t;
            stv += t * v;
        }
        const double n = static_cast<double>(arc.size());
        const double slope = (n * stv - st * sv) / (n * stt - st * st);
        worstSlope = std::max(worstSlope, std::fabs(slope));
    }
    EXPECT_LT(worstSlope, 0.05);
    std::printf("L1 against RTKLIB within %.4f cycles; worst L1 - C1 slope %.4f m/s\n", worstPhase,
                worstSlope);

    obsnavtest::NavHeader h;
    const auto nav = obsnavtest::readRinexNav(dir / "nav.rnx", h);
    std::unique_ptr<NOrbitLoader> loader(GetCMCOrbitLoader(path.c_str()));
    ASSERT_TRUE(loader);
    std::set<std::pair<int, int>> ours;  // PRN, IODE
    for (int mode = kReadFirst;; mode = kReadNext) {
        std::unique_ptr<NGPSOrbit> o(loader->GetGPSOrbit(mode));
        if (!o)
            break;
        ours.insert({o->satellite, o->Ephemeris().IODE});
        for (const auto& rec : nav) {
            if (rec.prn != o->satellite || static_cast<int>(rec.v[3]) != o->Ephemeris().IODE)
                continue;
            const NGPSEphemeris& k = o->Ephemeris();
            EXPECT_EQ(o->referenceTime.Week(), static_cast<int>(rec.v[21]));
            EXPECT_DOUBLE_EQ(o->referenceTime.Seconds(), rec.v[11]);
            EXPECT_NEAR(o->a0, rec.v[0], 1e-11 * std::fabs(rec.v[0]) + 1e-300);
            EXPECT_NEAR(k.M0, rec.v[6], 1e-11 * std::fabs(rec.v[6]) + 1e-300);
            EXPECT_NEAR(k.e, rec.v[8], 1e-11 * std::fabs(rec.v[8]) + 1e-300);
            EXPECT_NEAR(std::sqrt(k.A), rec.v[10], 1e-11 * std::fabs(rec.v[10]));
            EXPECT_NEAR(k.Omega0, rec.v[13], 1e-11 * std::fabs(rec.v[13]) + 1e-300);
            EXPECT_NEAR(k.omega, rec.v[17], 1e-11 * std::fabs(rec.v[17]) + 1e-300);
            EXPECT_NEAR(k.IDOT, rec.v[19], 1e-11 * std::fabs(rec.v[19]) + 1e-300);
            EXPECT_EQ(k.IODC, static_cast<int>(rec.v[26]));
        }
    }
    std::set<std::pair<int, int>> theirs;
    for (const auto& rec : nav)
        theirs.insert({rec.prn, static_cast<int>(rec.v[3])});
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(ours.size(), 11u);
}

TEST(CMCRealData, BackwardsGivesTheForwardEpochs)
{
    // A header-like run of bytes inside an observation's payload must not
    // hide that observation when reading backwards.
    // Two recordings one after the other, the first ending inside a frame.
    ORBELLE_REAL_DATA(real, "rcvraw/ss2_20080517.log");
    testsupport::TempDir dir;
    const auto path = dir / "twice.log";
    {
        std::ofstream out(path, std::ios::binary);
        out << std::ifstream(real, std::ios::binary).rdbuf();
        out << std::ifstream(real, std::ios::binary).rdbuf();
    }
    NCMCReceiver once(real.c_str(), 0);
    NCMCReceiver r(path.c_str(), 0);
    std::vector<std::pair<double, double>> forward, backward;  // time, first C1
    NReceiverEpoch e;
    NSatMeas m;
    for (int mode = kReadFirst; r.ReadEpoch(mode, e); mode = kReadNext)
        forward.push_back({e.time - r.referenceTime, e.GetSatMeasAt(0, m) ? m.C1 : 0});
    for (int mode = kReadLast; r.ReadEpoch(mode, e); mode = kReadPrevious)
        backward.insert(backward.begin(), {e.time - r.referenceTime, e.GetSatMeasAt(0, m) ? m.C1 : 0});
    EXPECT_GT(forward.size(), 1200u);
    EXPECT_EQ(backward, forward);
    size_t single = 0;
    for (int mode = kReadFirst; once.ReadEpoch(mode, e); mode = kReadNext)
        ++single;
    EXPECT_EQ(forward.size(), 2 * single);
}

// Counts the epochs the search reads on its way.
class CountingCMCReceiver : public NCMCReceiver {
public:
    using NCMCReceiver::NCMCReceiver;
    bool ReadEpoch(int mode, NReceiverEpoch& epoch) override
    {
        ++reads;
        return NCMCReceiver::ReadEpoch(mode, epoch);
    }
    int reads = 0;
};

TEST(CMCRealData, FindEpochInterpolatesToTheFirstEpochNotBeforeTheWantedTime)
{
    ORBELLE_REAL_DATA(real, "rcvraw/ss2_20080517.log");
    NCMCReceiver all(real.c_str(), 0);
    std::vector<NGPSTime> times;
    NReceiverEpoch e;
    for (int mode = kReadFirst; all.ReadEpoch(mode, e); mode = kReadNext)
        times.push_back(e.time);
    ASSERT_GT(times.size(), 600u);
    const NGPSTime last = times.back();

    CountingCMCReceiver r(real.c_str(), 0);
    r.GetHeader();
    for (size_t i : {size_t{1}, times.size() / 3, times.size() / 2, times.size() * 9 / 10, times.size() - 1}) {
        SCOPED_TRACE(i);
        NReceiverEpoch found;
        r.reads = 0;
        ASSERT_TRUE(r.FindEpoch(times[i], last, found));
        EXPECT_EQ(found.time, times[i]);
        // A few steps and a short walk, not a walk from the start.
        EXPECT_LT(r.reads, 40);
        NGPSTime between = times[i - 1];
        between += (times[i] - times[i - 1]) / 2;
        ASSERT_TRUE(r.FindEpoch(between, last, found));
        EXPECT_EQ(found.time, times[i]);
        // The epoch after the one found comes next.
        if (i + 1 < times.size()) {
            ASSERT_TRUE(r.ReadEpoch(kReadNext, found));
            EXPECT_EQ(found.time, times[i + 1]);
        }
        EXPECT_FALSE(r.FindEpoch(between, times[i - 1], found));
    }
    // Before the first epoch: the first; after the last: none.
    NGPSTime before = times.front();
    before += -3600.0;
    NReceiverEpoch found;
    ASSERT_TRUE(r.FindEpoch(before, last, found));
    EXPECT_EQ(found.time, times.front());
    NGPSTime after = last;
    after += 3600.0;
    EXPECT_FALSE(r.FindEpoch(after, after, found));
    // Asked for the header's first epoch, it answers at once.
    NReceiverEpoch untouched;
    EXPECT_TRUE(r.FindEpoch(r.GetHeader().firstEpoch, last, untouched));
    EXPECT_EQ(untouched.Count(), 0);
}

}  // namespace
}  // namespace kestrova
