// The readers of VavUzod-style log files on real receiver files, against
// RTKLIB's decoding of the same files (convbin's RINEX output).

#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/io/vavuzod/nvavorb.h"
#include "classlib/io/vavuzod/nvavpos.h"
#include "classlib/io/vavuzod/nvavrcvr.h"
#include "classlib/io/vavtype/nvavtype.h"
#include "classlib/log/obsnav/tests/rinexoracle.h"
#include "classlib/log/posstat/nlogoem4pos.h"
#include "classlib/tools/rawdump/rawdump.h"
#include "testsupport/realdata.h"

using namespace kestrova;
using namespace obsnavtest;

namespace {

struct RealFile {
    const char* path;
    const char* format;   // convbin's name of the format
    const char* fakeDate;  // RTKLIB places 10-bit weeks by the clock
    int week;
    int receiverType, orbitType, posType;
};

const RealFile kFiles[] = {
    {"rcvraw/oem3_20090410.gps", "oem3", "2009-04-11 00:00:00", 1526, 10, 11, 0},
    // The first ephemeris log ends past the window of the orbit test.
    {"rcvraw/oemv_200911218.gps", "nov", "2009-12-19 00:00:00", 1562, 10, 0, 12},
};

class RealFileTest : public ::testing::TestWithParam<RealFile> {};

long long msOf(const kestrova::NGPSTime& t) { return std::llround(t.Seconds() * 1000.0); }

}  // namespace

TEST_P(RealFileTest, TypeTestsGiveTheFamilyCodes)
{
    const RealFile& f = GetParam();
    ORBELLE_REAL_DATA(path, f.path);
    const NString name(path.c_str());
    EXPECT_EQ(GetVavUzodReceiverType(name), f.receiverType);
    EXPECT_EQ(GetVavUzodOrbitType(name), f.orbitType);
    EXPECT_EQ(GetVavUzodPosType(name), f.posType);
}

TEST_P(RealFileTest, EpochsEqualRtklib)
{
    const RealFile& f = GetParam();
    ORBELLE_REAL_DATA(path, f.path);
    testsupport::TempDir dir;
    ASSERT_EQ(runConvbin(path, f.format, f.fakeDate, dir.path()), "");
    auto rinex = readRinexObs(dir / "obs.rnx");
    ASSERT_FALSE(rinex.empty());
    std::map<long long, std::set<std::string>> rinexSats;
    for (const auto& [key, values] : rinex)
        if (key.sat[0] != 'S')  // SBAS is not read by the receiver
            rinexSats[key.msOfWeek].insert(key.sat);

    std::unique_ptr<NReceiver> rcv(GetVavUzodReceiver(NString(path.c_str()), 1, 1));
    ASSERT_TRUE(rcv);
    std::map<long long, std::set<std::string>> ours;
    int compared = 0, phases = 0;
    NReceiverEpoch e;
    for (int mode = kReadFirst; rcv->ReadEpoch(mode, e); mode = kReadNext) {
        EXPECT_EQ(e.time.Week(), f.week);
        const long long ms = msOf(e.time);
        for (int i = 0; i < e.Count(); ++i) {
            NSatMeas m;
            e.GetSatMeasAt(i, m);
            const std::string sat = rawdump::SatName(m.satellite);
            ours[ms].insert(sat);
            auto it = rinex.find(ObsKey{ms, sat});
            if (it == rinex.end())
                continue;
            const ObsValues& v = it->second;
            SCOPED_TRACE(sat + " at " + std::to_string(ms));
            auto near = [&](const char* type, int flag, double value) {
                if (!(m.flags & flag) || !v.count(type))
                    return;
                // RINEX keeps three decimals: 1 mm / 0.001 cycle / 0.001 Hz
                // beyond its own rounding.
                EXPECT_NEAR(v.at(type), value, 0.0015) << type;
                ++compared;
            };
            near("C1", NSatMeas::kC1, m.C1);
            near("P2", NSatMeas::kL2Code, m.L2Code);
            near("L1", NSatMeas::kL1, m.L1);
            near("L2", NSatMeas::kL2, m.L2);
            near("D1", NSatMeas::kD1, m.D1);
            near("D2", NSatMeas::kD2, m.D2);
            // Every phase we accept, RTKLIB has too.
            if (m.flags & NSatMeas::kL1) {
                EXPECT_TRUE(v.count("L1"));
                ++phases;
            }
        }
    }
    // Every RTKLIB epoch is ours, with the same satellites, and from
    // RTKLIB's first epoch on we have no epoch it lacks. (convbin's RINEX of
    // the OEM3 file starts at 15:23:12 and leaves out the file's first range
    // log, at 15:23:11.5.)
    for (const auto& [ms, sats] : rinexSats) {
        ASSERT_TRUE(ours.count(ms)) << "epoch " << ms << " missing";
        EXPECT_EQ(ours[ms], sats) << "at " << ms;
    }
    ASSERT_FALSE(rinexSats.empty());
    for (const auto& [ms, sats] : ours) {
        if (ms >= rinexSats.begin()->first) {
            EXPECT_TRUE(rinexSats.count(ms)) << "epoch " << ms << " not in RTKLIB's";
        }
    }
    EXPECT_GT(compared, 100);
    EXPECT_GT(phases, 20);
}

