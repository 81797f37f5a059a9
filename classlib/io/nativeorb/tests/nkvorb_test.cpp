// The native GPS and GLONASS orbit files, written from the file tables with
// the real receivers' broadcast orbits as their records.

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/io/nativeorb/nkvorb.h"
#include "classlib/io/nativeorb/nkvprecise.h"
#include "classlib/io/nativeorb/tests/kvorbfixture.h"
#include "classlib/io/testing/refusedalloc.h"
#include "classlib/io/vavuzod/nvavorb.h"
#include "testsupport/realdata.h"

using namespace kestrova;
using namespace kvorbfixture;

namespace {

// Calls get with kReadFirst once and with kReadNext from then on, taking ownership of each orbit,
// until a null ends the list. A loader therefore has to step over a refused record itself: a null
// in its place would hide the orbits behind it.
template <class Orbit, class Get>
std::vector<std::unique_ptr<Orbit>> all(Get get)
{
    std::vector<std::unique_ptr<Orbit>> out;
    for (int mode = kReadFirst;; mode = kReadNext) {
        std::unique_ptr<Orbit> o(get(mode));
        if (!o)
            return out;
        out.push_back(std::move(o));
    }
}

// Returns a function that opens the file only when it is called. The name is captured by value
// because the function outlives this call.
template <class Loader>
auto opener(const std::string& name)
{
    return [name] { return std::make_unique<Loader>(name.c_str()); };
}

std::vector<std::unique_ptr<NGPSOrbit>> realGpsOrbits(const std::filesystem::path& path)
{
    NVavUzodOrbitLoader l(NString(path.c_str()));
    return all<NGPSOrbit>([&](int m) { return l.GetGPSOrbit(m); });
}

void expectSamePositions(NGPSOrbit& mine, const NGPSOrbit& source)
{
    // The record holds neither IDOT nor OmegaDot whole: the reference is
    // the source orbit without them.
    NGPSOrbit theirs = source;
    NGPSEphemeris e = source.Ephemeris();
    e.IDOT = 0;
    e.OmegaDot = 0;
    theirs.AssignEphemeris(e);
    EXPECT_EQ(mine.satellite, source.satellite);
    EXPECT_EQ(mine.referenceTime, source.referenceTime);
    EXPECT_EQ(mine.Ephemeris().IODE, source.Ephemeris().IODE);
    // A difference in a term that grows with time vanishes at the reference time itself, so the
    // orbits are also compared two hours before and after it.
    for (double dt : {-7200.0, 0.0, 7200.0}) {
        double a[4], b[4], va[4], vb[4];
        mine.ComputePosVel(source.referenceTime + dt, a, va);
        theirs.ComputePosVel(source.referenceTime + dt, b, vb);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(a[k], b[k], k < 3 ? 0.001 : 1e-12) << "axis " << k << " at " << dt;
    }
}

}  // namespace

