// E-files, B-files and their S-files built from the record layouts: record
// recognition and search, orbits and the GPS-UTC model, epochs forward and
// backward, measurement choice, companions, sites, and damaged files.

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "classlib/io/ashtech/ashtorb.h"
#include "classlib/io/ashtech/ashtrcvr.h"
#include "classlib/io/ashtech/tests/ashtfixture.h"
#include "classlib/io/testing/refusedalloc.h"
#include "testsupport/realdata.h"

namespace kestrova {
namespace {

using namespace ashtechtest;

// Joins the blocks in the order given with nothing between them, so a record's offset in the file
// is the sum of the sizes before it. The tests rely on this when they expect SkippedBytes to equal
// the garbage they put in.
Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Each row starts from the fixture's default record and changes at most one field, so a verdict
// other than the expected one points at the check of that field.
TEST(AshtechEFile, RecordsAreRecognisedByTheirValues)
{
    // The rows pin the limits from both sides: PRN 1 to 32 and slots 33 to 56 are taken, their
    // neighbours are not, and sqrt(A) is refused at 4000 and at 6000 themselves. PRN 255 is the
    // byte that reads as -1 when signed. A GLONASS record marked unhealthy is still a record,
    // since health is data for the user and no sign of garbage.
    const struct {
        const char* what;
        Bytes record;
        NAshtechEFile::Record expected;
    } cases[] = {
        {"GPS", GpsRecord(5, Ephemeris()), NAshtechEFile::kGps},
        {"sqrt(A) 4000", GpsRecord(5, [] { auto r = Ephemeris(); r.sqrtA = 4000; return r; }()), NAshtechEFile::kNone},
        {"sqrt(A) 6000", GpsRecord(5, [] { auto r = Ephemeris(); r.sqrtA = 6000; return r; }()), NAshtechEFile::kNone},
        {"PRN 0", GpsRecord(0, Ephemeris()), NAshtechEFile::kNone},
        {"PRN 1", GpsRecord(1, Ephemeris()), NAshtechEFile::kGps},
        {"PRN 32", GpsRecord(32, Ephemeris()), NAshtechEFile::kGps},
        {"PRN 33", GpsRecord(33, Ephemeris()), NAshtechEFile::kNone},
        {"PRN -1", GpsRecord(255, Ephemeris()), NAshtechEFile::kNone},
        {"IODC 1024", GpsRecord(5, [] { auto r = Ephemeris(); r.iodc = 1024; return r; }()), NAshtechEFile::kNone},
        {"GLONASS", GlonassRecord({}), NAshtechEFile::kGlonass},
        {"slot 32", GlonassRecord([] { Glonass g; g.slot = 32; return g; }()), NAshtechEFile::kNone},
        {"slot 33", GlonassRecord([] { Glonass g; g.slot = 33; return g; }()), NAshtechEFile::kGlonass},
        {"slot 56", GlonassRecord([] { Glonass g; g.slot = 56; return g; }()), NAshtechEFile::kGlonass},
        {"slot 57", GlonassRecord([] { Glonass g; g.slot = 57; return g; }()), NAshtechEFile::kNone},
        {"day 0", GlonassRecord([] { Glonass g; g.day = 0; return g; }()), NAshtechEFile::kNone},
        {"unhealthy GLONASS", GlonassRecord([] { Glonass g; g.health = 1; return g; }()), NAshtechEFile::kGlonass},
        {"GLONASS at the earth's centre", GlonassRecord([] { Glonass g; g.pos[0] = g.pos[1] = g.pos[2] = 0; return g; }()), NAshtechEFile::kNone},
    };
    for (const auto& c : cases) {
        // The GPS test is asked first, so a record that passed both tests would count as GPS here.
        // Both tests get only a pointer and no length, so each row has to hold a whole record.
        const auto kind = NAshtechEFile::IsGPSRecord(c.record.data()) ? NAshtechEFile::kGps
                          : NAshtechEFile::IsGlonassRecord(c.record.data()) ? NAshtechEFile::kGlonass
                                                                             : NAshtechEFile::kNone;
        EXPECT_EQ(kind, c.expected) << c.what;
    }
}

TEST(AshtechEFile, RecordsAreFoundAtEveryOffsetOfALongFile)
{
    // Garbage lengths put a record across the file's views (32 kB each) and
    // last in the file; zero bytes never start a record.
    testsupport::TempDir dir;
    // 32768 starts the record exactly on a view boundary, 32639 to 32700 start it shortly before
    // one, 65400 starts it 136 bytes before the second boundary at 65536, and 70000 lies beyond
    // both.
    for (const size_t garbage : {size_t{0}, size_t{32639}, size_t{32640}, size_t{32700}, size_t{32768},
                                 size_t{65400}, size_t{70000}}) {
        // The second gap is 0 to 6 bytes, so the GLONASS record also starts at uneven distances
        // from the first: 32700 zeros leave a gap of 3, while 70000 leave none and the records
        // touch.
        const Bytes file = concat({Bytes(garbage, 0), GpsRecord(5, Ephemeris()), Bytes(garbage % 7, 0),
                                   GlonassRecord({})});
        WriteFile(dir / "e.dat", file);
        NAshtechEFile f(NString((dir / "e.dat").c_str()));
        EXPECT_EQ(f.FindRecord(kReadFirst), NAshtechEFile::kGps) << garbage;
        EXPECT_EQ(f.SkippedBytes(), static_cast<int64_t>(garbage)) << garbage;
        EXPECT_EQ(f.FindRecord(kReadNext), NAshtechEFile::kGlonass) << garbage;
        // The count adds up over the searches since kReadFirst and leaves out the records
        // themselves: with 32700 it is 32700 after the first search and 32703 after the second.
        EXPECT_EQ(f.SkippedBytes(), static_cast<int64_t>(garbage + garbage % 7)) << garbage;
        // No bytes follow the GLONASS record, so the search has to end at the end of the file. The
        // next kReadFirst must then start over from the beginning.
        EXPECT_EQ(f.FindRecord(kReadNext), NAshtechEFile::kNone) << garbage;
        // Within the type test's window or not.
        EXPECT_EQ(f.FindRecord(kReadFirst, NAshtechEFile::kFirstRecordWindow),
                  garbage <= NAshtechEFile::kFirstRecordWindow ? NAshtechEFile::kGps : NAshtechEFile::kNone)
            << garbage;
    }
}

TEST(AshtechEFile, LoaderWalksRecordsBehindGarbageAndKeepsTheLeapSeconds)
{
    testsupport::TempDir dir;
    auto unhealthy = Ephemeris(523, 7200);
    unhealthy.health = 1;
    Glonass g;
    g.week = 523;
    // The GLONASS record stands between GPS records so that a walk of one system has to pass over
    // the other, and the unhealthy PRN 6 stands in the middle so that dropping it would show in
    // the list.
    const Bytes file = concat({Bytes(10, 0xFF), GpsRecord(5, Ephemeris(523, 7200)), GlonassRecord(g),
                               GpsRecord(6, unhealthy), GpsRecord(7, Ephemeris(523, 14400))});
    WriteFile(dir / "e0123a.dat", file);
    const NString name((dir / "e0123a.dat").c_str());

    NAshtechEFile f(name);
    EXPECT_EQ(f.FindRecord(kReadFirst), NAshtechEFile::kGps);
    EXPECT_EQ(f.SkippedBytes(), 10);
    EXPECT_EQ(f.FindRecord(kReadNext), NAshtechEFile::kGlonass);  // the unread record is passed

    EXPECT_EQ(GetAshtechOrbitType(name), 3);
    std::unique_ptr<NAshtechOrbitLoader> loader(GetAshtechOrbitLoader(name));
    ASSERT_TRUE(loader);
    // The record holds the week modulo 1024, so 523 becomes 523 + 1024 = 1547. The orbits below
    // must carry the same full week.
    EXPECT_EQ(loader->FirstWeek(), 1547);  // no date in the name: week 523 of 1999-2019
    std::vector<int> gps;
    // The caller owns each orbit, and a null pointer ends the walk. GetGPSOrbit passes the GLONASS
    // record without converting it, which is why the UTC model is still missing afterwards.
    for (int mode = kReadFirst;; mode = kReadNext) {
        std::unique_ptr<NGPSOrbit> o(loader->GetGPSOrbit(mode));
        if (!o)
            break;
        gps.push_back(o->satellite);
        EXPECT_EQ(o->referenceTime.Week(), 1547);
        EXPECT_EQ(o->Ephemeris().health, o->satellite == 6 ? 1 : 0);
    }
    // The unhealthy PRN 6 is kept with its health.
    EXPECT_EQ(gps, (std::vector<int>{5, 6, 7}));
    NGPSUTCModel utc;
    EXPECT_FALSE(loader->GetGPSUTCModel(&utc));  // no GLONASS record converted yet

    std::unique_ptr<NGLOOrbit> r(loader->GetGLOOrbit(kReadFirst));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->satellite, 41);
    EXPECT_EQ(r->referenceTime, NGPSTime(1547, 356385));
    // The orbit is valid for 900 s on either side of its reference time: 356385 - 900 = 355485 and
    // 356385 + 900 = 357285.
    EXPECT_EQ(r->validity.begin, NGPSTime(1547, 355485));
    EXPECT_EQ(r->validity.end, NGPSTime(1547, 357285));
    // The clock offset a0 has the opposite sign of the record's tau. The value is widened to
    // double before it is negated, so the two can be compared exactly.
    EXPECT_EQ(r->a0, -double(g.tau));
    EXPECT_EQ(r->Ephemeris().channel, -3);
    EXPECT_EQ(r->Ephemeris().x, 1.2e7);
    // Converting the GLONASS record is what fills the model. The order of the calls matters: the
    // same request failed above, when only GPS orbits had been read.
    ASSERT_TRUE(loader->GetGPSUTCModel(&utc));
    EXPECT_EQ(utc.leapSeconds, 15);
    EXPECT_FALSE(loader->GetGLOOrbit(kReadNext));

