// Zeiss recordings from fixtures laid out by the log tables: an observation
// file with measurement, position and ephemeris logs and its station file.

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/io/testing/refusedalloc.h"
#include "classlib/io/zeiss/nzeiss.h"
#include "classlib/log/obsnav/tests/rinexoracle.h"
#include "classlib/log/posstat/tests/oem3testlog.h"
#include "testsupport/realdata.h"

using namespace kestrova;

namespace {

using oem3test::Body;
using oem3test::Bytes;
using oem3test::binary;

constexpr int32_t kWeek = 1526;
constexpr double kT0 = 100000.0;

Bytes zmes(double t)
{
    const uint32_t status = 4 | 3u << 4 | 1u << 9 | 1u << 10 | 1u << 11;
    Body b;
    b.i32(kWeek).f64(t).u16(1);
    b.u16(12).u32(status).f64(21085818.25).f32(0.08f).f64(-110806726.0).f32(0.004f);
    b.f32(-884.5f).f32(50.25f).f32(1200.5f);
    return binary(201, b.b);
}

Bytes zpos(double t, double x)
{
    Body b;
    b.i32(kWeek).f64(t).f64(x).f64(307045.6).f64(4919474.9).f32(1).f32(1).f32(1).u16(0);
    b.u32(0).i32(0).i32(0).i32(0).u16(0);
    return binary(202, b.b);
}

Bytes zstn(double t, const std::string& name, float height)
{
    Body b;
    b.i32(kWeek).f64(t).f32(height).text(name.c_str(), 5).text(("number " + name).c_str(), 36);
    return binary(203, b.b);
}

Bytes zcfg()
{
    Body b;
    b.text("12345", 5).u16(1).u16(2).text("AUX", 5).text("", 5).text("", 5);
    b.u16(3).u16(4).u16(15).u16(8).u16(7);
    for (int i = 0; i < 64; ++i)
        b.u8(0);
    b.text("RX-MODEL", 80).text("", 80);
    return binary(204, b.b);
}

void append(Bytes& to, const Bytes& b) { to.insert(to.end(), b.begin(), b.end()); }

void write(const std::filesystem::path& p, const Bytes& b)
{
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Five epochs t0..t4, a position between t2 and t3.
Bytes observations()
{
    Bytes b;
    for (int k = 0; k < 5; ++k) {
        append(b, zmes(kT0 + k));
        if (k == 2)
            append(b, zpos(kT0 + k + 0.5, 4027893.924));
    }
    return b;
}

// Stations ?, P1 and P2 at t1 < t2 < t3 (the first name with blanks).
Bytes stations()
{
    Bytes b;
    append(b, zcfg());
    append(b, zstn(kT0 + 1, "?", 0.0f));
    append(b, zstn(kT0 + 2, " P1 ", 1.5f));
    append(b, zstn(kT0 + 3, "P2", 2.0f));
    return b;
}

// ZEPH logs of the real REP logs' subframes; `logs` counts them. With
// `firstUnhealthy` the first one says health 1.
Bytes ephemerides(const std::filesystem::path& path, int& logs, bool firstUnhealthy = false)
{
    Bytes b;
    logs = 0;
    for (const auto& f : obsnavtest::frameFile(path))
        if (f.code == 157) {
            Body z;
            z.i32(kWeek).f64(487400.0);
            z.b.insert(z.b.end(), f.bytes.begin() + 12, f.bytes.begin() + 16 + 90);
            // Week and time, PRN, then subframe 1: word 3's third byte holds
            // bits 17-24, the health in its upper six.
            if (firstUnhealthy && logs == 0)
                z.b[4 + 8 + 4 + 8] = static_cast<unsigned char>((z.b[24] & 0x03) | 1u << 2);
            append(b, binary(205, z.b));
            ++logs;
        }
    return b;
}

}  // namespace

TEST(NZeissRcvr, StationFileGivesTheSites)
{
    testsupport::TempDir dir;
    write(dir / "survey.mes", observations());
    write(dir / "SURVEY.STN", stations());
    const NString name((dir / "survey.mes").c_str());
    EXPECT_EQ(GetZeissReceiverType(name), 39);
    EXPECT_EQ(GetZeissOrbitType(name), 0);
    std::unique_ptr<NReceiver> r(GetZeissReceiver(name));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->typeCode, 39);
    EXPECT_EQ(r->header.receiverSerial, "12345");
    EXPECT_EQ(r->header.text2, "AUX");
    EXPECT_EQ(r->header.receiverModel, "RX-MODEL");
    EXPECT_FLOAT_EQ(r->header.valueC, 15.0f);
    EXPECT_EQ(r->header.satelliteLimit, 8);
    ASSERT_EQ(r->header.occupations, 2);
    NSiteObs* p1 = r->siteList.At(0);
    NSiteObs* p2 = r->siteList.At(1);
    EXPECT_EQ(p1->name, "P1");
    EXPECT_TRUE(p1->start == kestrova::NGPSTime(kWeek, kT0 + 2));
    EXPECT_TRUE(p1->end == kestrova::NGPSTime(kWeek, kT0 + 3));
    EXPECT_FLOAT_EQ(p1->antennaHeight, 1.5f);
    EXPECT_NEAR(p1->position.GetPosition(CART)[0], 4027893.924, 1e-6);
    EXPECT_EQ(p2->name, "P2");
    EXPECT_TRUE(p2->start == kestrova::NGPSTime(kWeek, kT0 + 3));
    EXPECT_TRUE(p2->end == kestrova::NGPSTime(kWeek, kT0 + 4));
    EXPECT_EQ(p2->position.GetPosition(CART)[0], 0.0);

