// Trimble .DAT files written from the record tables, and the cross-format
// ephemeris check against RTKLIB's decoding of real receiver files.

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/io/gpseph/tests/crossformat.h"
#include "classlib/io/trimble/gettfile.h"
#include "classlib/io/trimble/tests/trimblefixture.h"
#include "testsupport/realdata.h"

namespace kestrova {
namespace {

using namespace trimblefixture;

// Gives each test its own temporary directory and a way to put a .DAT file into it from finished
// records.
class TrimbleTest : public ::testing::Test {
protected:
    // Writing the same name again replaces the file, so a test whose readers live side by side
    // gives each file its own name. The stream closes as the function returns, so the caller's
    // reader sees all the bytes.
    NCString write(const std::vector<Bytes>& records, const char* name = "r.dat")
    {
        std::ofstream out(dir_ / name, std::ios::binary);
        for (const Bytes& r : records)
            out.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size()));
        return NCString((dir_ / name).c_str());
    }
    testsupport::TempDir dir_;
};

TEST_F(TrimbleTest, RecordLengthsAndSteps)
{
    // The first length needs both bytes (0x0130 = 304), the second is the low byte alone, and the
    // 9s of the type 1 header are ignored because that type has the fixed length 82.
    const unsigned char obs[] = {'t', 0x30, 0x01, 17}, eph[] = {'t', 190, 0, 21}, one[] = {'t', 9, 9, 1};
    EXPECT_EQ(NTrimbleDATIO::RecordLength(obs), 304);
    EXPECT_EQ(NTrimbleDATIO::RecordLength(eph), 190);
    EXPECT_EQ(NTrimbleDATIO::RecordLength(one), 82);

    NTrimbleDATIO f;
    f.Open(write({ephemeris({}), ionoUtc(0), observation(1000, {Block{}}), record(15, Bytes(96, 0))}));
    std::vector<int> forward, backward;
    // Mode 1 places the reader and mode 2 steps on until it returns false; modes 3 and 4 below do
    // the same from the end, so the two lists must mirror each other.
    for (bool more = f.Read(1); more; more = f.Read(2))
        forward.push_back(f.Type());
    for (bool more = f.Read(3); more; more = f.Read(4))
        backward.push_back(f.Type());
    EXPECT_EQ(forward, (std::vector<int>{21, 15, 17, 15}));
    EXPECT_EQ(backward, (std::vector<int>{15, 17, 15, 21}));
    EXPECT_THROW(f.Read(7), NTrimbleDATIOError);

    NTrimbleDATIO empty;
    // An empty file opens without an error and simply has no first record, unlike a file with a
    // wrong first byte, which Open refuses. The type test answers 0 for such a file instead of
    // throwing.
    empty.Open(write({}, "empty.dat"));
    EXPECT_FALSE(empty.Read(1));
    EXPECT_THROW(NTrimbleDATIO().Open(write({{'x', 8, 0, 5, 0, 0, 0, 0}}, "x.dat")), NTrimbleDATIOError);
    EXPECT_EQ(GetTrimbleReceiverType(write({{'x', 8, 0, 5, 0, 0, 0, 0}}, "x.dat")), 0);
}