// The revision decides whether model blocks lie before the records.
TEST(NKelvaneGPSOrbitLoader, RealOrbitsAtTheRevisionsOffset)
{
    ORBELLE_REAL_DATA(path, "rcvraw/oem3_20090410.gps");
    const auto source = realGpsOrbits(path);
    ASSERT_GT(source.size(), 10u);
    Bytes records;
    for (const auto& o : source) {
        Bytes r = gpsRecord(*o);
        records.insert(records.end(), r.begin(), r.end());
    }
    const double alpha[4] = {1.1e-8, 2e-8, -6e-8, -1.2e-7}, beta[4] = {9e4, 1.3e5, -6.5e4, -5e5};
    // Revisions 2.0 and 2.1 lie on either side of the change: at 1.9 and 2.0 the records follow
    // the header at once, at 2.1 and 3.0 the UTC and ionosphere blocks come between.
    struct Case {
        int major, minor;
        bool models;
    } cases[] = {{1, 9, false}, {2, 0, false}, {2, 1, true}, {3, 0, true}};
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        Bytes b = header(7, c.major, c.minor);
        // The same record bytes follow in every case. A loader that took the wrong offset would
        // read the blocks as a record or skip 128 bytes of records, and the counts or positions
        // would differ.
        if (c.models)
            b = join({b, utcBlock(1526, 405504, 15, 1.5e-9, 2e-15), ionoBlock(alpha, beta)});
        b = join({b, records});
        NKelvaneGPSOrbitLoader l(write(dir / "gps.orb", b).c_str());
        EXPECT_EQ(l.HasModelBlocks(), c.models);
        const auto mine = all<NGPSOrbit>([&](int m) { return l.GetGPSOrbit(m); });
        ASSERT_EQ(mine.size(), source.size());
        for (size_t i = 0; i < mine.size(); ++i)
            expectSamePositions(*mine[i], *source[i]);
        NGPSUTCModel utc;
        NGPSIonoModel iono;
        EXPECT_EQ(l.GetGPSUTCModel(&utc), c.models);
        EXPECT_EQ(l.GetIonoModel(&iono), c.models);
        if (c.models) {
            EXPECT_EQ(utc.leapSeconds, 15);
            EXPECT_EQ(utc.referenceTime, kestrova::NGPSTime(1526, 405504));
            EXPECT_DOUBLE_EQ(utc.A0, 1.5e-9);
            EXPECT_DOUBLE_EQ(iono.beta[3], -5e5);
        }
        EXPECT_EQ(l.GetGLOOrbit(kReadFirst), nullptr);
        // Mode 1 starts again.
        std::unique_ptr<NOrbit> again(l.GetOrbit(kReadFirst));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->satellite, source[0]->satellite);
    }
}

// The two runs differ in the leap second count alone: with 13 the UTC block is taken even though
// A0 and A1 are zero, with 0 it counts as absent. Ionosphere coefficients that are all zero count
// as absent too, and with no record after the blocks the first read gives null.
TEST(NKelvaneGPSOrbitLoader, UtcBlockTakenWithALeapSecondCountAlone)
{
    testsupport::TempDir dir;
    const double zero[4] = {};
    for (int leap : {13, 0}) {
        const Bytes b = join({header(7, 2, 1), utcBlock(1500, 0, leap, 0, 0), ionoBlock(zero, zero)});
        NKelvaneGPSOrbitLoader l(write(dir / "m.orb", b).c_str());
        NGPSUTCModel utc;
        NGPSIonoModel iono;
        EXPECT_EQ(l.GetGPSUTCModel(&utc), leap != 0);
        EXPECT_FALSE(l.GetIonoModel(&iono));
        EXPECT_EQ(l.GetGPSOrbit(kReadFirst), nullptr);
    }
}