    // Both systems in file order from one walk.
    std::vector<int> all;
    // GetOrbit with kReadFirst rewinds although the GLONASS walk has just run to the end. The
    // result comes as the common base class, so the satellite number alone tells the systems
    // apart.
    for (int mode = kReadFirst;; mode = kReadNext) {
        std::unique_ptr<NOrbit> o(loader->GetOrbit(mode));
        if (!o)
            break;
        all.push_back(o->satellite);
    }
    EXPECT_EQ(all, (std::vector<int>{5, 41, 6, 7}));
}

// Refused allocations: an orbit lost in GetOrbit names the loader's module
// and the line of its system; GetGPSOrbit and GetGLOOrbit say NXOrbitLoader
// 4; a loader the factory cannot allocate is NXOrbitLoader 1.
TEST(AshtechEFile, RefusedAllocations)
{
    using namespace refusedalloc;
    testsupport::TempDir dir;
    WriteFile(dir / "e0123a.dat", concat({GpsRecord(5, Ephemeris(523, 7200)), GlonassRecord(Glonass{})}));
    const NString name((dir / "e0123a.dat").c_str());
    // Makes a new loader on every call, so a case does not inherit the read position or the state
    // that a refused allocation left behind. The name is captured by value.
    const auto loader = [name] { return std::make_unique<NAshtechOrbitLoader>(name); };
    // The two numbers are the lines the exceptions are expected to name together with the module.
    std::vector<Case> cases = OrbitCases(loader, "classlib/io/ashtorb", 125, 149);
    // Refuses an allocation of the loader's own size inside the factory. The unique_ptr takes
    // whatever the factory returns, so nothing leaks if the allocation goes through after all.
    cases.push_back({"GetAshtechOrbitLoader",
                     Refusing(sizeof(NAshtechOrbitLoader), 1, NameOnly(name),
                              [](NString& n) { std::unique_ptr<NAshtechOrbitLoader>(GetAshtechOrbitLoader(n)); },
                              true),
                     Expected<NXOrbitLoader>(1)});
    ExpectRaised(cases);
}

TEST(AshtechEFile, FilesThatAreNotEFiles)
{
    testsupport::TempDir dir;
    // The text is longer than the 5000 bytes in which a first record may start, so the search is
    // stopped by the window and not by the end of the file.
    WriteFile(dir / "text.dat", Bytes(6000, 'x'));
    // The first record must lie within 5000 bytes of the start.
    WriteFile(dir / "late.dat", concat({Bytes(5001, 0), GpsRecord(5, Ephemeris())}));
    WriteFile(dir / "early.dat", concat({Bytes(5000, 0), GpsRecord(5, Ephemeris())}));
    EXPECT_EQ(GetAshtechOrbitType((dir / "text.dat").c_str()), 0);
    EXPECT_EQ(GetAshtechOrbitLoader((dir / "text.dat").c_str()), nullptr);
    EXPECT_EQ(GetAshtechOrbitType((dir / "late.dat").c_str()), 0);
    EXPECT_EQ(GetAshtechOrbitType((dir / "early.dat").c_str()), 3);
    // A file that cannot be opened gives type 0 like any foreign file; the type test does not
    // throw.
    EXPECT_EQ(GetAshtechOrbitType((dir / "missing.dat").c_str()), 0);
    // The constructor has no null result to give, so it throws for the same file for which the
    // factory returns a null pointer.
    EXPECT_THROW(NAshtechOrbitLoader((dir / "text.dat").c_str()), NXOrbitLoader);
}

// A session of B-, E- and S-file in a folder, the B-file with k observations
// per satellite.
struct Session {
    // Only the B-file's name can be chosen; the companions keep the names that belong to
    // b0123a.dat. The E-file's name is in upper case, so finding it must not depend on the case of
    // the B-file's name. Its single record sets the session's week to 1100.
    explicit Session(int k, const std::vector<Epoch>& epochs, const char* bname = "b0123a.dat",
                     bool withE = true)
    {
        Bytes b = RawHeader(k);
        for (const Epoch& e : epochs)
            AppendEpoch(b, k, e);
        bfile = dir / bname;
        WriteFile(bfile, b);
        if (withE)
            WriteFile(dir / "E0123A.DAT", GpsRecord(5, Ephemeris(1100, 324000)));
        // The row supplies receiver number 907, antenna number 866 and the text AAK, and the last
        // line the antenna height 1.68. Its WEEK column also says 907, unlike the E-file's 1100,
        // so a week taken from here would show in the tests.
        WriteText(dir / "s0123a.dat",
                  "header\r\nNAME  WORDS   WEEK   TIME    SES RCR ANT MMDD OPR\r\n"
                  "LT03  773904  907   367199    A  907 866 0527 AAK MOLAS\r\n\r\n"
                  "          HI\r\nBEFORE  1.6800    0     0\r\n");
    }
    NString name() const { return NString(bfile.c_str()); }
    testsupport::TempDir dir;
    std::filesystem::path bfile;
};

// All observations of the satellite get the same transit time in seconds; the other fields keep
// the fixture's defaults.
Sat sat(int number, double transit)
{
    Sat s;
    s.number = number;
    for (Obs& o : s.obs)
        o.transit = transit;
    return s;
}

// Numbers the satellites from 1 and gives each 1 ms more transit than the one before: five
// satellites run from 0.070 to 0.074 s, ranges of about 20985 to 22185 km.
Epoch epoch(double time, int satellites, const char* site = "AAAA")
{
    Epoch e;
    e.site = site;
    e.time = time;
    for (int i = 0; i < satellites; ++i)
        e.sats.push_back(sat(i + 1, 0.07 + 0.001 * i));
    return e;
}

TEST(AshtechBFile, EpochsAreFoundForwardAndBackward)
{
    // The satellite counts differ on purpose: the middle epoch has a single satellite, which the
    // backward search accepts and the forward search does not.
    Session s(2, {epoch(100, 3), epoch(130, 1), epoch(160, 5)});
    NAshtechBFile f(s.name());
    // The length follows from the satellite count and the two observations per satellite of this
    // file; no epoch has to be found first.
    EXPECT_EQ(f.EpochLength(5), 397);
    NAshtechEpoch e;
    // Backward from the end: the 5-satellite epoch, then the one of a single
    // satellite, which the forward search steps over.
    ASSERT_TRUE(f.FindEpoch(kReadLast));
    ASSERT_TRUE(f.ReadEpoch(e));
    EXPECT_EQ(e.time, 160);
    EXPECT_EQ(e.sats.size(), 5u);
    // Reading the epoch at 160 must not make the backward search find it again: the next one found
    // is 130.
    ASSERT_TRUE(f.FindEpoch(kReadPrevious));
    ASSERT_TRUE(f.ReadEpoch(e));
    EXPECT_EQ(e.time, 130);
    ASSERT_TRUE(f.FindEpoch(kReadPrevious));
    ASSERT_TRUE(f.FindEpoch(kReadPrevious) == false);  // the found, unread epoch is the first

    std::vector<double> forward;
    // Starts from the beginning after a backward search that failed, so that failure must not
    // leave the file unusable. Every epoch found is read before the next search.
    for (bool more = f.FindEpoch(kReadFirst); more; more = f.FindEpoch(kReadNext)) {
        ASSERT_TRUE(f.ReadEpoch(e));
        forward.push_back(e.time);
    }
    EXPECT_EQ(forward, (std::vector<double>{100, 160}));
    // A found epoch that is not read is stepped over.
    ASSERT_TRUE(f.FindEpoch(kReadFirst));
    ASSERT_TRUE(f.FindEpoch(kReadNext));
    ASSERT_TRUE(f.ReadEpoch(e));
    EXPECT_EQ(e.time, 160);
}

TEST(AshtechBFile, TimeZeroIsFoundForwardOnlyAndGarbageIsSteppedOver)
{
    Bytes b = RawHeader(1);
    // Nothing printable but the site, so no false start hides in it.
    Epoch first = epoch(0, 2);
    first.pos[0] = first.pos[1] = first.pos[2] = 0;
    // The fields are transit, warning, quality, phase and Doppler, so only the quality of 24 is
    // left. The epoch must be recognised all the same, with zero transit times and a zero
    // position.
    for (Sat& s : first.sats)
        s.obs[0] = {0, 0, 24, 0, 0};
    AppendEpoch(b, 1, first);
    b.insert(b.end(), 6000, 0x01);  // control characters never start an epoch
    AppendEpoch(b, 1, epoch(30, 2));
    testsupport::TempDir dir;
    WriteFile(dir / "b1.dat", b);
    NAshtechBFile f((dir / "b1.dat").c_str());
    NAshtechEpoch e;
    ASSERT_TRUE(f.FindEpoch(kReadFirst));
    ASSERT_TRUE(f.ReadEpoch(e));
    EXPECT_EQ(e.time, 0);
    ASSERT_TRUE(f.FindEpoch(kReadNext));
    ASSERT_TRUE(f.ReadEpoch(e));
    EXPECT_EQ(e.time, 30);
    // Only the garbage between the epochs is counted, not the first epoch, which was read.
    EXPECT_EQ(f.SkippedBytes(), 6000);
    ASSERT_TRUE(f.FindEpoch(kReadLast));
    ASSERT_TRUE(f.ReadEpoch(e));
    EXPECT_EQ(e.time, 30);
    // The epoch at time 0 lies before this one, but the backward search does not accept time zero.
    EXPECT_FALSE(f.FindEpoch(kReadPrevious));
}

TEST(AshtechBFile, HeaderAndSiteFile)
{
    Session s(3, {epoch(100, 2)});
    NAshtechBFile f(s.name());
    EXPECT_EQ(f.ObservationsPerSatellite(), 3);
    EXPECT_EQ(f.Header().receiverNumber, "907");
    EXPECT_EQ(f.Header().antennaNumber, "866");
    EXPECT_EQ(f.Header().textB, "AAK");
    EXPECT_FLOAT_EQ(f.Header().antennaHeight, 1.68f);

    // One wrong letter in the label, four observations per satellite where 1 to 3 are used
    // elsewhere in these tests, and a block of zeros all give the same code. A missing file has a
    // code of its own, checked below.
    const struct {
        Bytes header;
        int code;
    } bad[] = {{RawHeader(3, "Versiom:"), NXAshtechBFile::kNoHeader},
               {RawHeader(4), NXAshtechBFile::kNoHeader},
               {Bytes(50, 0), NXAshtechBFile::kNoHeader}};
    for (const auto& c : bad) {
        WriteFile(s.dir / "bad.dat", c.header);
        // Reaching ADD_FAILURE means that the constructor accepted the file. An exception of
        // another type is not caught here and fails the test too.
        try {
            NAshtechBFile g((s.dir / "bad.dat").c_str());
            ADD_FAILURE() << "opened";
        } catch (const NXAshtechBFile& x) {
            EXPECT_EQ(x.Code(), c.code);
        }
    }
    try {
        NAshtechBFile g((s.dir / "missing.dat").c_str());
        ADD_FAILURE() << "opened";
    } catch (const NXAshtechBFile& x) {
        EXPECT_EQ(x.Code(), NXAshtechBFile::kCannotOpen);
    }
}

TEST(AshtechReceiver, MeasurementsComeFromTheObservationsTheQualityAllows)
{
    // q0, q1 and q2 are the qualities of the observations in file order: C/A, P1 and P2 with k =
    // 3, C/A and P2 with k = 2, C/A alone with k = 1. Qualities beyond k are never written. l1From
    // is the index of the observation that must supply C1, L1 and D1.
    struct Case {
        const char* what;
        int k;
        int q0, q1, q2;
        double p2Transit;
        int warning;
        int32_t expectedFlags;
        int l1From;  // -1: satellite dropped
    };
    // The flags can be read as differences from 0x1FF: a P2 transit of 1 ms clears 0x002, giving
    // 0x1FD, and the phase warning clears the two continuity bits 0x0C0, giving 0x13F. For the L1
    // choice with k = 3, quality 23 is enough and 22 is not, while a P2 quality of 22 still gives
    // L2 phase and 21 does not.
    const Case cases[] = {
        {"k3, P1 quality 23 gives L1", 3, 24, 23, 22, 0.07, 0, 0x1FF & ~0x100, 1},
        {"k3, P1 quality 22: C/A gives L1", 3, 24, 22, 22, 0.07, 0, 0x0FF, 0},
        {"k3, C/A and P1 quality 22: dropped", 3, 22, 22, 22, 0.07, 0, 0, -1},
        {"k2, P2 quality 22 gives L2 and the mark", 2, 24, 22, 0, 0.07, 0, 0x1FF, 0},
        {"k2, P2 quality 21 gives no phase", 2, 24, 21, 0, 0.07, 0, 0x057, 0},
        {"k2, P2 transit of 1 ms gives no P2", 2, 24, 22, 0, 0.001, 0, 0x1FD, 0},
        {"k2, phase warnings clear the continuity", 2, 24, 22, 0, 0.07, 0x40, 0x13F, 0},
        {"k1, C/A alone", 1, 24, 0, 0, 0.070, 0, 0x055, 0},
    };
    for (const Case& c : cases) {
        Epoch e = epoch(100, 0);
        Sat s = sat(33, 0.07);  // GLONASS slot 1
        // C/A and P1 differ by 1 ms of transit, about 300 km of range, and also in phase and
        // Doppler, so a value taken from the wrong observation cannot pass.
        s.obs[0] = {0.070, c.warning, c.q0, -11313990, -31591.3175};
        s.obs[1] = {0.071, c.warning, c.q1, -8816096, -18098.8175};
        s.obs[2] = {0.072, c.warning, c.q2, -8816096, -18098.8175};
        // Sets the last observation written, which is P2 for k = 2 and 3. For k = 1 it is C/A
        // itself, and the row therefore repeats 0.070.
        s.obs[c.k - 1].transit = c.p2Transit;
        e.sats.push_back(s);
        // The second satellite is needed because the forward search steps over epochs with only
        // one.
        e.sats.push_back(sat(9, 0.07));
        Session session(c.k, {e});
        NAshtechReceiver r(session.name());
        NReceiverEpoch out;
        ASSERT_TRUE(r.ReadEpoch(kReadFirst, out)) << c.what;
        NSatMeas m;
        // The satellite is stored as 33 and looked up as 38, its number in the receiver's output.
        // A dropped satellite is absent from the epoch altogether, so there is nothing more to
        // compare.
        if (c.l1From < 0) {
            EXPECT_FALSE(out.FindSatMeas(38, m)) << c.what;
            continue;
        }
        ASSERT_TRUE(out.FindSatMeas(38, m)) << c.what;
        EXPECT_EQ(m.flags, c.expectedFlags) << c.what;
        EXPECT_DOUBLE_EQ(m.C1, s.obs[c.l1From].transit * 299792458.0) << c.what;
        // RINEX signs: the file's Doppler negated, its phase as it is.
        EXPECT_EQ(m.L1, s.obs[c.l1From].phase) << c.what;
        // The file's Doppler is in units of 0.0001 Hz: -31591.3175 from C/A becomes +3.159 Hz.
        EXPECT_FLOAT_EQ(m.D1, -s.obs[c.l1From].doppler * 0.0001f) << c.what;
        // 30 * 0.125 = 3.75 and exp(-3.75) = 0.0235, so the sigma is 0.25 + 0.235 = 0.485 m. It is
        // the same in every row, whatever the quality or the observation chosen.
        EXPECT_NEAR(m.C1Sigma, 0.25 + 10 * std::exp(-30 * 0.125), 1e-6) << c.what;  // elevation 30
    }
}

TEST(AshtechReceiver, WeekFromTheEFileAndEpochsOfTheNextWeek)
{
    // A week has 604800 s, so the step from 604790 to 20 is 30 s across its end. The B-file gives
    // only the time of week; the fall in time is what moves the last epoch to week 1101.
    Session s(1, {epoch(604000, 2), epoch(604790, 2), epoch(20, 2)});
    EXPECT_EQ(GetAshtechReceiverType(s.name()), 2);
    std::unique_ptr<NAshtechReceiver> r(GetAshtechReceiver(s.name()));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->referenceTime, NGPSTime(1100, 604000));
    NReceiverHeader& h = r->GetHeader();
    EXPECT_EQ(h.firstEpoch, NGPSTime(1100, 604000));
    EXPECT_EQ(h.lastEpoch, NGPSTime(1101, 20));
    EXPECT_EQ(h.receiverModel, "Z-XII3");
    EXPECT_EQ(h.receiverSerial, "907");
    EXPECT_EQ(h.antennaSerial, "866");
    EXPECT_EQ(h.text2, "AAK");
    EXPECT_FLOAT_EQ(h.antennaHeight, 1.68f);
}