TEST_F(TrimbleTest, EpochsFromObservationRecords)
{
    // The defaults carry both frequencies, a block of 72 bytes.
    Block full;                 // C1, L1, D1, P2, L2
    Block noRange;              // at most 300 km: no C1, P2 by the other rules
    noRange.range = 250000;
    Block empty;                // PRN 0: skipped, the next block after it
    empty.prn = 0;
    Block l1Only;
    l1Only.prn = 7;
    // Bit 0 is clear, so the block has no L2 part and is 48 bytes long. A reader that stepped by a
    // fixed 72 would run past the body.
    l1Only.a = 0x10 | 0x02;     // phase interrupted
    // The first observation has 17 + 3 * 72 + 48 = 281 body bytes, so its record length of 285
    // needs the high length byte. The week, 1500, comes from the ephemeris record, since
    // observations hold only milliseconds of the week.
    const NCString name = write({ephemeris({}), observation(345600000, {full, noRange, empty, l1Only}),
                                 observation(345601000, {full}), observation(1000, {full})});
    EXPECT_EQ(GetTrimbleReceiverType(name), 30);
    std::unique_ptr<NReceiver> r(GetTrimbleReceiver(name));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->referenceTime, NGPSTime(1500, 345600));
    NReceiverEpoch e;
    ASSERT_TRUE(r->ReadEpoch(kReadFirst, e));
    // Four blocks were written, but the one with PRN 0 yields no measurement.
    ASSERT_EQ(e.Count(), 3);
    NSatMeas m;
    e.GetSatMeasAt(0, m);
    EXPECT_EQ(m.satellite, 5);
    EXPECT_EQ(m.flags, 0x1DF);
    EXPECT_DOUBLE_EQ(m.C1, 2.1e7);
    // 45 is the block's signal-to-noise value: 0.25 + 10 * exp(-5.625) is about 0.286.
    EXPECT_FLOAT_EQ(m.C1Sigma, static_cast<float>(0.25 + 10 * std::exp(-45 * 0.125)));
    // The fixture stores phase and Doppler with the sign turned, so these checks also prove that
    // the reader turns it back.
    EXPECT_DOUBLE_EQ(m.L1, 1000.0);
    EXPECT_FLOAT_EQ(m.D1, -1234.5f);
    // The record holds the L2 range as a difference from L1, here 3.25, which the reader adds to
    // the L1 range.
    EXPECT_DOUBLE_EQ(m.L2Code, 2.1e7 + 3.25);
    EXPECT_DOUBLE_EQ(m.L2, 800.0);
    e.GetSatMeasAt(1, m);
    // Only the two range bits are compared: a short L1 range drops C1 but must not take the L2
    // range with it.
    EXPECT_EQ(m.flags & (NSatMeas::kC1 | NSatMeas::kL2Code), NSatMeas::kL2Code);
    e.GetSatMeasAt(2, m);
    EXPECT_EQ(m.satellite, 7);
    EXPECT_EQ(m.flags, NSatMeas::kC1 | NSatMeas::kL1 | NSatMeas::kD1);
    // A time before the first epoch's lies in the next week.
    ASSERT_TRUE(r->ReadEpoch(kReadLast, e));
    // The last record says 1000 ms, far below the first epoch's 345600 s, so it becomes second 1
    // of week 1501 and not a step back in week 1500.
    EXPECT_EQ(e.time, NGPSTime(1501, 1));
    const NReceiverHeader& h = r->GetHeader();
    EXPECT_EQ(h.firstEpoch, NGPSTime(1500, 345600));
    EXPECT_EQ(h.lastEpoch, NGPSTime(1501, 1));

    // Counts that lie and blocks past the body: the record is passed over.
    std::unique_ptr<NReceiver> lying(GetTrimbleReceiver(
        write({ephemeris({}), observation(1000, {full}, 13), observation(2000, {full}, 2), observation(3000, {full})},
              "l.dat")));
    std::vector<double> times;
    for (int mode = kReadFirst; lying->ReadEpoch(mode, e); mode = kReadNext)
        times.push_back(e.time.Seconds());
    // The count 13 is above kMaxSatellites, and the count 2 promises a block that the body lacks.
    // Reading first and next steps over both, leaving the epoch at 3 s.
    EXPECT_EQ(times, (std::vector<double>{3}));
    // No ephemeris: no week, no receiver.
    EXPECT_THROW(NTrimbleDATReceiver(write({observation(1000, {full})}, "n.dat")), NXReceiver);
}

TEST_F(TrimbleTest, SitesFromStationOccupationAndTextRecords)
{
    // The offsets are those of the body, after the 4-byte header: the name at 2, latitude,
    // longitude and height as doubles from 8, the antenna height at 32 and the number at 43.
    Bytes station(82, 0);
    std::memcpy(station.data() + 2, "007_A", 5);
    put(station, 8, -33.5);
    put(station, 16, 151.25);
    put(station, 24, 40.0);
    put(station, 32, 1.555);
    std::memcpy(station.data() + 43, "0012", 4);
    // The order of the records is what is tested. The station record opens a site that starts with
    // the observation at 1 s, and the sub-type 2 text ends it at 2 s. The observation at 3 s lies
    // between sites and must not stretch the first one. The next site gets its name and height
    // from texts before the observation at 4 s starts it.
    const NCString name = write({ephemeris({}), record(5, station, 0), observation(1000, {Block{}}),
                                 observation(2000, {Block{}}), siteText(2, {}), observation(3000, {Block{}}),
                                 siteText(1, {}), siteText(31, {{0, "PIER 9"}}), siteText(30, {{0, "1.25"}}),
                                 observation(4000, {Block{}}), siteText(49, {}), siteText(1, {}),
                                 observation(5000, {Block{}}), siteText(2, {})});
    std::unique_ptr<NReceiver> r(GetTrimbleReceiver(name));
    NCPTList<NSiteObs>& sites = r->GetSiteObsList();
    ASSERT_EQ(sites.Count(), 2);  // the third had no name
    NSiteObs* a = sites.FirstItem();
    // The list is typed by the base class, but its items must be this format's own class.
    EXPECT_NE(dynamic_cast<NTrimbleSiteObs*>(a), nullptr);
    EXPECT_STREQ(a->name.Chars(), "007_A");  // the texts are kept as written
    EXPECT_STREQ(a->number.Chars(), "0012");
    EXPECT_FLOAT_EQ(a->antennaHeight, 1.555f);
    EXPECT_EQ(a->start.Seconds(), 1);
    EXPECT_EQ(a->end.Seconds(), 2);
    EXPECT_NEAR(a->position.GetPosition(GEOGD)[0], -33.5, 1e-9);
    NSiteObs* b = sites.NextItem();
    EXPECT_STREQ(b->name.Chars(), "PIER 9");
    EXPECT_FLOAT_EQ(b->antennaHeight, 1.25f);
    EXPECT_EQ(b->start.Seconds(), 4);
    // The header's count must leave out the nameless site too.
    EXPECT_EQ(r->GetHeader().occupations, 2);

    // A station record without a name leaves no start pending (the next
    // observation had no site to start), and occupation records name the
    // site after its number.
    Bytes nameless(82, 0);
    std::unique_ptr<NReceiver> o(GetTrimbleReceiver(
        write({ephemeris({}), record(5, nameless, 0), observation(1000, {Block{}}), occupation(0.002, 1.5, 1, 12),
               observation(2000, {Block{}}), occupation(0, 0, 0, 0)},
              "o.dat")));
    NCPTList<NSiteObs>& os = o->GetSiteObsList();
    // Neither the nameless station nor the closing occupation record of zeros adds a site.
    ASSERT_EQ(os.Count(), 1);
    EXPECT_STREQ(os.FirstItem()->name.Chars(), "12");
    EXPECT_NE(dynamic_cast<NTrimbleSiteObs*>(os.FirstItem()), nullptr);
    EXPECT_FLOAT_EQ(os.FirstItem()->antennaHeight, 1.5f);
}

