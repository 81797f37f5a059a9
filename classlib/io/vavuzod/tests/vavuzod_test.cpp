// The data file's bookkeeping and the receiver's cursor modes on the real
// OEM3 file; GLONASS orbits from made GEP logs.

#include <fstream>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/io/testing/refusedalloc.h"
#include "classlib/io/vavuzod/ndatafile.h"
#include "classlib/io/vavuzod/nvavorb.h"
#include "classlib/io/vavuzod/nvavrcvr.h"
#include "classlib/log/obsnav/tests/msgbuild.h"
#include "testsupport/realdata.h"

using namespace kestrova;

namespace {

constexpr char kOem3[] = "rcvraw/oem3_20090410.gps";

int codeOf(auto&& body)
{
    try {
        body();
    } catch (const NCException& e) {
        return e.Code();
    }
    return -1;
}

}  // namespace

TEST(NVavUzodDataFile, CurrentMessageAndOpenErrors)
{
    EXPECT_EQ(codeOf([] { NVavUzodDataFile f("/nonexistent/x.gps", NCFile::ModeOf(std::ios::in)); }),
              NXVavUzodDataFile::kCannotOpen);
    ORBELLE_REAL_DATA(path, kOem3);
    NVavUzodDataFile f(path.c_str(), NCFile::ModeOf(std::ios::in));
    EXPECT_EQ(f.GetPosition(), 0);
    EXPECT_EQ(codeOf([&] { f.GetLogCode(); }), NXVavUzodDataFile::kNoMessage);
    ASSERT_EQ(f.ReadNext(), NVavUzodDataFile::kMessage);
    const int64_t afterFirst = f.GetPosition();
    EXPECT_GT(afterFirst, 0);
    f.GetLogCode();
    // A seek clears the scanner: the next read finds the first message
    // starting at or after the new position.
    f.SeekTo(afterFirst);
    ASSERT_EQ(f.ReadNext(), NVavUzodDataFile::kMessage);
    EXPECT_GT(f.GetPosition(), afterFirst);
    while (f.ReadNext() == NVavUzodDataFile::kMessage) {
    }
    EXPECT_EQ(codeOf([&] { f.GetLogCode(); }), NXVavUzodDataFile::kNoMessage);
    EXPECT_EQ(f.GetLength(), static_cast<int64_t>(std::filesystem::file_size(path)));
    NCPTList<NSiteObs> sites;
    sites.Append(new NSiteObs);
    f.ReadSiteDefinitions(sites);
    EXPECT_EQ(sites.Count(), 0);
}

TEST(NVavUzodRcvr, CursorModes)
{
    ORBELLE_REAL_DATA(path, kOem3);
    NVavUzodRcvr r(path.c_str(), 1, 1);
    EXPECT_EQ(r.typeCode, 10);
    std::vector<kestrova::NGPSTime> forward, backward;
    NReceiverEpoch e;
    for (int m = kReadFirst; r.ReadEpoch(m, e); m = kReadNext)
        forward.push_back(e.time);
    ASSERT_GE(forward.size(), 5u);
    ASSERT_TRUE(r.ReadEpoch(kReadFirst, e));
    EXPECT_TRUE(e.time == forward.front());
    ASSERT_TRUE(r.ReadEpoch(kReadFirst, e));
    EXPECT_TRUE(e.time == forward.front());
    for (int m = kReadLast; r.ReadEpoch(m, e); m = kReadPrevious)
        backward.insert(backward.begin(), e.time);
    ASSERT_EQ(backward.size(), forward.size());
    for (size_t i = 0; i < forward.size(); ++i)
        EXPECT_TRUE(backward[i] == forward[i]) << i;
    EXPECT_TRUE(r.header.firstEpoch == forward.front());
    EXPECT_TRUE(r.header.lastEpoch == forward.back());
    EXPECT_EQ(r.header.size, std::filesystem::file_size(path));
    EXPECT_EQ(codeOf([&] { r.ReadEpoch(7, e); }), 5);
}