// Which records become orbits. PRN 40 lies outside GPS numbering and IDOT
// and health are not in the record, so neither can refuse one.
TEST(NKelvaneGPSOrbitLoader, RecordAcceptance)
{
    ORBELLE_REAL_DATA(path, "rcvraw/oem3_20090410.gps");
    const auto source = realGpsOrbits(path);
    ASSERT_FALSE(source.empty());
    NGPSOrbit base = *source[0];
    NGPSEphemeris e = base.Ephemeris();
    // A known IODE lets the table choose an IODC that fits or not. The low eight bits have to
    // agree: 261 = 256 + 5 gives 5 and passes, 262 gives 6 and is refused.
    e.IODE = 5;
    base.AssignEphemeris(e);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each refused row breaks one rule and leaves the rest of the record good, so a refusal can be
    // traced to that rule. The toe of 604800 is 7 * 86400, the first second that no longer belongs
    // to the week.
    struct Case {
        const char* what;
        int prn, week;
        double iodc;
        int patchAt;  // a double at this offset replaced by patch (0: none)
        double patch;
        bool accepted;
    } cases[] = {
        {"IODC 261 matches IODE 5", 7, 1526, 261, 0, 0, true},
        {"IODC 262", 7, 1526, 262, 0, 0, false},
        {"IODC not a number", 7, 1526, nan, 0, 0, false},
        {"IODC 1e30", 7, 1526, 1e30, 0, 0, false},
        {"PRN 0", 0, 1526, 5, 0, 0, false},
        {"PRN 32", 32, 1526, 5, 0, 0, true},
        {"PRN 40", 40, 1526, 5, 0, 0, false},
        {"week 32761", 7, 32761, 5, 0, 0, false},
        {"root of A 0", 7, 1526, 5, 120, 0.0, false},
        {"e not a number", 7, 1526, 5, 104, nan, false},
        {"toe past the week", 7, 1526, 5, 128, 604800.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NGPSOrbit o = base;
        o.satellite = c.prn;
        Bytes r = gpsRecord(o, c.week, c.iodc);
        if (c.patchAt)
            put(r, c.patchAt, c.patch);
        NGPSOrbit out;
        ASSERT_EQ(NKelvaneGPSOrbitLoader::ConvertRecord(r.data(), -1, out), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(out.satellite, c.prn);
            // The cast is reached for accepted rows alone, where the IODC is 261 or 5; converting
            // NaN or 1e30 to int would be undefined.
            EXPECT_EQ(out.Ephemeris().IODC, static_cast<int>(c.iodc));
            EXPECT_EQ(out.Ephemeris().health, 0);
            EXPECT_EQ(out.Ephemeris().IDOT, 0.0);
            EXPECT_EQ(out.Ephemeris().OmegaDot, 0.0);
            EXPECT_EQ(out.validity.begin, out.referenceTime + -7200.0);
            EXPECT_EQ(out.validity.end, out.referenceTime + 14400.0);
        }
    }
}

// A week below 1024 is taken nearest the full week of the record before it.
TEST(NKelvaneGPSOrbitLoader, TenBitWeekNearestThePreviousRecord)
{
    ORBELLE_REAL_DATA(path, "rcvraw/oem3_20090410.gps");
    const auto source = realGpsOrbits(path);
    ASSERT_GE(source.size(), 2u);
    testsupport::TempDir dir;
    // 2100 - 2048 = 52 is below 1024 and so stands for 52, 1076, 2100 and so on; the one nearest
    // the 2100 of the first record is 2100. The full week has to be read first, so the order of
    // the records matters. Each record keeps its own IODC so that the check against its IODE still
    // passes.
    const Bytes b = join({header(7, 2, 0), gpsRecord(*source[0], 2100, source[0]->Ephemeris().IODC),
                          gpsRecord(*source[1], 2100 - 2048, source[1]->Ephemeris().IODC)});
    NKelvaneGPSOrbitLoader l(write(dir / "w.orb", b).c_str());
    const auto mine = all<NGPSOrbit>([&](int m) { return l.GetGPSOrbit(m); });
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0]->referenceTime.Week(), 2100);
    EXPECT_EQ(mine[1]->referenceTime.Week(), 2100);
}

TEST(NKelvaneGPSOrbitLoader, OpeningErrors)
{
    testsupport::TempDir dir;
    EXPECT_THROW(NKelvaneGPSOrbitLoader((dir / "none.orb").c_str()), NXFile);
    Bytes cut = header(7, 2, 1);
    cut.resize(100);
    // Type 33 is the header of the GLONASS file, which the GPS loader has to refuse by its type.
    // The cut one keeps 100 of the header's 128 bytes.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"suite's type 33", header(33, 2, 1)},
        {"other maker tag", header(7, 2, 1, "VAVUZOD")},
        {"header cut short", cut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            NKelvaneGPSOrbitLoader l(write(dir / "bad.orb", c.bytes).c_str());
            ADD_FAILURE() << "opened";
        } catch (const NXOrbitLoader& e) {
            EXPECT_EQ(e.Code(), 3);
        }
    }
}