TEST_F(TrimbleTest, OrbitsAndModels)
{
    Eph late, early, sick, small, badIode;
    // toe is 7200, which is 592800 s before this time of week. That is more than half a week
    // (302400 s), so toe belongs to week 1501.
    late.tow = 600000;  // toe at the start of the next week
    early.tow = 1000;
    // The opposite case: toe lies 596600 s after the time of week, so it belongs to week 1499.
    early.toe = early.toc = 597600;
    sick.flags = 0x10;
    small.sqrtA = 3999.9;
    // The low byte of 262 is 6, which disagrees with the iode of 5; the default 261 gives 5.
    badIode.iodc = 262;
    // Of the five ephemeris records, the small sqrtA and the mismatched iode are refused, so the
    // loader hands out late, sick and early in this order. The ionosphere record stands before the
    // last one, so that the models appear only on the way to it.
    const NCString name = write({ephemeris(late), ephemeris(sick), ephemeris(small), ephemeris(badIode), ionoUtc(61440),
                                 ephemeris(early)});
    EXPECT_EQ(GetTrimbleOrbitType(name), 31);
    std::unique_ptr<NOrbitLoader> l(GetTrimbleOrbitLoader(name));
    ASSERT_TRUE(l);
    NGPSIonoModel iono;
    EXPECT_FALSE(l->GetIonoModel(&iono));  // not passed yet
    std::unique_ptr<NGPSOrbit> a(l->GetGPSOrbit(kReadFirst));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->referenceTime, NGPSTime(1501, 7200));
    EXPECT_EQ(a->Ephemeris().health, 0);
    // The unhealthy record is kept with its health.
    std::unique_ptr<NGPSOrbit> s(l->GetGPSOrbit(kReadNext));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Ephemeris().health, 1);
    std::unique_ptr<NGPSOrbit> b(l->GetGPSOrbit(kReadNext));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->referenceTime, NGPSTime(1499, 597600));
    EXPECT_EQ(l->GetGPSOrbit(kReadNext), nullptr);
    // Reaching the third orbit has passed the ionosphere and UTC record.
    EXPECT_TRUE(l->GetIonoModel(&iono));
    NGPSUTCModel utc;
    ASSERT_TRUE(l->GetGPSUTCModel(&utc));
    // The reference week is the 1500 written in the ephemeris records, not the shifted week of an
    // orbit's toe.
    EXPECT_EQ(utc.referenceTime, NGPSTime(1500, 61440));
    // The fixture writes 14.7, so the value is cut down, not rounded.
    EXPECT_EQ(utc.leapSeconds, 14);
    EXPECT_DOUBLE_EQ(utc.A0, -1.2e-9);

    // A leap-second field that is no number gives none.
    std::unique_ptr<NOrbitLoader> nan(GetTrimbleOrbitLoader(write({ionoUtc(61440, std::nan("")), ephemeris({})}, "nan.dat")));
    // The UTC record comes first in this file, so reading the first orbit is enough to pass it.
    ASSERT_TRUE(std::unique_ptr<NGPSOrbit>(nan->GetGPSOrbit(kReadFirst)));
    ASSERT_TRUE(nan->GetGPSUTCModel(&utc));
    EXPECT_EQ(utc.leapSeconds, 0);
}