// With no log accepted, reading from either end fails the same way each
// time, and the receiver reads again once logs are accepted.
TEST(NVavUzodRcvr, NoAcceptedLogFromEitherEnd)
{
    ORBELLE_REAL_DATA(path, kOem3);
    NVavUzodRcvr r(path.c_str(), 1, 1);
    NReceiverEpoch e;
    ASSERT_TRUE(r.ReadEpoch(kReadFirst, e));
    const kestrova::NGPSTime first = e.time;
    r.ClearAcceptedLogs();
    for (int mode : {kReadFirst, kReadLast, kReadFirst}) {
        EXPECT_EQ(codeOf([&] { r.ReadEpoch(mode, e); }), 5) << mode;
        EXPECT_EQ(codeOf([&] { r.FindNextLog(mode); }), 5) << mode;
    }
    EXPECT_EQ(r.FindNextLog(kReadNext), 0);
    EXPECT_FALSE(r.ReadEpoch(kReadNext, e));
    for (int code : NVavUzodRcvr::ObservationLogs())
        r.AddAcceptedLog(code);
    ASSERT_TRUE(r.ReadEpoch(kReadFirst, e));
    EXPECT_TRUE(e.time == first);
}

TEST(NVavUzodRcvr, OptionsSelectTheSystems)
{
    ORBELLE_REAL_DATA(path, "rcvraw/oemv_200911218.gps");
    auto satellites = [&](int a, int b) {
        NVavUzodRcvr r(path.c_str(), a, b);
        int gps = 0, glo = 0;
        NReceiverEpoch e;
        NSatMeas m;
        for (int mode = kReadFirst; r.ReadEpoch(mode, e); mode = kReadNext)
            for (int i = 0; i < e.Count(); ++i) {
                e.GetSatMeasAt(i, m);
                gps += NSatMeas::IsGps(m.satellite);
                glo += NSatMeas::IsGlonass(m.satellite);
            }
        return std::make_pair(gps, glo);
    };
    auto both = satellites(1, 1);
    EXPECT_GT(both.first, 0);
    EXPECT_GT(both.second, 0);
    EXPECT_EQ(satellites(1, 0), std::make_pair(both.first, 0));
    EXPECT_EQ(satellites(0, 1), std::make_pair(0, both.second));
}

TEST(NVavUzodRcvr, FileWithoutObservationLogs)
{
    testsupport::TempDir dir;
    std::ofstream(dir / "empty.gps") << "no logs here\n";
    EXPECT_EQ(codeOf([&] { NVavUzodRcvr r((dir / "empty.gps").c_str(), 1, 1); }), 5);
}

// The leap seconds are 10800 s less the log's time offset; an offset they
// cannot hold makes no orbit.
TEST(NVavUzodOrbitLoader, GepLogsMakeOrbitsUnlessTheTimeOffsetIsDamaged)
{
    const struct {
        int32_t timeOffset;
        bool orbit;
    } cases[] = {{10782, true}, {-2147472847, true}, {-2147472848, false}, {INT32_MIN, false}};
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeOffset);
        const std::string path = (dir / "gep.gps").string();
        const obsnavtest::Bytes log = obsnavtest::gepb(77, 5, c.timeOffset);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(log.data()), std::ssize(log));
        NVavUzodOrbitLoader loader{NString(path.c_str())};
        std::unique_ptr<NGLOOrbit> orbit(loader.GetGLOOrbit(kReadFirst));
        ASSERT_EQ(orbit != nullptr, c.orbit);
        if (!orbit)
            continue;
        EXPECT_EQ(orbit->satellite, 42);
        NGPSUTCModel utc;
        ASSERT_TRUE(loader.GetGPSUTCModel(&utc));
        EXPECT_EQ(utc.leapSeconds, 10800 - c.timeOffset);
    }
}

