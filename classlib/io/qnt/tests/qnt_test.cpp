// QNT session files written from the record tables, and the cross-format
// ephemeris check against RTKLIB's decoding of real receiver files.

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/io/gpseph/tests/crossformat.h"
#include "classlib/io/qnt/getqntfile.h"
#include "classlib/io/qnt/tests/qntfixture.h"
#include "testsupport/realdata.h"

namespace kestrova {
namespace {

using namespace qntfixture;

// Builds session files from record byte blocks in a temporary directory, so a test states the
// record order it depends on.
class QNTTest : public ::testing::Test {
protected:
    // Joins the records with nothing between them, as the format requires. The same name
    // overwrites the earlier file, so a test that still has a reader open on one passes another
    // name.
    NCString write(const std::vector<Bytes>& records, const char* name = "session.qnt")
    {
        Bytes all;
        for (const Bytes& r : records)
            all.insert(all.end(), r.begin(), r.end());
        // The stream is a temporary and closes at the end of this statement, so the bytes are
        // written out before a reader opens the file.
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(all.data()), static_cast<std::streamsize>(all.size()));
        return NCString((dir_ / name).c_str());
    }
    testsupport::TempDir dir_;
};

// Seconds of the epochs met from the first mode onwards. Last followed by previous walks the file
// backwards, which tests the other direction of the cursor.
std::vector<double> times(NReceiver& r, int first, int next)
{
    std::vector<double> t;
    NReceiverEpoch e;
    for (int m = first; r.ReadEpoch(m, e); m = next)
        t.push_back(e.time.Seconds());
    return t;
}

TEST_F(QNTTest, TheLastRecordMakesTheFile)
{
    EXPECT_EQ(GetQNTType(write({ephemeris({}), phase(1500, 10), sessionList(false)})), 45);
    EXPECT_EQ(GetQNTType(write({ephemeris({}), phase(1500, 10), sessionList(true)})), 45);
    Bytes notList = sessionList(true);
    // The type word is little-endian, so changing its first byte turns the list into a kinematic
    // start, which cannot close a session.
    notList[0] = kQNTKinematicStart;
    EXPECT_EQ(GetQNTType(write({phase(1500, 10), notList})), 0);
    Bytes badByte = sessionList(false);
    // The flag byte 19 from the end may be only 1 or 0xFF, so 2 fails the trailer test.
    badByte[badByte.size() - 19] = 2;
    EXPECT_EQ(GetQNTType(write({phase(1500, 10), badByte})), 0);
    Eph far;
    // Here the trailer is good and the refusal comes from the index walk, which admits satellites
    // only up to 36.
    far.satellite = 37;
    EXPECT_EQ(GetQNTType(write({ephemeris(far), sessionList(false)})), 0);
}

TEST_F(QNTTest, EpochRunsFollowTheEphemerides)
{
    Rec almanac = record(kQNTAlmanac);
    const Bytes typeEight = {8, 0};
    // Two runs are expected. The first holds seconds 2 and 3, a blank record and 4; the almanacs,
    // the bare type word and the cleared channel separate it from the second, with 5 and 6.
    const NCString name = write({phase(1500, 1),  // before any ephemeris: no epoch
                                 ephemeris({}), phase(1500, 2), phase(1500, 3), phase(0, 0), phase(1500, 4),
                                 almanac.b, almanac.b, typeEight, clearChannel(0), phase(1500, 5), phase(1500, 6),
                                 sessionList(false)});
    std::unique_ptr<NReceiver> r(GetQNTReceiver(name));
    EXPECT_EQ(r->typeCode, 45);
    EXPECT_EQ(times(*r, kReadFirst, kReadNext), (std::vector<double>{2, 3, 4, 5, 6}));
    // Backwards the blank record must be passed towards 3; stepping forward from it would give 4
    // again.
    EXPECT_EQ(times(*r, kReadLast, kReadPrevious), (std::vector<double>{6, 5, 4, 3, 2}));
    NReceiverEpoch e;
    ASSERT_TRUE(r->ReadEpoch(kReadFirst, e));
    EXPECT_EQ(e.Count(), 1);  // channel 0 only
    ASSERT_TRUE(r->ReadEpoch(kReadLast, e));
    EXPECT_EQ(e.Count(), 0);  // channel 0 cleared
}

TEST_F(QNTTest, MeasurementsOfAChannel)
{
    constexpr double c = 299792458.0;
    const struct {
        // The flags 0x45 are the code bit 0x01 with the two phase bits 0x44. A transmit time of 0
        // leaves only the phase bits, and a zero range as well leaves nothing to add.
        uint32_t seconds;
        uint32_t ns;
        double range;
        int flags;
        double C1;
    } cases[] = {
        {7, 70000000, 2.1e7, 0x45, (1 - 0.07) * c},  // t0 = 6
        {6, 70000000, 2.1e7, 0x45, (3 - 0.07) * c},  // t0 = 3
        {1, 70000000, 2.1e7, 0x45, (1 - 0.07) * c},  // t0 = 0
        {7, 0, 2.1e7, 0x44, 0},
        {7, 0, 0, 0, 0},
    };
    for (const auto& k : cases) {
        QNTPhase p;
        p.week = 1500;
        p.seconds = k.seconds;
        p.satellite[0] = 5;
        p.satellite[1] = 33;  // no GPS PRN: no measurement
        // Both channels carry the same data, so a count of 1 shows that satellite 33 was dropped
        // for its number alone.
        p.phaseRange[0] = p.phaseRange[1] = k.range;
        p.transmitNs[0] = p.transmitNs[1] = k.ns;
        NReceiverEpoch e;
        NQNTReceiver::MakeEpoch(p, e);
        ASSERT_EQ(e.Count(), k.flags ? 1 : 0) << k.seconds;
        if (!k.flags)
            continue;
        NSatMeas m;
        e.GetSatMeasAt(0, m);
        EXPECT_EQ(m.flags, k.flags);
        EXPECT_NEAR(m.C1, k.C1, 1e-6);
        EXPECT_NEAR(m.L1, -k.range * 1575.42e6 / c, 1e-6);
    }
}

TEST_F(QNTTest, SitesOfStaticAndKinematicSessions)
{
    // Static: one occupation named after the list, its height in metres
    // (the unit byte 1 marks feet).
    for (int unit : {0, 1}) {
        // The raw height of 1650 is thousandths of the unit: 1.65 m for unit 0, and 1.65 ft or
        // 0.50292 m for unit 1.
        std::unique_ptr<NReceiver> r(GetQNTReceiver(
            write({ephemeris({}), phase(1500, 10), phase(1500, 11), sessionList(false, "PIER 7", 1650, unit)})));
        NCPTList<NSiteObs>& sites = r->GetSiteObsList();
        ASSERT_EQ(sites.Count(), 1);
        NSiteObs* s = sites.FirstItem();
        EXPECT_STREQ(s->name.Chars(), "PIER 7");
        EXPECT_FLOAT_EQ(s->antennaHeight, unit ? 1.65f * 0.3048f : 1.65f);
        EXPECT_EQ(s->start, NGPSTime(1500, 10));
        EXPECT_EQ(s->end, NGPSTime(1500, 11));
        const NCVector g = s->position.GetPosition(GEOGD);
        // The fixture's position is 33 degrees 52 minutes south, so the latitude must come out
        // negative.
        EXPECT_NEAR(g[0], -(33 + 52 / 60.0), 1e-9);
        EXPECT_NEAR(g[1], 151 + 12 / 60.0, 1e-9);
    }
    // Kinematic: points 3 and 4, epochs outside, then point 3 again.
    Eph at;
    // An ephemeris with a chosen time. Placed right after a start mark, it gives the segment its
    // start.
    auto dated = [&](uint32_t t) {
        at.time = t;
        return ephemeris(at);
    };
    // The segments become 100 to 101, 102 to 102 and 104 to 104, each ending at its last phase
    // record. The first two have no epoch between them, so the change from point 3 to 4 alone must
    // split them. Second 103 lies in no segment.
    const NCString name = write({ephemeris({}), {7, 0, 0, 0, 0, 0, 0, 0}, dated(100), phase(1500, 100), phase(1500, 101),
                                 kinematicEnd(3), {7, 0, 0, 0, 0, 0, 0, 0}, dated(102), phase(1500, 102), kinematicEnd(4),
                                 phase(1500, 103), {7, 0, 0, 0, 0, 0, 0, 0}, dated(104), phase(1500, 104), kinematicEnd(3),
                                 sessionList(true)});
    std::unique_ptr<NReceiver> r(GetQNTReceiver(name));
    NCPTList<NSiteObs>& sites = r->GetSiteObsList();
    // Point 3 counts twice, because its second visit is an occupation of its own.
    ASSERT_EQ(sites.Count(), 3);
    const char* names[] = {"3", "4", "3"};
    const double spans[][2] = {{100, 101}, {102, 102}, {104, 104}};
    for (int i = 0; i < 3; ++i) {
        NSiteObs* s = i ? sites.NextItem() : sites.FirstItem();
        EXPECT_STREQ(s->name.Chars(), names[i]);
        EXPECT_EQ(s->start.Seconds(), spans[i][0]);
        EXPECT_EQ(s->end.Seconds(), spans[i][1]);
        // The index walk reads an antenna height only from a static list.
        EXPECT_EQ(s->antennaHeight, 0.0f);
    }
}

TEST_F(QNTTest, OrbitsWeeksAndModels)
{
    // The record times run 600000, 601000, 602000, 100. The drop to 100 moves the week from 1500
    // to 1501, and the refused third record takes part in that comparison without giving an orbit.
    Eph a, b, c, bad;
    a.time = 600000;
    // The record stores toe and toc in units of 16 s, so 597600 is written as 37350.
    a.toe = a.toc = 597600 / 16;
    b.time = 601000;
    b.toe = b.toc = 597600 / 16;
    bad.time = 602000;
    bad.iode3 = 6;  // the two IODEs differ
    c.time = 100;
    c.toe = c.toc = 7200 / 16;
    // The phase record must follow an ephemeris to count as an epoch, and it is this epoch that
    // gives the loader week 1500.
    const NCString name = write({ephemeris(a), phase(1500, 600000), ephemeris(b), ephemeris(bad), ephemeris(c),
                                 ion(1500 % 256, 147), sessionList(false)});
    std::unique_ptr<NOrbitLoader> l(GetQNTOrbitLoader(name));
    std::vector<int> weeks;
    // The pointer made in the condition owns each orbit for one pass, and the null at the end
    // stops the loop.
    for (int m = kReadFirst; auto o = std::unique_ptr<NGPSOrbit>(l->GetGPSOrbit(m)); m = kReadNext)
        weeks.push_back(o->referenceTime.Week());
    EXPECT_EQ(weeks, (std::vector<int>{1500, 1500, 1501}));
    // A second loader starts from its own file's week.
    std::unique_ptr<NOrbitLoader> again(GetQNTOrbitLoader(name));
    EXPECT_EQ(std::unique_ptr<NGPSOrbit>(again->GetGPSOrbit(kReadFirst))->referenceTime.Week(), 1500);

    NGPSUTCModel utc;
    ASSERT_TRUE(l->GetGPSUTCModel(&utc));
    // The broadcast week is 1500 % 256 = 220, which resolves back to 1500 beside the file's week;
    // 147 units of 4096 s make 602112 s.
    EXPECT_EQ(utc.referenceTime, NGPSTime(1500, 147 * 4096.0));
    EXPECT_EQ(utc.leapSeconds, 14);
    EXPECT_DOUBLE_EQ(utc.A0, -1.0);
    NGPSIonoModel iono;
    ASSERT_TRUE(l->GetIonoModel(&iono));
    EXPECT_DOUBLE_EQ(iono.alpha[0], 5 * std::ldexp(1.0, -30));

    // An unhealthy record is kept with its health; one without an orbit
    // size gives no orbit.
    Eph sick, flat;
    sick.health = 1;
    flat.sqrtA = 0;
    // The separate name keeps the file that the loaders above still have open. The phase record
    // comes last, which is early enough, since the loader looks for its week before it reads an
    // orbit.
    std::unique_ptr<NOrbitLoader> one(GetQNTOrbitLoader(write({ephemeris(flat), ephemeris(sick), phase(1500, 1), sessionList(false)}, "n")));
    // One call passes over the record with sqrtA 0 and returns the one behind it.
    std::unique_ptr<NGPSOrbit> kept(one->GetGPSOrbit(kReadFirst));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Ephemeris().health, 1);
    EXPECT_EQ(one->GetGPSOrbit(kReadNext), nullptr);
}