TEST_F(TrimbleTest, TornFilesNeverCrashOrLoop)
{
    Bytes whole;
    for (const Bytes& r : {ephemeris({}), siteText(1, {}), observation(1000, {Block{}, Block{}}), ionoUtc(0),
                           occupation(0.001, 1, 1, 3), observation(2000, {Block{}}), siteText(2, {})})
        whole.insert(whole.end(), r.begin(), r.end());
    // Each round keeps a prefix of the file, from nothing to nearly the whole, and beyond 40 bytes
    // also damages the byte 30 before its end. The XOR with a nonzero value always changes that
    // byte, so over the rounds the damage hits headers, counts and bodies alike.
    for (size_t cut = 0; cut <= whole.size(); cut += 5) {
        Bytes b(whole.begin(), whole.begin() + static_cast<long>(cut));
        if (cut > 40)
            b[cut - 30] ^= 0x77;
        const NCString name = write({b}, "cut.dat");
        // A damaged file may be refused, but only with the reader's own exception; another type
        // would escape the catch and fail the test.
        try {
            NTrimbleDATReceiver r(name);
            NReceiverEpoch e;
            int n = 0;
            // Walking backwards starts at the torn end, and a step that did not move would never
            // leave this loop. The undamaged file has two observation records, hence the bound.
            for (int m = kReadLast; r.ReadEpoch(m, e); m = kReadPrevious)
                ++n;
            EXPECT_LE(n, 2);
            r.GetSiteObsList();
        } catch (const NXReceiver&) {
        }
        try {
            NTrimbleGPSOrbitLoader l(name);
            EXPECT_LE(std::unique_ptr<NGPSOrbit>(l.GetGPSOrbit(kReadFirst)) ? 1 : 0, 1);
        } catch (const NXOrbitLoader&) {
        }
    }
}

TEST_F(TrimbleTest, RealEphemeridesReencodedGiveTheSamePositions)
{
    ORBELLE_REAL_DATA(ss2, "rcvraw/ss2_20080517.log");
    const auto nav = crossformat::RealEphemerides(dir_.path());
    // Guards against a comparison that passes because there was little to compare.
    ASSERT_GT(nav.size(), 15u);
    using namespace crossformat;
    constexpr double pi = 3.141592653589793;
    std::vector<Bytes> records;
    for (const auto& n : nav) {
        const auto& v = n.v;
        Eph x;
        x.prn = n.prn;
        x.week = static_cast<int>(v[kWeek]);
        x.iodc = static_cast<int>(v[kIODC]);
        x.iode = static_cast<int>(v[kIODE]);
        // With the time of week equal to toe the two are never half a week apart, so the loader
        // keeps the week given here.
        x.tow = x.toe = static_cast<int32_t>(v[kToe]);
        x.toc = static_cast<int32_t>(n.tocOfWeek);
        x.tgd = v[kTGD];
        x.af2 = v[kAf2];
        x.af1 = v[kAf1];
        x.af0 = v[kAf0];
        x.crs = v[kCrs];
        // The record holds angles in semicircles and the source in radians, so the angles, their
        // rates and the cuc, cus, cic and cis corrections are divided by pi. The crs and crc
        // corrections are lengths and go in unchanged.
        x.dn = v[kDeltaN] / pi;
        x.m0 = v[kM0] / pi;
        x.cuc = v[kCuc] / pi;
        x.e = v[kE];
        x.cus = v[kCus] / pi;
        x.sqrtA = v[kSqrtA];
        x.cic = v[kCic] / pi;
        x.omega0 = v[kOmega0] / pi;
        x.cis = v[kCis] / pi;
        x.i0 = v[kI0] / pi;
        x.crc = v[kCrc];
        x.omega = v[kOmega] / pi;
        x.omegaDot = v[kOmegaDot] / pi;
        x.idot = v[kIdot] / pi;
        records.push_back(ephemeris(x));
    }
    std::unique_ptr<NOrbitLoader> l(GetTrimbleOrbitLoader(write(records)));
    ASSERT_TRUE(l);
    size_t i = 0;
    for (int m = kReadFirst;; m = kReadNext, ++i) {
        std::unique_ptr<NGPSOrbit> o(l->GetGPSOrbit(m));
        if (!o)
            break;
        ASSERT_LT(i, nav.size());
        // Orbits come back in file order, so the index pairs each with its source; the check above
        // keeps it in range.
        NGPSOrbit theirs = OrbitOf(nav[i]);
        ExpectSamePositions(*o, theirs);
    }
    // Equal counts show that no real record was refused.
    EXPECT_EQ(i, nav.size());
}

}  // namespace
}  // namespace kestrova