    NReceiverEpoch e;
    int epochs = 0;
    for (int m = kReadFirst; r->ReadEpoch(m, e); m = kReadNext)
        ++epochs;
    EXPECT_EQ(epochs, 5);
    NSatMeas m;
    ASSERT_TRUE(e.FindSatMeas(12, m));
    // The Zeiss Doppler is logged with the other sign.
    EXPECT_FLOAT_EQ(m.D1, 884.5f);
}

// Station sequences over the epochs t0..t4: a '?' closes the open site
// without opening one; a station that opens with no site open is trimmed of
// blanks, one that follows an open site keeps them; the last site ends at
// the last epoch. Positions: the last ZPOS log inside a site's span decides,
// one at the span's start sets nothing.
TEST(NZeissRcvr, StationSequencesAndTheirPositions)
{
    constexpr double kX = 4027890.0;
    struct Station {
        double t;
        const char* name;
    };
    struct Site {
        std::string name;
        double start, end, x;
    };
    const struct {
        const char* what;
        std::vector<Station> stations;
        std::vector<Site> sites;
    } cases[] = {
        {"closed by ?, then reopened", {{kT0 + 1, " P1 "}, {kT0 + 2, "?"}, {kT0 + 3, " P3 "}},
         {{"P1", kT0 + 1, kT0 + 2, kX + 3}, {"P3", kT0 + 3, kT0 + 4, 0.0}}},
        {"one after another", {{kT0 + 1, " P1 "}, {kT0 + 2, " P1 "}},
         {{"P1", kT0 + 1, kT0 + 2, kX + 3}, {" P1 ", kT0 + 2, kT0 + 4, kX + 9}}},
    };
    // ZPOS at t1 (a start), twice inside t1..t2, at t3 (a start in the
    // first case, inside the second site in the other).
    Bytes obs;
    for (int k = 0; k < 5; ++k) {
        append(obs, zmes(kT0 + k));
        if (k == 1) {
            const std::pair<double, double> inside[] = {{0.0, kX + 1}, {0.25, kX + 2}, {0.75, kX + 3}};
            for (const auto& [dt, x] : inside)
                append(obs, zpos(kT0 + k + dt, x));
        }
        if (k == 3)
            append(obs, zpos(kT0 + k, kX + 9));
    }
    testsupport::TempDir dir;
    write(dir / "seq.MES", obs);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes stn;
        for (const Station& s : c.stations)
            append(stn, zstn(s.t, s.name, 1.0f));
        write(dir / "seq.stn", stn);
        NZeissRcvr r((dir / "seq.MES").c_str());
        ASSERT_EQ(r.siteList.Count(), static_cast<int>(c.sites.size()));
        EXPECT_EQ(r.header.occupations, r.siteList.Count());
        for (size_t i = 0; i < c.sites.size(); ++i) {
            NSiteObs* got = r.siteList.At(static_cast<int>(i));
            const Site& want = c.sites[i];
            EXPECT_STREQ(got->name.Chars(), want.name.c_str()) << i;
            EXPECT_TRUE(got->start == kestrova::NGPSTime(kWeek, want.start)) << i;
            EXPECT_TRUE(got->end == kestrova::NGPSTime(kWeek, want.end)) << i;
            EXPECT_EQ(got->position.GetPosition(CART)[0], want.x) << i;
        }
    }
}

TEST(NZeissRcvr, OtherNamesOrNoStationFileGiveNoSites)
{
    testsupport::TempDir dir;
    write(dir / "survey.obs", observations());
    write(dir / "SURVEY.STN", stations());
    write(dir / "alone.MES", observations());
    for (const char* file : {"survey.obs", "alone.MES"}) {
        NZeissRcvr r((dir / file).c_str());
        EXPECT_EQ(r.siteList.Count(), 0) << file;
        EXPECT_TRUE(r.header.lastEpoch == kestrova::NGPSTime(kWeek, kT0 + 4));
    }
}

TEST(NZeissRcvr, ObservationWindowEndsAt9999)
{
    testsupport::TempDir dir;
    const Bytes one = zmes(kT0);
    for (size_t before : {9999 - one.size(), 10000 - one.size()}) {
        Bytes b(before, 0x20);
        append(b, one);
        write(dir / "w.mes", b);
        EXPECT_EQ(GetZeissReceiverType(NString((dir / "w.mes").c_str())), before + one.size() == 9999 ? 39 : 0);
    }
}