namespace kestrova {
namespace {

// Subframes whose issues of data agree (IODC's low byte is 0x12).
std::vector<unsigned char> subframes(unsigned towCount, unsigned toe)
{
    std::vector<unsigned char> sf = obsnavtest::subframes(towCount, 1530 % 1024, toe);
    obsnavtest::putBits(sf.data(), 288, 8, 0x12);
    obsnavtest::putBits(sf.data(), 696, 8, 0x12);
    return sf;
}

std::unique_ptr<NOrbitLoader> loaderOf(const testsupport::TempDir& dir, const std::vector<obsnavtest::Bytes>& logs)
{
    const std::string path = (dir / "eph.gps").string();
    std::ofstream out(path, std::ios::binary);
    for (const auto& log : logs)
        out.write(reinterpret_cast<const char*>(log.data()), std::ssize(log));
    out.close();
    return std::make_unique<NVavUzodOrbitLoader>(NString(path.c_str()));
}

// Unhealthy ephemerides of every log kind are kept with their health, as the
// RINEX and Ashtech readers keep them.
TEST(NVavUzodOrbitLoader, UnhealthyEphemeridesAreKeptWithTheirHealth)
{
    testsupport::TempDir dir;
    std::vector<unsigned char> sf = subframes(1000, 7200);
    obsnavtest::putBits(sf.data(), 64, 6, 0x21);
    auto oem3 = loaderOf(dir, {obsnavtest::repb(5, sf), obsnavtest::gepb(77, 7, 14, 1)});
    std::unique_ptr<NGPSOrbit> gps(oem3->GetGPSOrbit(kReadFirst));
    ASSERT_TRUE(gps);
    EXPECT_EQ(gps->satellite, 5);
    EXPECT_EQ(gps->Ephemeris().health, 0x21);
    std::unique_ptr<NGLOOrbit> gep(oem3->GetGLOOrbit(kReadFirst));
    ASSERT_TRUE(gep);
    EXPECT_EQ(gep->satellite, 7 + 37);
    EXPECT_EQ(gep->Ephemeris().health, 1);

    auto oem4 = loaderOf(dir, {obsnavtest::gloephemerisb(42, 0x104)});
    std::unique_ptr<NGLOOrbit> glo(oem4->GetGLOOrbit(kReadFirst));
    ASSERT_TRUE(glo);
    EXPECT_EQ(glo->satellite, 42);
    EXPECT_EQ(glo->Ephemeris().health, 4);
}

// The clock terms of the subframes count from toc, which may lie before or
// after toe, across a week's end too; a toc past the week's end is damage.
TEST(NVavUzodOrbitLoader, SubframeClocksAreDatedByToc)
{
    const struct {
        unsigned toe, toc;
        int clockWeekAfterToe;  // -1, 0, 1; 9 for no orbit
    } cases[] = {
        {7200, 7200, 0}, {7200, 5600, 0}, {7200, 9600, 0}, {0, 604784, -1}, {604784, 0, 1}, {7200, 0xFFFF * 16, 9},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toc);
        std::vector<unsigned char> sf = subframes(c.toe / 6 + 1, c.toe);
        obsnavtest::putBits(sf.data(), 176, 16, c.toc / 16);
        auto loader = loaderOf(dir, {obsnavtest::repb(3, sf)});
        std::unique_ptr<NGPSOrbit> o(loader->GetGPSOrbit(kReadFirst));
        ASSERT_EQ(o != nullptr, c.clockWeekAfterToe != 9);
        if (!o)
            continue;
        EXPECT_DOUBLE_EQ(o->referenceTime.Seconds(), c.toe);
        EXPECT_DOUBLE_EQ(o->clockTime.Seconds(), c.toc);
        EXPECT_EQ(o->clockTime.Week(), o->referenceTime.Week() + c.clockWeekAfterToe);
    }
}

// REP subframes of one PRN whose subframes 2 and 3 carry IODE 5 and whose
// IODC is the one given.
obsnavtest::Bytes vavRepWithIodc(int prn, unsigned iodc)
{
    std::vector<unsigned char> sf = obsnavtest::subframes(1000, 1530 % 1024, 7200);
    obsnavtest::putBits(sf.data(), 70, 2, iodc >> 8);
    obsnavtest::putBits(sf.data(), 168, 8, iodc & 0xFF);
    obsnavtest::putBits(sf.data(), 288, 8, 5);
    obsnavtest::putBits(sf.data(), 696, 8, 5);
    return obsnavtest::repb(prn, sf);
}

// A binary GLORAWEPHEM log: it ends the ephemeris search and gives no orbit.
obsnavtest::Bytes vavGloRawEphemeris()
{
    return obsnavtest::oem4Message(792, obsnavtest::Bytes(44, 0));
}

// A binary GLOEPHEMERIS log of slot 5 with the reference week, time of week
// (ms) and time offset given.
obsnavtest::Bytes vavGloEphemeris(uint16_t week, uint32_t ms, uint32_t timeOffset)
{
    obsnavtest::Bytes body(144, 0);
    obsnavtest::putU16(body, 0, 42);
    obsnavtest::putU16(body, 2, 6);
    obsnavtest::putU16(body, 6, week);
    obsnavtest::putU32(body, 8, ms);
    obsnavtest::putU32(body, 12, timeOffset);
    for (int k = 0; k < 12; ++k)
        obsnavtest::putF64(body, 28 + 8 * k, -1234.5 * (k + 1));
    return obsnavtest::oem4Message(723, body);
}

// A binary IONUTC log: alpha0 and beta0 given, 15 leap seconds.
obsnavtest::Bytes vavIonUtc(double alpha0, double beta0)
{
    obsnavtest::Bytes body(108, 0);
    obsnavtest::putF64(body, 0, alpha0);
    obsnavtest::putF64(body, 32, beta0);
    obsnavtest::putI32(body, 64, 1530);
    obsnavtest::putU32(body, 68, 405504);
    obsnavtest::putF64(body, 72, 2.5e-9);
    obsnavtest::putI32(body, 88, 1530);
    obsnavtest::putI32(body, 92, 7);
    obsnavtest::putI32(body, 96, 15);
    obsnavtest::putI32(body, 100, 15);
    return obsnavtest::oem4Message(8, body);
}

// Which ephemeris logs each orbit request converts, in file order, and
// which it passes over; the search never starts again from the beginning.
TEST(NVavUzodOrbitLoader, EachRequestConvertsItsOwnLogsInFileOrder)
{
    enum Request { kAny, kGps, kGlo };
    const obsnavtest::Bytes glo = obsnavtest::gloephemerisb(42);
    const obsnavtest::Bytes raw = vavGloRawEphemeris();
    const struct {
        const char* what;
        std::vector<obsnavtest::Bytes> logs;
        Request request;
        std::vector<int> satellites;
    } cases[] = {
        {"only GLORAWEPHEM", {raw, raw}, kAny, {}},
        {"GLONASS first, GPS asked", {glo, vavRepWithIodc(5, 261)}, kGps, {5}},
        {"GLONASS first, any asked", {glo, vavRepWithIodc(5, 261)}, kAny, {42, 5}},
        {"GLONASS first, GLONASS asked", {glo, vavRepWithIodc(5, 261)}, kGlo, {42}},
        {"IODC 262 skipped, 261 taken", {vavRepWithIodc(6, 262), vavRepWithIodc(7, 261)}, kGps, {7}},
        {"repeats each time", {vavRepWithIodc(5, 261), raw, vavRepWithIodc(5, 261)}, kAny, {5, 5}},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto loader = loaderOf(dir, c.logs);
        std::vector<int> got;
        for (int mode = kReadFirst;; mode = kReadNext) {
            std::unique_ptr<NOrbit> o(c.request == kGps   ? loader->GetGPSOrbit(mode)
                                      : c.request == kGlo ? loader->GetGLOOrbit(mode)
                                                          : loader->GetOrbit(mode));
            if (!o)
                break;
            got.push_back(o->satellite);
        }
        EXPECT_EQ(got, c.satellites);
    }
}

// The models a GLONASS ephemeris gives, and an ionosphere model that only an
// orbit search finds.
TEST(NVavUzodOrbitLoader, ModelsFromGlonassEphemeridesAndLateIonUtcLogs)
{
    testsupport::TempDir dir;
    {
        SCOPED_TRACE("GEP after IONUTC: the GPS-UTC model replaced");
        auto loader = loaderOf(dir, {vavIonUtc(1e-8, 9e4), obsnavtest::gepb(77, 5, 10787)});
        std::unique_ptr<NGLOOrbit> o(loader->GetGLOOrbit(kReadFirst));
        ASSERT_TRUE(o);
        NGPSUTCModel utc;
        ASSERT_TRUE(loader->GetGPSUTCModel(&utc));
        EXPECT_EQ(utc.leapSeconds, 13);
        EXPECT_EQ(utc.referenceTime, kestrova::NGPSTime(0, 0.0));
        EXPECT_EQ(utc.A0, 0.0);
        EXPECT_EQ(utc.A1, 0.0);
    }
    {
        SCOPED_TRACE("GLOEPHEMERIS times; no GLONASS clock log");
        auto loader = loaderOf(dir, {vavGloEphemeris(1500, 86400000, 10787)});
        std::unique_ptr<NGLOOrbit> o(loader->GetGLOOrbit(kReadFirst));
        ASSERT_TRUE(o);
        EXPECT_EQ(o->referenceTime, kestrova::NGPSTime(1500, 86387.0));
        EXPECT_EQ(o->clockTime, kestrova::NGPSTime(1500, 86387.0));
        EXPECT_EQ(o->validity.begin, kestrova::NGPSTime(1500, 85487.0));
        EXPECT_EQ(o->validity.end, kestrova::NGPSTime(1500, 87287.0));
        EXPECT_EQ(o->Ephemeris().channel, -1);
        NGLOUTCModel glo;
        EXPECT_FALSE(loader->GetGLOUTCModel(&glo));
    }
    {
        SCOPED_TRACE("IONUTC after the first ephemeris");
        auto loader = loaderOf(dir, {vavRepWithIodc(5, 261), vavIonUtc(1e-8, 9e4), vavRepWithIodc(6, 261)});
        NGPSIonoModel iono;
        EXPECT_FALSE(loader->GetIonoModel(&iono));
        for (int mode = kReadFirst; std::unique_ptr<NOrbit>(loader->GetOrbit(mode)); mode = kReadNext) {
        }
        ASSERT_TRUE(loader->GetIonoModel(&iono));
        EXPECT_EQ(iono.alpha[0], 1e-8);
        EXPECT_EQ(iono.beta[0], 9e4);
    }
}

// An orbit that cannot be allocated: NCException 0 naming this loader's
// module in GetOrbit and GetGPSOrbit, NXOrbitLoader 4 in GetGLOOrbit; the
// orbit requests leak nothing.
TEST(NVavUzodOrbitLoader, RefusedOrbitAllocations)
{
    using namespace refusedalloc;
    testsupport::TempDir dir;
    const std::vector<obsnavtest::Bytes> logs{obsnavtest::repb(5, subframes(1000, 7200)),
                                              obsnavtest::gepb(77, 7, 14, 1)};
    const auto loader = [&] { return loaderOf(dir, logs); };
    const Raised here = Expected<NCException>(0, "classlib/io/vavuzod/nvavorb.cpp", kAnyLine);
    ExpectRaised({
        {"GetOrbit, GPS", Refusing(sizeof(NGPSOrbit), 1, loader, kEveryOrbit), here},
        {"GetOrbit, GLONASS", Refusing(sizeof(NGLOOrbit), 1, loader, kEveryOrbit), here},
        {"GetGPSOrbit", Refusing(sizeof(NGPSOrbit), 1, loader, kFirstGpsOrbit), here},
        {"GetGLOOrbit", Refusing(sizeof(NGLOOrbit), 1, loader, kFirstGloOrbit), Expected<NXOrbitLoader>(4)},
    });
}

}  // namespace
}  // namespace kestrova