TEST(AshtechReceiver, CompanionsAndTypeTest)
{
    {
        // The type test needs only the B-file, but building the receiver needs the E-file for the
        // week, so the same name passes the first and throws in the second.
        Session s(1, {epoch(100, 2)}, "b0123a.dat", false);
        EXPECT_EQ(GetAshtechReceiverType(s.name()), 2);  // a B-file, though its E-file is missing
        try {
            GetAshtechReceiver(s.name());
            ADD_FAILURE() << "built";
        } catch (const NXReceiver& x) {
            EXPECT_EQ(x.Code(), NAshtechReceiver::kNoEphemerisFile);
        }
    }
    {
        // The content is that of a good B-file; the first letter of the name alone makes the type
        // test refuse it. The factory then returns null and does not throw.
        Session s(1, {epoch(100, 2)}, "x0123a.dat");
        EXPECT_EQ(GetAshtechReceiverType(s.name()), 0);
        EXPECT_EQ(GetAshtechReceiver(s.name()), nullptr);
    }
    {
        // The header is complete here, so a header without any epoch is not enough for the type
        // test.
        Session s(1, {}, "b0123a.dat");
        EXPECT_EQ(GetAshtechReceiverType(s.name()), 0);  // no epoch
    }
}

TEST(AshtechReceiver, SitesFollowTheIdentifiers)
{
    const struct {
        std::vector<const char*> ids;
        std::vector<std::string> sites;
    } cases[] = {
        {{"AAAA", "AAAA", "????", "BBBB"}, {"AAAA", "BBBB"}},
        {{"AAAA", "BBBB"}, {"BBBB"}},
        {{"????", "????"}, {}},
    };
    for (const auto& c : cases) {
        std::vector<Epoch> epochs;
        // The time is advanced before it is used, so the epochs are at 130, 160, 190 and 220.
        double t = 100;
        for (const char* id : c.ids)
            epochs.push_back(epoch(t += 30, 2, id));
        Session s(1, epochs);
        NAshtechReceiver r(s.name());
        auto& list = r.GetSiteObsList();
        std::vector<std::string> names;
        for (int i = 0; i < list.Count(); ++i)
            names.emplace_back(list.At(i)->name.Chars());
        EXPECT_EQ(names, c.sites);
        EXPECT_EQ(r.header.occupations, list.Count());
        if (!names.empty()) {
            EXPECT_FLOAT_EQ(list.At(0)->antennaHeight, 1.68f);
            // This holds for the renamed site too: BBBB is first named at 160, but its site keeps
            // the start of the AAAA epoch at 130.
            EXPECT_EQ(list.At(0)->start, NGPSTime(1100, 130));
        }
    }
}