TEST(NZeissOrbitLoader, EphemeridesOfTheRealSubframes)
{
    ORBELLE_REAL_DATA(path, "rcvraw/oem3_20090410.gps");
    int logs = 0;
    const Bytes b = ephemerides(path, logs);
    ASSERT_GT(logs, 5);
    testsupport::TempDir dir;
    write(dir / "nav.mes", b);
    const NString name((dir / "nav.mes").c_str());
    EXPECT_EQ(GetZeissOrbitType(name), 40);
    std::unique_ptr<NOrbitLoader> loader(GetZeissOrbitLoader(name));
    ASSERT_TRUE(loader);
    int orbits = 0;
    for (int m = kReadFirst;; m = kReadNext) {
        std::unique_ptr<NOrbit> o(loader->GetOrbit(m));
        if (!o)
            break;
        EXPECT_EQ(o->referenceTime.Week(), kWeek);
        ++orbits;
    }
    EXPECT_EQ(orbits, logs);
    NGPSIonoModel iono;
    EXPECT_FALSE(loader->GetIonoModel(&iono));
    EXPECT_EQ(loader->GetGLOOrbit(kReadFirst), nullptr);
}

// An unhealthy ephemeris is kept with its health (the navigation output
// carries it as the receiver sent it); a Zeiss file has no models and no
// GLONASS orbits.
TEST(NZeissOrbitLoader, UnhealthyEphemerisKeptAndNoModels)
{
    ORBELLE_REAL_DATA(path, "rcvraw/oem3_20090410.gps");
    int logs = 0;
    const Bytes b = ephemerides(path, logs, true);
    ASSERT_GT(logs, 1);
    testsupport::TempDir dir;
    write(dir / "sick.mes", b);
    NZeissOrbitLoader loader((dir / "sick.mes").c_str());
    std::unique_ptr<NGPSOrbit> first(loader.GetGPSOrbit(kReadFirst));
    std::unique_ptr<NGPSOrbit> second(loader.GetGPSOrbit(kReadNext));
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->Ephemeris().health, 1);
    EXPECT_EQ(second->Ephemeris().health, 0);
    NGPSUTCModel utc;
    NGLOUTCModel glo;
    EXPECT_FALSE(loader.GetGPSUTCModel(&utc));
    EXPECT_FALSE(loader.GetGLOUTCModel(&glo));
    EXPECT_EQ(loader.GetGLOOrbit(kReadFirst), nullptr);
}

TEST(NZeissRcvr, CutShortAnywhere)
{
    const Bytes whole = observations();
    testsupport::TempDir dir;
    write(dir / "SURVEY.STN", stations());
    for (size_t n = 0; n < whole.size(); ++n) {
        write(dir / "survey.mes", Bytes(whole.begin(), whole.begin() + static_cast<long>(n)));
        try {
            NZeissRcvr r((dir / "survey.mes").c_str());
            NReceiverEpoch e;
            int count = 0;
            for (int m = kReadFirst; r.ReadEpoch(m, e); m = kReadNext)
                ++count;
            EXPECT_LE(count, 5);
        } catch (const NCException&) {
        }
    }
}

// A failed allocation raises what each part gives: the factories
// NCException 0 at their lines, the orbit loader NXOrbitLoader 1, the station
// file's sites the list error; nothing leaks.
TEST(Zeiss, RefusedAllocations)
{
    using namespace refusedalloc;
    ORBELLE_REAL_DATA(path, "rcvraw/oem3_20090410.gps");
    testsupport::TempDir dir;
    write(dir / "survey.mes", observations());
    write(dir / "SURVEY.STN", stations());
    int logs = 0;
    write(dir / "nav.mes", ephemerides(path, logs));
    const NString survey((dir / "survey.mes").c_str()), nav((dir / "nav.mes").c_str());
    const auto receiver = [](NString& n) { NZeissRcvr r(n); };
    const auto loader = [nav] { return std::make_unique<NZeissOrbitLoader>(nav); };
    const auto firstOrbit = [](NZeissOrbitLoader& l) { std::unique_ptr<NOrbit>(l.GetGPSOrbit(kReadFirst)); };
    const auto factory = [](auto* (*get)(const NString&)) {
        return [get](NString& n) { std::unique_ptr<std::remove_pointer_t<decltype(get(n))>>(get(n)); };
    };
    ExpectRaised({
        {"GetZeissReceiver", Refusing(sizeof(NZeissRcvr), 1, NameOnly(survey), factory(GetZeissReceiver)),
         Expected<NCException>(0, "classlib/io/getzfile", 40)},
        {"GetZeissOrbitLoader", Refusing(sizeof(NZeissOrbitLoader), 1, NameOnly(nav), factory(GetZeissOrbitLoader)),
         Expected<NCException>(0, "classlib/io/getzfile", 68)},
        {"GetGPSOrbit", Refusing(sizeof(NGPSOrbit), 1, loader, firstOrbit), Expected<NXOrbitLoader>(1)},
        {"second station", Refusing(sizeof(NSiteObs), 2, NameOnly(survey), receiver), ListError()},
        {"first station's link", Refusing(sizeof(NCTLink<NSiteObs*>), 1, NameOnly(survey), receiver, true),
         ListError()},
    });
}
