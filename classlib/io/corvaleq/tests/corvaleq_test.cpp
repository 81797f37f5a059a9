// CorvaleQ data files written from the file tables, with the real OEM4-style
// receiver logs as their payload: the same epochs and orbits as the plain
// log file, the header from the logs the FILEHDR points to, and the sites.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "classlib/io/corvaleq/ncorvaleqfile.h"
#include "classlib/io/corvaleq/ncorvaleqorb.h"
#include "classlib/io/corvaleq/ncorvaleqrcvr.h"
#include "classlib/io/corvaleq/tests/cqfixture.h"
#include "classlib/io/dispatch/ncgetfile.h"
#include "classlib/io/testing/refusedalloc.h"
#include "classlib/io/vavtype/nvavtype.h"
#include "classlib/log/obsnav/tests/rinexoracle.h"
#include "classlib/io/vavuzod/tests/readertext.h"
#include "classlib/tools/rawdump/rawdump.h"
#include "testsupport/realdata.h"

using namespace kestrova;
using readertext::Epochs;
using readertext::Foreign;
using readertext::Orbits;
using readertext::Write;
using namespace cqfixture;

namespace {

constexpr char kOemv[] = "rcvraw/oemv_200911218.gps";

bool isOrbitLog(int code) { return code == 397 || code == 531; }
bool isUsed(int code) { return isOrbitLog(code) || code == 284 || code == 391; }

// The real file's logs that the readers use, the ephemerides first (with an
// IONUTC log after the first) so that the content questions find every kind
// within their window.
Bytes payload(const std::filesystem::path& path)
{
    auto frames = obsnavtest::frameFile(path);
    std::erase_if(frames, [](const obsnavtest::Frame& f) { return !isUsed(f.code); });
    std::stable_partition(frames.begin(), frames.end(),
                          [](const obsnavtest::Frame& f) { return isOrbitLog(f.code); });
    Bytes out;
    for (size_t i = 0; i < frames.size(); ++i) {
        append(out, frames[i].bytes);
        if (i == 0) {
            const double alpha[4] = {1.1e-8, 0, -6e-8, 0}, beta[4] = {9e4, 0, -2e5, 0};
            append(out, ionutc(alpha, beta, 1562, 405504, 2.5e-9));
        }
    }
    return out;
}

std::string sites(NReceiver& r)
{
    std::ostringstream out;
    for (int i = 0; i < r.GetSiteObsList().Count(); ++i) {
        const NSiteObs& s = *r.GetSiteObsList().At(i);
        out << s.name.Chars() << '/' << s.number.Chars() << ' ' << s.start.Week() << ':'
            << s.start.Seconds() << '-' << s.end.Week() << ':' << s.end.Seconds() << '\n';
    }
    return out.str();
}

// Where a cut of a payload of whole OEM4 binary logs begins: at the first
// log at or after the offset.
size_t logStartFrom(const Bytes& logs, size_t offset)
{
    size_t at = 0;
    while (at + 10 <= logs.size() && at < offset)
        at += logs[at + 3] + (logs[at + 8] | logs[at + 9] << 8) + 4;
    return std::min(at, logs.size());
}

// A file's layout: the logs in order, the site definitions among them.
struct Layout {
    Offsets offsets;
    std::vector<Site> sites;  // oldest first; each placed before a payload part
    double utcOffset = -14.0;
    bool chainBeyondEnd = false;
    int loopTo = -1;  // the oldest site links to this site instead of 0
    int32_t oldestLink = 0;  // or to this offset
};

// Header logs, then site i before the i-th part of the payload; the FILEHDR
// points to the logs and the newest site, each site to the one before it.
Bytes corvaleq(const Bytes& real, Layout l)
{
    const Bytes head = commonHeader(36);
    const Bytes ver = version({{1, "OEMV3", "DAB07170034", "OEMV3-1.01", "3.700"},
                               {3, "HalvorE DX", "ENC1", "1", "1"},
                               {3, "HalvorK RX", "ENC2", "1", "1"}});
    const Bytes tim = time(l.utcOffset);
    const Bytes grp = groupdef("ANT123", "GPS-702", 1.2f, 10.0f, 4);
    const size_t fileHdrSize = filehdr("", 0, {}).size();
    const size_t siteSize = sitedef({}).size();
    const size_t parts = std::max<size_t>(1, l.sites.size());
    std::vector<size_t> cut;
    for (size_t i = 0; i <= parts; ++i)
        cut.push_back(logStartFrom(real, real.size() * i / parts));
    size_t at = head.size() + fileHdrSize;
    Offsets o = l.offsets;
    const uint32_t verAt = static_cast<uint32_t>(at);
    const uint32_t timeAt = static_cast<uint32_t>(verAt + ver.size());
    const uint32_t groupAt = static_cast<uint32_t>(timeAt + tim.size());
    at = groupAt + grp.size();
    std::vector<uint32_t> siteAt;
    for (size_t i = 0; i < l.sites.size(); ++i) {
        siteAt.push_back(static_cast<uint32_t>(at + i * siteSize + cut[i]));
        l.sites[i].next = i == 0 ? l.oldestLink : static_cast<int32_t>(siteAt[i - 1]);
    }
    if (l.loopTo >= 0 && !l.sites.empty())
        l.sites[0].next = static_cast<int32_t>(siteAt[l.loopTo]);
    if (o.version == 1) o.version = verAt;
    if (o.time == 1) o.time = timeAt;
    if (o.time == 2) o.time = verAt;
    if (o.group == 1) o.group = groupAt;
    if (o.site == 1 && !siteAt.empty()) o.site = siteAt.back();
    if (o.site == 2) o.site = groupAt;
    if (l.chainBeyondEnd) o.site = 0x7FFFFFF0;
    Bytes b = head;
    append(b, filehdr("JOB17", 77, o));
    append(b, ver);
    append(b, tim);
    append(b, grp);
    for (size_t i = 0; i < l.sites.size(); ++i) {
        append(b, sitedef(l.sites[i]));
        b.insert(b.end(), real.begin() + static_cast<long>(cut[i]), real.begin() + static_cast<long>(cut[i + 1]));
    }
    if (l.sites.empty())
        append(b, real);
    return b;
}

Layout fullLayout()
{
    Layout l;
    l.offsets = {1, 1, 1, 1};
    l.sites = {{0, "S1", "Before", 1.5f, "CorvaleQ_Slant", 1562, 1000, 1562, 515230000, 0},
               {0, "S2", "Empty", 0, "", 1562, 515230000, 1562, 515240000, 1},
               {0, "S3", "Middle", 2.0f, "CorvaleQ_Vert", 1562, 515230000, 1562, 515250000, 0},
               {0, "S4", "Cut", 0, "Other", 1562, 515250000, 1562, 515260000, 2}};
    return l;
}

class CorvaleQTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORBELLE_REAL_DATA(path, kOemv);
        path_ = path;
        real_ = payload(path_);
    }
    std::string file(const Layout& l, const char* name = "data.cq")
    {
        return Write(dir_ / name, corvaleq(real_, l));
    }

    std::filesystem::path path_;
    Bytes real_;
    testsupport::TempDir dir_;
};

}  // namespace