TEST_F(QNTTest, TornFilesNeverCrashOrLoop)
{
    Bytes whole;
    for (const Bytes& r : {ephemeris({}), phase(1500, 1), phase(1500, 2), ion(220, 3), {7, 0, 0, 0, 0, 0, 0, 0},
                           ephemeris({}), phase(1500, 3), kinematicEnd(2), sessionList(true)})
        whole.insert(whole.end(), r.begin(), r.end());
    // Cutting from the front leaves the trailer in place, so most cuts still reach the index walk,
    // often from the middle of a record. Once fewer than 62 bytes remain, opening must fail.
    for (size_t cut = 0; cut <= whole.size(); cut += 3) {
        Bytes b(whole.begin() + static_cast<long>(cut), whole.end());  // the start cut away
        if (b.size() > 80)
            b[b.size() / 3] ^= 0x5A;
        const NCString name = write({b}, "cut");
        try {
            NQNTReceiver r(name);
            // The whole file holds three phase records, and a damaged one must not yield more.
            EXPECT_LE(times(r, kReadLast, kReadPrevious).size(), 3u);
            // The results do not matter here; the calls have to finish or throw NXReceiver, as any
            // other exception fails the test.
            r.GetSiteObsList();
            r.GetHeader();
        } catch (const NXReceiver&) {
        }
        try {
            NQNTOrbitLoader l(name);
            int n = 0;
            // The count stops a loader that never runs out, so the limit below fails instead of
            // the test hanging.
            for (int m = kReadFirst; std::unique_ptr<NGPSOrbit>(l.GetGPSOrbit(m)) && n < 5; m = kReadNext)
                ++n;
            EXPECT_LE(n, 2);
        } catch (const NXOrbitLoader&) {
        }
    }
}