TEST_P(RealFileTest, EveryRtklibEphemerisIsLoadedWithTheSamePositions)
{
    const RealFile& f = GetParam();
    ORBELLE_REAL_DATA(path, f.path);
    testsupport::TempDir dir;
    ASSERT_EQ(runConvbin(path, f.format, f.fakeDate, dir.path()), "");
    NavHeader header;
    auto nav = readRinexNav(dir / "nav.rnx", header);
    ASSERT_FALSE(nav.empty());

    auto loader = std::make_unique<NVavUzodOrbitLoader>(NString(path.c_str()));
    std::vector<std::unique_ptr<NGPSOrbit>> orbits;
    for (int mode = kReadFirst;; mode = kReadNext) {
        std::unique_ptr<NGPSOrbit> o(loader->GetGPSOrbit(mode));
        if (!o)
            break;
        orbits.push_back(std::move(o));
    }
    for (const NavRecord& r : nav) {
        // v: af0 af1 af2 IODE Crs dn M0 Cuc e Cus sqrtA toe Cic OMEGA0 Cis i0
        // Crc omega OMEGADOT IDOT L2codes week ...
        const int iode = static_cast<int>(r.v[3]);
        const double toe = r.v[11];
        const int week = static_cast<int>(r.v[21]);
        SCOPED_TRACE("G" + std::to_string(r.prn) + " IODE " + std::to_string(iode));
        const NGPSOrbit* mine = nullptr;
        for (const auto& o : orbits)
            if (o->satellite == r.prn && o->Ephemeris().IODE == iode &&
                o->referenceTime.Week() == week && o->referenceTime.Seconds() == toe)
                mine = o.get();
        ASSERT_TRUE(mine);
        NGPSOrbit theirs;
        theirs.satellite = r.prn;
        theirs.referenceTime = kestrova::NGPSTime(week, toe);
        theirs.clockTime = mine->clockTime;
        NGPSEphemeris e;
        e.IODE = iode;
        e.Crs = r.v[4];
        e.M0 = r.v[6];
        e.Cuc = r.v[7];
        e.e = r.v[8];
        e.Cus = r.v[9];
        e.A = r.v[10] * r.v[10];
        e.n = std::sqrt(NGPSOrbit::kGM / (e.A * e.A * e.A)) + r.v[5];
        e.Cic = r.v[12];
        e.Omega0 = r.v[13];
        e.Cis = r.v[14];
        e.i0 = r.v[15];
        e.Crc = r.v[16];
        e.omega = r.v[17];
        e.OmegaDot = r.v[18];
        e.IDOT = r.v[19];
        theirs.AssignEphemeris(e);
        for (double dt : {-7200.0, 0.0, 7200.0}) {
            const kestrova::NGPSTime t = theirs.referenceTime + dt;
            double a[4], b[4], va[4], vb[4];
            const_cast<NGPSOrbit*>(mine)->ComputePosVel(t, a, va);
            theirs.ComputePosVel(t, b, vb);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(a[k], b[k], 0.001) << "axis " << k << " at toe " << dt;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(VavUzod, RealFileTest, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.format); });

// The file's first BESTPOS logs carry no solution (no time, no position):
// the reader passes over them to the first computed one.
TEST(VavUzodRealFile, PositionReaderReturnsTheFirstComputedBestpos)
{
    ORBELLE_REAL_DATA(path, "rcvraw/oemv_200911218.gps");
    NLogBESTPOS first;
    bool found = false;
    for (const Frame& fr : frameFile(path))
        if (fr.code == 284) {
            nDataMsg msg;
            first.Decode(msg, fr.bytes.data());
            if (first.positionErrorStatus == 0) {
                found = true;
                break;
            }
        }
    ASSERT_TRUE(found);
    std::unique_ptr<NPosReader> reader(GetVavUzodPosReader(NString(path.c_str())));
    ASSERT_TRUE(reader);
    NEpochPosition fix;
    ASSERT_TRUE(reader->Read(kReadFirst, fix));
    NCVector want = first.position.GetPosition(CART);
    NCVector got = fix.position.GetPosition(CART);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(got[k], want[k], 1e-6);
    EXPECT_EQ(fix.time.Week(), first.current.GetGPSWeek());
    EXPECT_NEAR(fix.time.Seconds(), first.current.GetGPSSecondsOfWeek(), 1e-6);
}

// Every GLONASS ephemeris RTKLIB reads from the OEMV file is among the loaded
// orbits with the same state vector and clock terms.
TEST(VavUzodRealFile, EveryRtklibGlonassEphemerisIsLoaded)
{
    ORBELLE_REAL_DATA(path, "rcvraw/oemv_200911218.gps");
    testsupport::TempDir dir;
    ASSERT_EQ(runConvbin(path, "nov", "2009-12-19 00:00:00", dir.path()), "");
    auto gnav = readRinexGloNav(dir / "gnav.rnx");
    ASSERT_FALSE(gnav.empty());
    NVavUzodOrbitLoader loader(NString(path.c_str()));
    std::vector<std::unique_ptr<NGLOOrbit>> orbits;
    for (int mode = kReadFirst;; mode = kReadNext) {
        std::unique_ptr<NGLOOrbit> o(loader.GetGLOOrbit(mode));
        if (!o)
            break;
        orbits.push_back(std::move(o));
    }
    for (const GloRecord& r : gnav) {
        SCOPED_TRACE("R" + std::to_string(r.slot));
        const NGLOOrbit* mine = nullptr;
        for (const auto& o : orbits)
            if (o->satellite == r.slot + 37 && std::fabs(o->Ephemeris().x - r.v[0] * 1000) < 0.01)
                mine = o.get();
        ASSERT_TRUE(mine);
        const NGLOEphemeris& e = mine->Ephemeris();
        EXPECT_NEAR(e.y, r.v[4] * 1000, 0.001);
        EXPECT_NEAR(e.z, r.v[8] * 1000, 0.001);
        EXPECT_NEAR(e.vx, r.v[1] * 1000, 1e-6);
        EXPECT_NEAR(e.vy, r.v[5] * 1000, 1e-6);
        EXPECT_NEAR(e.vz, r.v[9] * 1000, 1e-6);
        EXPECT_EQ(e.channel, static_cast<int>(r.v[7]));
        // RINEX keeps the clock bias -tau, as a0 does.
        EXPECT_NEAR(mine->a0, r.tauN, 1e-12);
        EXPECT_NEAR(mine->a1, r.gammaN, 1e-15);
    }
}

// The OEMV file's raw-subframe ephemerides re-encoded as decoded-ephemeris
// logs (testdata/log/obsnav/make_gpsephem.py): a file of only those logs is
// an orbit file and gives the same orbits, value for value, except the two
// subframe 1 flags the decoded log does not carry.
TEST(VavUzodRealFile, DecodedEphemerisLogsGiveTheOrbitsOfTheRawSubframes)
{
    ORBELLE_REAL_DATA(path, "rcvraw/oemv_200911218.gps");
    const std::filesystem::path decoded = testsupport::testdataRoot() / "log/obsnav/gpsephem.gps";
    EXPECT_EQ(GetVavUzodOrbitType(NString(decoded.c_str())), 11);
    auto load = [](const std::filesystem::path& file) {
        NVavUzodOrbitLoader loader(NString(file.c_str()));
        std::vector<std::unique_ptr<NGPSOrbit>> orbits;
        for (int mode = kReadFirst;; mode = kReadNext) {
            std::unique_ptr<NGPSOrbit> o(loader.GetGPSOrbit(mode));
            if (!o)
                return orbits;
            orbits.push_back(std::move(o));
        }
    };
    const auto raw = load(path);
    const auto mine = load(decoded);
    ASSERT_EQ(raw.size(), 25u);
    ASSERT_EQ(mine.size(), raw.size());
    int withL2Codes = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        const NGPSOrbit& a = *raw[i];
        const NGPSOrbit& b = *mine[i];
        SCOPED_TRACE("G" + std::to_string(a.satellite) + " #" + std::to_string(i));
        EXPECT_EQ(b.satellite, a.satellite);
        EXPECT_EQ(b.referenceTime, a.referenceTime);
        EXPECT_EQ(b.clockTime, a.clockTime);
        EXPECT_EQ(b.a0, a.a0);
        EXPECT_EQ(b.a1, a.a1);
        EXPECT_EQ(b.a2, a.a2);
        const NGPSEphemeris& x = a.Ephemeris();
        const NGPSEphemeris& y = b.Ephemeris();
        const double ours[] = {y.M0,  y.n,      y.deltaN, y.e,   y.A,   y.omega, y.i0,
                               y.IDOT, y.Omega0, y.OmegaDot, y.Cuc, y.Cus, y.Crc,   y.Crs,
                               y.Cic, y.Cis,    y.TGD,    y.accuracy, y.transmissionTime};
        const double theirs[] = {x.M0,  x.n,      x.deltaN, x.e,   x.A,   x.omega, x.i0,
                                 x.IDOT, x.Omega0, x.OmegaDot, x.Cuc, x.Cus, x.Crc,   x.Crs,
                                 x.Cic, x.Cis,    x.TGD,    x.accuracy, x.transmissionTime};
        for (size_t k = 0; k < std::size(ours); ++k)
            EXPECT_EQ(ours[k], theirs[k]) << "value " << k;
        EXPECT_EQ(y.IODE, x.IODE);
        EXPECT_EQ(y.IODC, x.IODC);
        EXPECT_EQ(y.health, x.health);
        EXPECT_EQ(y.fitInterval, x.fitInterval);
        EXPECT_EQ(y.codesOnL2, 0);
        EXPECT_EQ(y.l2PDataFlag, 0);
        withL2Codes += x.codesOnL2 != 0;
    }
    EXPECT_GT(withL2Codes, 0);
}