TEST_F(CorvaleQTest, SameEpochsAsThePlainLogFile)
{
    NVavUzodRcvr plain(NString(path_.c_str()), 1, 1);
    NCorvaleQRcvr cq(file(fullLayout()).c_str(), 1, 1);
    EXPECT_EQ(cq.typeCode, 52);
    const std::string want = Epochs(plain);
    ASSERT_FALSE(want.empty());
    EXPECT_TRUE(Epochs(cq) == want);
    EXPECT_EQ(cq.header.firstEpoch, plain.header.firstEpoch);
    EXPECT_EQ(cq.header.lastEpoch, plain.header.lastEpoch);
}

TEST_F(CorvaleQTest, HeaderFromTheLogsTheFileHeaderNames)
{
    struct Case {
        const char* what;
        Offsets offsets;
        int valueB;
        const char* type;
        float height;
    } cases[] = {
        {"all named", {1, 1, 1, 1}, -14, "HalvorK RX", 1.2f},
        {"no TIME log named", {1, 0, 1, 1}, 0, "HalvorK RX", 1.2f},
        {"TIME word names the VERSION log", {1, 2, 1, 1}, 0, "HalvorK RX", 1.2f},
        {"no GROUPDEF named", {1, 1, 0, 1}, -14, "HalvorK RX", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Layout l = fullLayout();
        l.offsets = c.offsets;
        NCorvaleQRcvr r(file(l).c_str(), 1, 1);
        const NReceiverHeader& h = r.GetHeader();
        EXPECT_STREQ(h.text1.Chars(), "JOB17");
        EXPECT_EQ(h.valueA, 77);
        EXPECT_EQ(h.valueB, c.valueB);
        EXPECT_STREQ(h.receiverComponent.Chars(), c.type);
        EXPECT_STREQ(h.receiverSerial.Chars(), "DAB07170034");
        EXPECT_FLOAT_EQ(h.antennaHeight, c.height);
        if (c.offsets.group) {
            EXPECT_STREQ(h.antennaType.Chars(), "GPS-702");
            EXPECT_STREQ(h.antennaSerial.Chars(), "ANT123");
            EXPECT_FLOAT_EQ(h.valueC, 10.0f);
        }
        EXPECT_EQ(h.satelliteLimit, c.offsets.group ? 4 : 0);
        EXPECT_EQ(h.occupations, 3);
    }
}

// The chain runs from the newest site back and is listed oldest first; a
// site without logs is left out, a truncated start becomes the first epoch.
TEST_F(CorvaleQTest, SitesOfTheChainAndOfTheScan)
{
    NVavUzodRcvr plain(NString(path_.c_str()), 1, 1);
    const kestrova::NGPSTime first = plain.header.firstEpoch;
    std::ostringstream want;
    want << "Before/S1 " << first.Week() << ':' << first.Seconds() << "-1562:515230\n"
         << "Middle/S3 1562:515230-1562:515250\n"
         << "Cut/S4 " << first.Week() << ':' << first.Seconds() << "-1562:515260\n";
    NCorvaleQRcvr chain(file(fullLayout()).c_str(), 1, 1);
    EXPECT_EQ(sites(chain), want.str());
    const NSiteObs& slant = *chain.GetSiteObsList().At(0);
    EXPECT_STREQ(slant.antenna.name.Chars(), "CorvaleQ_Slant");
    EXPECT_FLOAT_EQ(slant.antenna.radius, 0.103f);
    EXPECT_FLOAT_EQ(slant.antenna.verticalOffset, 0.024f);
    EXPECT_FLOAT_EQ(slant.antennaHeight, 1.5f);
    const NSiteObs& vert = *chain.GetSiteObsList().At(1);
    EXPECT_FLOAT_EQ(vert.antenna.radius, 0.0f);
    EXPECT_FLOAT_EQ(vert.antenna.verticalOffset, 0.14f);

    // The chain's head beyond the end of the file: every site, in file order.
    Layout scan = fullLayout();
    scan.chainBeyondEnd = true;
    NCorvaleQRcvr scanned(file(scan).c_str(), 1, 1);
    EXPECT_EQ(sites(scanned), want.str());

    // No chain recorded: no sites, though the file holds site definitions.
    Layout none = fullLayout();
    none.offsets.site = 0;
    NCorvaleQRcvr without(file(none).c_str(), 1, 1);
    EXPECT_EQ(without.GetSiteObsList().Count(), 0);
    NCorvaleQFile f(file(none).c_str());
    NCPTList<NSiteObs> all;
    f.ScanSiteDefinitions(all);
    EXPECT_EQ(all.Count(), 3);
}

// A chain that leads back into itself, or to another log, ends.
TEST_F(CorvaleQTest, ChainsThatLoopOrLeaveEnd)
{
    Layout loop = fullLayout();
    loop.loopTo = 3;  // the oldest site links to the newest
    NCorvaleQRcvr looped(file(loop).c_str(), 1, 1);
    EXPECT_EQ(looped.GetSiteObsList().Count(), 3);

    // A head that names the GROUPDEF log: no site.
    Layout elsewhere = fullLayout();
    elsewhere.offsets.site = 2;
    NCorvaleQFile f(file(elsewhere).c_str());
    NCPTList<NSiteObs> list;
    f.ReadSiteDefinitions(list);
    EXPECT_EQ(list.Count(), 0);
}

// The member probes come before the plain log scans of observations and
// ephemerides; the plain position scan comes first and takes the file too.
TEST_F(CorvaleQTest, ContentQuestionsAndTypeCodes)
{
    const NString name(file(fullLayout()).c_str());
    NCorvaleQFile f(name);
    EXPECT_TRUE(f.HasObservationLogs());
    EXPECT_TRUE(f.HasEphemerisLogs());
    EXPECT_TRUE(f.HasPositionLogs());
    EXPECT_EQ(f.GetFileType(), 36);
    EXPECT_EQ(GetVavUzodReceiverType(name), 52);
    EXPECT_EQ(GetVavUzodOrbitType(name), 53);
    EXPECT_EQ(GetVavUzodPosType(name), 12);
    EXPECT_TRUE(IsCorvaleQPosFile(name));
    std::unique_ptr<NReceiver> r(GetVavUzodReceiver(name, 1, 1));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->typeCode, 52);
    std::unique_ptr<NOrbitLoader> l(GetVavUzodOrbitLoader(name));
    EXPECT_TRUE(dynamic_cast<NCorvaleQOrbitLoader*>(l.get()));
    // Without observation logs in its first 10000 bytes the file is no
    // CorvaleQ observation file; the plain log scan, with its wider window,
    // takes it.
    Bytes late = commonHeader(36);
    append(late, filehdr("", 0, {}));
    append(late, Bytes(10000, 0));
    append(late, real_);
    EXPECT_EQ(GetVavUzodReceiverType(NString(Write(dir_ / "late.cq", late).c_str())), 10);
}