// An RTKLIB-decoded ephemeris as the QNT record's integer fields.
Eph fromRinex(const obsnavtest::NavRecord& n)
{
    using namespace crossformat;
    const auto& v = n.v;
    // The same pi as the loader uses, so dividing here and multiplying there cancel.
    constexpr double pi = 3.1415926535898;
    // Undoes the record's scale and rounds to the nearest integer: crs of 10.5 with power -5
    // becomes 336.
    auto i = [](double value, int power) { return static_cast<int>(std::llround(std::ldexp(value, -power))); };
    // Eccentricity and sqrtA fill all 32 bits; a sqrtA of 5153.6 becomes about 2.70e9, too large
    // for the signed form.
    auto u = [](double value, int power) { return static_cast<uint32_t>(std::llround(std::ldexp(value, -power))); };
    Eph x;
    x.satellite = n.prn;
    // With the record's time set to its toe, the two fall in the same week and no week turn comes
    // into play.
    x.time = static_cast<uint32_t>(v[kToe]);
    x.iodc = static_cast<int>(v[kIODC]);
    // The loader refuses a record whose two IODEs differ, so both take the one value from the
    // navigation data.
    x.iode2 = x.iode3 = static_cast<int>(v[kIODE]);
    x.tgd = i(v[kTGD], -31);
    x.toc = static_cast<int>(n.tocOfWeek) / 16;
    x.af2 = i(v[kAf2], -55);
    x.af1 = i(v[kAf1], -43);
    x.af0 = i(v[kAf0], -31);
    x.crs = i(v[kCrs], -5);
    // Angles and their rates go into the record in semicircles, hence the division by pi.
    x.dn = i(v[kDeltaN] / pi, -43);
    x.m0 = i(v[kM0] / pi, -31);
    x.cuc = i(v[kCuc], -29);
    x.e = u(v[kE], -33);
    x.cus = i(v[kCus], -29);
    x.sqrtA = u(v[kSqrtA], -19);
    x.toe = static_cast<int>(v[kToe]) / 16;
    x.cic = i(v[kCic], -29);
    x.omega0 = i(v[kOmega0] / pi, -31);
    x.cis = i(v[kCis], -29);
    x.i0 = i(v[kI0] / pi, -31);
    x.crc = i(v[kCrc], -5);
    x.omega = i(v[kOmega] / pi, -31);
    x.omegaDot = i(v[kOmegaDot] / pi, -43);
    x.idot = i(v[kIdot] / pi, -43);
    return x;
}