TEST(NKelvaneGLOOrbitLoader, RealOrbitsRoundTripAndModels)
{
    ORBELLE_REAL_DATA(path, "rcvraw/oemv_200911218.gps");
    NVavUzodOrbitLoader source(NString(path.c_str()));
    const auto orbits = all<NGLOOrbit>([&](int m) { return source.GetGLOOrbit(m); });
    ASSERT_GT(orbits.size(), 3u);
    // The UTC and GLONASS time blocks lie between the header and the first record, in the 96 bytes
    // that other tests here fill with zeros.
    Bytes b = join({header(33, 1, 0), utcBlock(1562, 0, 15, 0, 0),
                    gloTimeBlock(1562, 518400, 1.5e-8, 15)});
    for (const auto& o : orbits) {
        Bytes r = gloRecord(*o);
        b.insert(b.end(), r.begin(), r.end());
    }
    testsupport::TempDir dir;
    NKelvaneGLOOrbitLoader l(write(dir / "glo.orb", b).c_str());
    // The orbits are read through the general GetOrbit, so the cast rests on this loader making
    // nothing but NGLOOrbit.
    const auto mine = all<NGLOOrbit>([&](int m) { return static_cast<NGLOOrbit*>(l.GetOrbit(m)); });
    ASSERT_EQ(mine.size(), orbits.size());
    for (size_t i = 0; i < mine.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(mine[i]->satellite, orbits[i]->satellite);
        EXPECT_EQ(mine[i]->referenceTime, orbits[i]->referenceTime);
        EXPECT_EQ(mine[i]->validity.begin, orbits[i]->validity.begin);
        EXPECT_EQ(mine[i]->Ephemeris().channel, orbits[i]->Ephemeris().channel);
        EXPECT_EQ(mine[i]->Ephemeris().frameTime, orbits[i]->Ephemeris().frameTime);
        EXPECT_EQ(mine[i]->a0, orbits[i]->a0);
        // Stored fields have to come back exactly, while positions ten minutes on are calculated
        // and are allowed 0.001. The loop below stops before index 3, the clock, whose term a0 has
        // been compared above.
        const kestrova::NGPSTime t = orbits[i]->referenceTime + 600.0;
        double a[4], b2[4], va[4], vb[4];
        mine[i]->ComputePosVel(t, a, va);
        orbits[i]->ComputePosVel(t, b2, vb);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(a[k], b2[k], 0.001);
    }
    NGLOUTCModel glo;
    ASSERT_TRUE(l.GetGLOUTCModel(&glo));
    EXPECT_DOUBLE_EQ(glo.tauC, 1.5e-8);
    EXPECT_EQ(glo.leapSeconds, 15);
    NGPSUTCModel utc;
    ASSERT_TRUE(l.GetGPSUTCModel(&utc));
    EXPECT_EQ(utc.leapSeconds, 15);
    EXPECT_EQ(l.GetGPSOrbit(kReadFirst), nullptr);
}

// Records that are no orbit are passed over; a record cut short ends the file.
TEST(NKelvaneGLOOrbitLoader, RefusedAndShortRecords)
{
    ORBELLE_REAL_DATA(path, "rcvraw/oemv_200911218.gps");
    NVavUzodOrbitLoader source(NString(path.c_str()));
    std::unique_ptr<NGLOOrbit> good(source.GetGLOOrbit(kReadFirst));
    ASSERT_TRUE(good);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Satellite numbers are 37 plus the slot, so 37 means slot 0 and 62 means slot 25, past the 24
    // slots of the constellation. Integers are patched as four bytes, the lowest first, and four
    // 0xFF bytes read as -1. The rows with an empty patch get a double written at their offset
    // instead.
    struct Case {
        const char* what;
        size_t at;
        Bytes patch;
    } cases[] = {
        {"satellite 37 (slot 0)", 4, {37, 0, 0, 0}},
        {"satellite 62", 4, {62, 0, 0, 0}},
        {"week -1", 16, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"x not a number", 160, {}},
        {"clock seconds past the week", 48, {}},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = gloRecord(*good);
        if (c.at == 160)
            put(bad, 160, nan);
        else if (c.at == 48)
            put(bad, 48, 604800.5);
        else
            std::copy(c.patch.begin(), c.patch.end(), bad.begin() + static_cast<long>(c.at));
        // The file holds a bad record and two good ones, and write leaves out its last byte. The
        // first read has to step over the bad record to the second, and the next finds the third
        // one byte short.
        const Bytes b = join({header(33, 1, 0), Bytes(96, 0), bad, gloRecord(*good), gloRecord(*good)});
        NKelvaneGLOOrbitLoader l(write(dir / "g.orb", b, b.size() - 1).c_str());
        std::unique_ptr<NGLOOrbit> first(l.GetGLOOrbit(kReadFirst));
        ASSERT_TRUE(first);
        EXPECT_EQ(first->satellite, good->satellite);
        // Had the bad record been taken for an orbit, the good one behind it would come here in
        // place of null.
        EXPECT_EQ(l.GetGLOOrbit(kReadNext), nullptr);
    }
}