TEST(AshtechDamagedFiles, NeverCrashOrLoop)
{
    Session s(3, {epoch(100, 5), epoch(130, 7, "????"), epoch(160, 24)});
    std::ifstream in(s.bfile, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const Bytes good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Bytes efile = concat({GpsRecord(5, Ephemeris()), GlonassRecord({}), GpsRecord(6, Ephemeris())});
    // The whole file's epochs, as times of week.
    std::vector<double> whole;
    {
        // The reference list must be read now, because each later run overwrites the session's
        // B-file and E-file.
        std::unique_ptr<NAshtechReceiver> r(GetAshtechReceiver(s.name()));
        ASSERT_TRUE(r);
        NReceiverEpoch out;
        for (int mode = kReadFirst; r->ReadEpoch(mode, out); mode = kReadNext)
            whole.push_back(out.time.Seconds());
        ASSERT_EQ(whole.size(), 3u);
    }
    // The fixed seed gives the same damage in every run, so a failure can be repeated.
    std::mt19937 random(20);
    // A cut file reads fewer epochs, each one of the whole file's in its
    // order; a damaged one never more epochs than the whole file has.
    auto exercise = [&](const Bytes& b, const Bytes& e, bool cut) {
        WriteFile(s.bfile, b);
        WriteFile(s.dir / "E0123A.DAT", e);
        // An exception of the library's own family is an accepted answer to a damaged file; any
        // other one leaves the lambda and fails the test.
        try {
            std::unique_ptr<NAshtechReceiver> r(GetAshtechReceiver(s.name()));
            if (r) {
                NReceiverEpoch out;
                // Changes direction in mid-file and asks for more epochs than a cut file may have.
                // The results are ignored, as only a crash or a hang would matter here.
                for (int mode : {kReadFirst, kReadNext, kReadNext, kReadLast, kReadPrevious, kReadPrevious})
                    r->ReadEpoch(mode, out);
                r->GetSiteObsList();
                std::vector<double> read;
                // The size limit stops a reader that never ends after one epoch too many, the
                // fourth, so that the check below fails and the test does not hang.
                for (int mode = kReadFirst; r->ReadEpoch(mode, out) && read.size() <= whole.size(); mode = kReadNext)
                    read.push_back(out.time.Seconds());
                EXPECT_LE(read.size(), whole.size()) << b.size() << " bytes";
                if (cut) {
                    EXPECT_TRUE(std::equal(read.begin(), read.end(), whole.begin())) << b.size() << " bytes";
                }
            }
        } catch (const NCException&) {
        }
        // Has its own try block, so the E-file is walked even when the receiver has thrown on the
        // B-file.
        try {
            std::unique_ptr<NAshtechOrbitLoader> l(GetAshtechOrbitLoader((s.dir / "E0123A.DAT").c_str()));
            // Each orbit is held by a temporary in the loop condition, which tests it for null and
            // frees it at once.
            if (l)
                for (int mode = kReadFirst; std::unique_ptr<NOrbit>(l->GetOrbit(mode)); mode = kReadNext) {
                }
        } catch (const NCException&) {
        }
    };
    // Both files are cut at the same length n until the E-file is whole; from there on only the
    // B-file is short. Length 0 gives two empty files.
    for (size_t n = 0; n <= good.size(); n += 7)
        exercise(Bytes(good.begin(), good.begin() + static_cast<long>(n)),
                 Bytes(efile.begin(), efile.begin() + static_cast<long>(std::min(n, efile.size()))), true);
    for (int round = 0; round < 200; ++round) {
        Bytes b = good, e = efile;
        for (int i = 0; i < 8; ++i) {
            b[random() % b.size()] = static_cast<unsigned char>(random());
            e[random() % e.size()] = static_cast<unsigned char>(random());
        }
        // Counts that lie: a satellite count byte of an epoch made large.
        b[90 + 66] = static_cast<unsigned char>(random());
        exercise(b, e, false);
    }
}

}  // namespace
}  // namespace kestrova