TEST_F(QNTTest, RealEphemeridesReencodedGiveTheSamePositions)
{
    ORBELLE_REAL_DATA(ss2, "rcvraw/ss2_20080517.log");
    const auto nav = crossformat::RealEphemerides(dir_.path());
    // A floor on the number of records, so the loop below cannot pass by comparing next to
    // nothing.
    ASSERT_GT(nav.size(), 15u);
    // One file per record: the loader dates records by the file's first
    // epoch and the order of their times.
    size_t compared = 0;
    for (const auto& n : nav) {
        // The ephemeris goes first, because a phase record ahead of it would be no epoch and the
        // loader would have no week.
        const NCString name = write({ephemeris(fromRinex(n)), phase(static_cast<int>(n.v[crossformat::kWeek]), 1),
                                     sessionList(false)});
        std::unique_ptr<NOrbitLoader> l(GetQNTOrbitLoader(name));
        std::unique_ptr<NGPSOrbit> o(l->GetGPSOrbit(kReadFirst));
        ASSERT_TRUE(o) << n.prn;
        // The reference orbit comes from the same decoded values without passing through a QNT
        // record, so a wrong offset, scale or sign in the record path shows up as a difference in
        // position.
        NGPSOrbit theirs = crossformat::OrbitOf(n);
        crossformat::ExpectSamePositions(*o, theirs);
        ++compared;
    }
    EXPECT_EQ(compared, nav.size());
}

}  // namespace
}  // namespace kestrova