TEST_F(CorvaleQTest, OrbitsAsFromThePlainLogFile)
{
    NVavUzodOrbitLoader plain(NString(path_.c_str()));
    NCorvaleQOrbitLoader cq(file(fullLayout()).c_str());
    std::ostringstream a, b;
    for (int mode = kReadFirst;; mode = kReadNext) {
        std::unique_ptr<NOrbit> o(plain.GetOrbit(mode));
        if (!o)
            break;
        rawdump::PrintOrbit(a, *o);
    }
    for (int mode = kReadFirst;; mode = kReadNext) {
        std::unique_ptr<NOrbit> o(cq.GetOrbit(mode));
        if (!o)
            break;
        rawdump::PrintOrbit(b, *o);
    }
    ASSERT_FALSE(a.str().empty());
    // Same orbits; the order differs, as the logs were moved.
    auto sorted = [](const std::string& s) {
        std::vector<std::string> lines;
        std::istringstream in(s);
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    EXPECT_EQ(sorted(b.str()), sorted(a.str()));
    // The IONUTC log after the first ephemeris log is found by its own scan.
    NCorvaleQOrbitLoader fresh(file(fullLayout(), "fresh.cq").c_str());
    NGPSIonoModel iono;
    NGPSUTCModel utc;
    ASSERT_TRUE(fresh.GetIonoModel(&iono));
    ASSERT_TRUE(fresh.GetGPSUTCModel(&utc));
    EXPECT_DOUBLE_EQ(iono.beta[2], -2e5);
    EXPECT_DOUBLE_EQ(utc.A0, 2.5e-9);
    EXPECT_EQ(utc.leapSeconds, 15);
}

// A GLONASS clock log moves the reference times of the GLONASS orbits by
// tau_c once the time model has taken it; one of week 0 is passed over.
TEST_F(CorvaleQTest, GlonassClockShiftsTheReferenceTimes)
{
    auto gloOrbits = [&](NOrbitLoader& l) {
        std::vector<std::unique_ptr<NGLOOrbit>> v;
        for (int mode = kReadFirst;; mode = kReadNext) {
            std::unique_ptr<NGLOOrbit> o(l.GetGLOOrbit(mode));
            if (!o)
                return v;
            v.push_back(std::move(o));
        }
    };
    NVavUzodOrbitLoader plain(NString(path_.c_str()));
    const auto want = gloOrbits(plain);
    ASSERT_FALSE(want.empty());
    for (unsigned week : {1562u, 0u}) {
        SCOPED_TRACE(week);
        Bytes withClock = real_;
        const Bytes clock = gloclock(1083, 1.5e-5, week);
        withClock.insert(withClock.begin(), clock.begin(), clock.end());
        NCorvaleQOrbitLoader cq(Write(dir_ / "clock.cq", corvaleq(withClock, fullLayout())).c_str());
        const auto before = gloOrbits(cq);
        ASSERT_EQ(before.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_EQ(before[i]->referenceTime.Seconds(), want[i]->referenceTime.Seconds());
        NGLOUTCModel model;
        ASSERT_EQ(cq.GetGLOUTCModel(&model), week != 0);
        const auto after = gloOrbits(cq);
        ASSERT_EQ(after.size(), want.size());
        const double shift = week != 0 ? 1.5e-5 : 0.0;
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(want[i]->referenceTime - after[i]->referenceTime, shift, 1e-9);
            EXPECT_NEAR(want[i]->validity.begin - after[i]->validity.begin, shift, 1e-9);
        }
        if (week != 0) {
            EXPECT_DOUBLE_EQ(model.tauC, 1.5e-5);
        }
    }
}

// The time model takes the first clock log that is valid with the week of
// the last GLONASS ephemeris, wherever the clock logs lie in the file.
TEST_F(CorvaleQTest, GlonassTimeModelTakesTheFirstValidClockLog)
{
    struct Case {
        const char* what;
        std::vector<Bytes> before, after;  // clock logs before and after the real logs
        bool found;
        double tauC;
    } cases[] = {
        {"refused one first", {gloclock(1083, 9e-6, 0), gloclock(1083, 1.5e-5)}, {gloclock(1083, 2.5e-5)}, true,
         1.5e-5},
        {"only after the ephemerides", {}, {gloclock(1083, 2.5e-5), gloclock(1083, 3.5e-5)}, true, 2.5e-5},
        {"none valid", {gloclock(1083, 9e-6, 0)}, {gloclock(1083, 8e-6, 0)}, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes;
        for (const Bytes& b : c.before)
            bytes.insert(bytes.end(), b.begin(), b.end());
        bytes.insert(bytes.end(), real_.begin(), real_.end());
        for (const Bytes& b : c.after)
            bytes.insert(bytes.end(), b.begin(), b.end());
        NCorvaleQOrbitLoader cq(Write(dir_ / "clocks.cq", corvaleq(bytes, fullLayout())).c_str());
        NGLOUTCModel model;
        ASSERT_EQ(cq.GetGLOUTCModel(&model), c.found);
        if (c.found) {
            EXPECT_DOUBLE_EQ(model.tauC, c.tauC);
        }
    }
}

namespace {

// A binary GLOEPHEMERIS log of week 1562 with the PRN (slot + 37), health
// and time offset given.
Bytes cqGloEphemerisLog(uint16_t prn, uint32_t health, uint32_t timeOffset)
{
    Bytes body(144, 0);
    bytefield::PutLE(body.data(), prn);
    bytefield::PutLE(body.data() + 2, uint16_t{6});
    bytefield::PutLE(body.data() + 6, uint16_t{1562});
    bytefield::PutLE(body.data() + 8, uint32_t{428400000});
    bytefield::PutLE(body.data() + 12, timeOffset);
    bytefield::PutLE(body.data() + 24, health);
    for (int k = 0; k < 12; ++k)
        bytefield::PutLE(body.data() + 28 + 8 * k, -1234.5 * (k + 1));
    return log(723, body);
}

}  // namespace

// The time model takes the leap seconds only from GLONASS ephemerides of a
// slot 1-24 and health 0; without one there is no model, clock log or not.
TEST_F(CorvaleQTest, GlonassTimeModelOnlyFromUsableEphemerides)
{
    const Bytes good = cqGloEphemerisLog(42, 0, 14);
    struct Case {
        const char* what;
        std::vector<Bytes> ephemerides;
        bool found;
    } cases[] = {
        {"usable", {good}, true},
        {"unhealthy one last", {good, cqGloEphemerisLog(43, 1, 20)}, true},
        {"slot 0 last", {good, cqGloEphemerisLog(37, 0, 20)}, true},
        {"none usable", {cqGloEphemerisLog(43, 1, 20), cqGloEphemerisLog(37, 0, 20)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes payload;
        for (const Bytes& e : c.ephemerides)
            append(payload, e);
        append(payload, gloclock(1083, 1.5e-5));
        Layout l;
        l.offsets = {1, 1, 1, 0};
        NCorvaleQOrbitLoader cq(Write(dir_ / "glo.cq", corvaleq(payload, l)).c_str());
        NGLOUTCModel model;
        ASSERT_EQ(cq.GetGLOUTCModel(&model), c.found);
        if (c.found) {
            EXPECT_EQ(model.leapSeconds, 10800 - 14);
            EXPECT_DOUBLE_EQ(model.tauC, 1.5e-5);
        }
    }
}

// OEM3-style ephemerides are not read from a CorvaleQ file: one that holds
// only those has no ephemeris log.
TEST_F(CorvaleQTest, Oem3EphemeridesAloneAreNoEphemerisLogs)
{
    ORBELLE_REAL_DATA(oem3, "rcvraw/oem3_20090410.gps");
    Bytes payload;
    for (const auto& f : obsnavtest::frameFile(oem3))
        if (f.code == 157 || f.code == 128 || f.code == 179)  // REPB, IONB, UTCB
            append(payload, f.bytes);
    ASSERT_FALSE(payload.empty());
    Layout l;
    l.offsets = {1, 1, 1, 0};
    const std::string name = Write(dir_ / "oem3.cq", corvaleq(payload, l));
    try {
        NCorvaleQOrbitLoader cq(name.c_str());
        ADD_FAILURE() << "opened";
    } catch (const NXOrbitLoader& e) {
        EXPECT_EQ(e.Code(), 4);
    }
}

TEST_F(CorvaleQTest, PositionReaderTakesTheFirstComputedPosition)
{
    NVavUzodPosReader plain(NString(path_.c_str()));
    NCorvaleQPosReader cq(file(fullLayout()).c_str());
    EXPECT_EQ(cq.typeCode, 54);
    NEpochPosition a, b;
    ASSERT_TRUE(plain.Read(kReadFirst, a));
    ASSERT_TRUE(cq.Read(kReadFirst, b));
    EXPECT_EQ(a.time, b.time);
}

TEST_F(CorvaleQTest, FilesThatAreNotCorvaleQ)
{
    struct Case {
        const char* what;
        Bytes bytes;
        int code;
    } cases[] = {
        {"header type 37", [&] { Bytes b = corvaleq(real_, fullLayout()); b[68] = 37; return b; }(), 3},
        {"header type 38", [&] { Bytes b = corvaleq(real_, fullLayout()); b[68] = 38; return b; }(), 0},
        {"no FILEHDR", [&] { Bytes b = commonHeader(36); append(b, real_); return b; }(), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = Write(dir_ / "x.cq", c.bytes);
        try {
            NCorvaleQFile f(name.c_str());
            EXPECT_EQ(c.code, 0);
        } catch (const NXCorvaleQFile& e) {
            EXPECT_EQ(e.Code(), c.code);
        }
    }
    try {
        NCorvaleQFile f((dir_ / "missing.cq").c_str());
        ADD_FAILURE() << "opened";
    } catch (const NXCorvaleQFile& e) {
        EXPECT_EQ(e.Code(), 2);
    }
    NCorvaleQFile f(Write(dir_ / "y.cq", corvaleq(real_, fullLayout())).c_str());
    EXPECT_THROW(f.Open(NCFile::ModeOf(std::ios::out), 0666), NXCorvaleQFile);
}

// Every reader of the family on a file that may be damaged; errors of the
// class library are answers, anything else fails the test. What the
// receiver reads is part of `wholeEpochs`, the epochs of the undamaged file:
// fewer epochs, each one of the whole file's.
void readEverything(const std::string& name, const std::string& wholeEpochs)
{
    try {
        NCorvaleQRcvr r(name.c_str(), 1, 1);
        const std::string epochs = Epochs(r);
        EXPECT_LE(epochs.size(), wholeEpochs.size());
        EXPECT_EQ(Foreign(epochs, wholeEpochs), "");
        EXPECT_LE(r.GetSiteObsList().Count(), 3);
    } catch (const NCException&) {
    }
    try {
        NCorvaleQOrbitLoader l(name.c_str());
        Orbits(l);
        NGLOUTCModel glo;
        l.GetGLOUTCModel(&glo);
    } catch (const NCException&) {
    }
}

// Every cut of a small file ends with an error or fewer epochs, never a crash.
TEST_F(CorvaleQTest, EveryTruncationEndsCleanly)
{
    Bytes few(real_.begin(), real_.begin() + static_cast<long>(logStartFrom(real_, 12000)));
    const Bytes b = corvaleq(few, fullLayout());
    NCorvaleQRcvr whole(Write(dir_ / "whole.cq", b).c_str(), 1, 1);
    const std::string epochs = Epochs(whole);
    ASSERT_FALSE(epochs.empty());
    for (size_t n = 0; n <= b.size(); n += (n < 2000 ? 1 : 7)) {
        SCOPED_TRACE(n);
        readEverything(Write(dir_ / "cut.cq", b, n), epochs);
    }
}

// FILEHDR offsets and site links that point anywhere: past the end, into
// the middle of a log, at the common header.
TEST_F(CorvaleQTest, LyingOffsetsEndCleanly)
{
    Bytes few(real_.begin(), real_.begin() + static_cast<long>(logStartFrom(real_, 12000)));
    NCorvaleQRcvr whole(Write(dir_ / "whole.cq", corvaleq(few, fullLayout())).c_str(), 1, 1);
    const std::string epochs = Epochs(whole);
    ASSERT_FALSE(epochs.empty());
    for (uint32_t offset : {1u, 100u, 129u, 300u, 5001u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(offset);
        Layout l = fullLayout();
        l.offsets = {offset, offset, offset, offset};
        readEverything(Write(dir_ / "lying.cq", corvaleq(few, l)), epochs);
        Layout links = fullLayout();
        links.oldestLink = static_cast<int32_t>(offset);
        readEverything(Write(dir_ / "links.cq", corvaleq(few, links)), epochs);
    }
}

// The fuzz seed, written by a script of its own from the log layouts.
TEST(CorvaleQSeed, SyntheticFileWithoutObservations)
{
    std::ifstream in(testsupport::testdataRoot() / "corvaleq" / "seeds" / "data.bin", std::ios::binary);
    const Bytes seed{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(seed.empty());
    Bytes b = commonHeader(38);
    append(b, seed);
    testsupport::TempDir dir;
    const NString name(Write(dir / "seed.cq", b).c_str());
    NCorvaleQFile f(name);
    EXPECT_EQ(f.fileHdr.fileText, "JOB17");
    EXPECT_NE(f.LogOffset(NCorvaleQFile::kGroupWord), 0u);
    NCPTList<NSiteObs> list;
    f.ReadSiteDefinitions(list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_STREQ(list.At(0)->name.Chars(), "Before");
    EXPECT_TRUE(list.At(1)->start.IsZero());  // start truncated
    EXPECT_FALSE(f.HasObservationLogs());
    try {
        NCorvaleQRcvr r(name, 1, 1);
        ADD_FAILURE() << "opened";
    } catch (const NXReceiver& e) {
        EXPECT_EQ(e.Code(), 5);
    }
    EXPECT_THROW(NCorvaleQOrbitLoader l(name), NXOrbitLoader);
}

// Ephemerides logged past the orbit test's window: the dispatch still takes
// the observation file's orbits through the CorvaleQ loader.
TEST_F(CorvaleQTest, DispatchFindsEphemeridesLoggedLate)
{
    auto frames = obsnavtest::frameFile(path_);
    std::erase_if(frames, [](const obsnavtest::Frame& f) { return !isUsed(f.code); });
    std::stable_partition(frames.begin(), frames.end(),
                          [](const obsnavtest::Frame& f) { return !isOrbitLog(f.code); });
    Bytes late;
    for (const auto& f : frames)
        append(late, f.bytes);
    Layout l = fullLayout();
    l.sites.clear();
    l.offsets.site = 0;
    const NString name(Write(dir_ / "late.cq", corvaleq(late, l)).c_str());
    EXPECT_EQ(GetVavUzodOrbitType(name), 0);
    EXPECT_EQ(GetReceiverType(name), 52);
    EXPECT_EQ(GetOrbitType(name), 53);
    std::unique_ptr<NOrbitLoader> loader(GetOrbitLoader(name));
    ASSERT_TRUE(dynamic_cast<NCorvaleQOrbitLoader*>(loader.get()));
    NVavUzodOrbitLoader plain(NString(path_.c_str()));
    EXPECT_TRUE(Orbits(*loader) == Orbits(plain));
}

TEST_F(CorvaleQTest, FindEpochGivesTheFirstEpochNotBeforeTheWantedTime)
{
    NCorvaleQRcvr all(file(fullLayout()).c_str(), 1, 1);
    std::vector<kestrova::NGPSTime> times;
    NReceiverEpoch e;
    for (int mode = kReadFirst; all.ReadEpoch(mode, e); mode = kReadNext)
        times.push_back(e.time);
    ASSERT_GT(times.size(), 10u);
    const kestrova::NGPSTime last = times.back();

    NCorvaleQRcvr r(file(fullLayout(), "find.cq").c_str(), 1, 1);
    // Epochs met on the way in and out of the interpolation, and a time
    // between two epochs, which gives the later one.
    for (size_t i : {size_t{1}, times.size() / 3, times.size() / 2, times.size() - 1}) {
        SCOPED_TRACE(i);
        NReceiverEpoch found;
        ASSERT_TRUE(r.FindEpoch(times[i], last, found));
        EXPECT_EQ(found.time, times[i]);
        kestrova::NGPSTime between = times[i - 1];
        between += (times[i] - times[i - 1]) / 2;
        ASSERT_TRUE(r.FindEpoch(between, last, found));
        EXPECT_EQ(found.time, times[i]);
        // Reading goes on behind the epoch found, whichever way the search
        // last walked.
        NReceiverEpoch next;
        if (i + 1 < times.size()) {
            ASSERT_TRUE(r.ReadEpoch(kReadNext, next));
            EXPECT_EQ(next.time, times[i + 1]);
        }
        // The limit holds: nothing at or after the wanted time before it.
        EXPECT_FALSE(r.FindEpoch(between, times[i - 1], found));
    }
    NReceiverEpoch untouched;
    EXPECT_TRUE(r.FindEpoch(times.front(), last, untouched));
    EXPECT_EQ(untouched.Count(), 0);
    kestrova::NGPSTime after = last;
    after += 3600.0;
    EXPECT_FALSE(r.FindEpoch(after, after, untouched));
}

// A refused allocation of a site record, its list link or an orbit raises
// the reader's own error, and nothing leaks.
TEST_F(CorvaleQTest, RefusedAllocationsRaiseTheReadersErrors)
{
    using namespace refusedalloc;
    const NString name(file(fullLayout()).c_str());
    const auto data = [name] { return std::make_unique<NCorvaleQFile>(name); };
    const auto loader = [name] { return std::make_unique<NCorvaleQOrbitLoader>(name); };
    const auto chain = [](NCorvaleQFile& f) {
        NCPTList<NSiteObs> list;
        f.ReadSiteDefinitions(list);
    };
    const auto scan = [](NCorvaleQFile& f) {
        NCPTList<NSiteObs> list;
        f.ScanSiteDefinitions(list);
    };
    const Raised noSite = Expected<NXCorvaleQFile>(NXCorvaleQFile::kNoMemory);
    constexpr size_t kLink = sizeof(NCTLink<NSiteObs*>);
    ExpectRaised({
        {"chain, site record", Refusing(sizeof(NSiteObs), 1, data, chain), noSite},
        {"scan, second site record", Refusing(sizeof(NSiteObs), 2, data, scan), noSite},
        {"chain, second link", Refusing(kLink, 2, data, chain, true), ListError()},
        {"scan, link", Refusing(kLink, 1, data, scan, true), ListError()},
        {"receiver's site record",
         Refusing(sizeof(NSiteObs), 1, NameOnly(name), [](NString& n) { NCorvaleQRcvr r(n, 1, 1); }), noSite},
    });
    ExpectRaised(OrbitCases(loader, "classlib/io/corvaleqorbit", 264, 288));
}