// Every cut of a file gives fewer orbits or an error, never a crash.
TEST(NativeOrbitFiles, EveryTruncationEndsCleanly)
{
    ORBELLE_REAL_DATA(path, "rcvraw/oem3_20090410.gps");
    const auto source = realGpsOrbits(path);
    ASSERT_GE(source.size(), 2u);
    const double alpha[4] = {1e-8}, beta[4] = {1e5};
    const Bytes b = join({header(7, 2, 1), utcBlock(1526, 0, 15, 0, 0), ionoBlock(alpha, beta),
                          gpsRecord(*source[0]), gpsRecord(*source[1])});
    testsupport::TempDir dir;
    for (size_t n = 0; n <= b.size(); ++n) {
        const std::string name = write(dir / "cut.orb", b, n);
        try {
            NKelvaneGPSOrbitLoader l(name.c_str());
            const auto mine = all<NGPSOrbit>([&](int m) { return l.GetGPSOrbit(m); });
            // Records begin at 256, after a header of 128 bytes and 128 bytes of model blocks, and
            // take 190 bytes each. A cut at 445 gives 189 / 190 = 0 orbits, at 446 one, at 636
            // both; from 128 to 255 the file opens and holds none.
            EXPECT_EQ(mine.size(), n < 256 ? 0 : (n - 256) / 190) << n;
        } catch (const NXOrbitLoader& e) {
            // Once the 128 bytes of the header are there, no cut may raise an error.
            EXPECT_LT(n, 128u);
            EXPECT_EQ(e.Code(), 3);
        }
    }
}

// An orbit that cannot be allocated raises NXOrbitLoader 1 in every native
// orbit loader, and the orbits read before it are freed.
TEST(NativeOrbitFiles, RefusedOrbitAllocations)
{
    using namespace refusedalloc;
    ORBELLE_REAL_DATA(gpsPath, "rcvraw/oem3_20090410.gps");
    ORBELLE_REAL_DATA(gloPath, "rcvraw/oemv_200911218.gps");
    const auto gps = realGpsOrbits(gpsPath);
    NVavUzodOrbitLoader gloSource(NString(gloPath.c_str()));
    const std::unique_ptr<NGLOOrbit> glo(gloSource.GetGLOOrbit(kReadFirst));
    ASSERT_TRUE(gps.size() >= 2 && glo);
    testsupport::TempDir dir;
    const std::string gpsFile =
        write(dir / "gps.orb", join({header(7, 2, 0), gpsRecord(*gps[0]), gpsRecord(*gps[1])}));
    const std::string gloFile =
        write(dir / "glo.orb", join({header(33, 1, 0), Bytes(96, 0), gloRecord(*glo), gloRecord(*glo)}));
    const Bytes record = preciseRecord(5, 15e6, 2e7, 5e6);
    const std::string preciseFile =
        write(dir / "precise.orb", join({header(25, 1, 0), preciseBlock(1200, 0, {record, record})}));
    // The pointer made in the condition is destroyed as soon as it has been tested, so each orbit
    // is freed before the next is read. The base class reference lets one function drive all three
    // loaders.
    const auto every = [](NOrbitLoader& l) {
        for (int mode = kReadFirst; std::unique_ptr<NOrbit>(l.GetOrbit(mode)); mode = kReadNext) {
        }
    };
    const Raised lost = Expected<NXOrbitLoader>(1);
    ExpectRaised({
        {"GPS", Refusing(sizeof(NGPSOrbit), 2, opener<NKelvaneGPSOrbitLoader>(gpsFile), every), lost},
        {"GLONASS", Refusing(sizeof(NGLOOrbit), 2, opener<NKelvaneGLOOrbitLoader>(gloFile), every), lost},
        {"precise", Refusing(sizeof(NPreciseOrbit), 2, opener<NKelvanePreciseOrbitLoader>(preciseFile), every), lost},
    });
}
