// Data-logger files written from the file tables at three revisions, with
// the real OEM3 receiver logs as their payload: the same epochs and orbits
// as the plain log file, the header from the HDR and GRP logs, the sites of
// the chain.

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <typeinfo>

#include <gtest/gtest.h>

#include "classlib/io/quintabe/nquintabefile.h"
#include "classlib/io/quintabe/nquintaberdr.h"
#include "classlib/io/quintabe/tests/qbfixture.h"
#include "classlib/io/testing/refusedalloc.h"
#include "classlib/io/vavtype/nvavtype.h"
#include "classlib/log/obsnav/tests/msgbuild.h"
#include "classlib/log/obsnav/tests/rinexoracle.h"
#include "classlib/io/vavuzod/tests/readertext.h"
#include "classlib/tools/rawdump/rawdump.h"
#include "testsupport/realdata.h"

using namespace kestrova;
using readertext::Epochs;
using readertext::Foreign;
using readertext::Orbits;
using readertext::Write;
using namespace qbfixture;

namespace {

constexpr char kOem3[] = "rcvraw/oem3_20090410.gps";

struct Layout {
    Revision revision{1, 2};
    Hdr hdr;
    Grp grp;
    std::vector<Site> sites;  // in chain order, site i before payload part i
    int loopTo = -1;          // the last site links back to this one
    bool headPastEnd = false;
};

// The payload: whole logs, and where each begins.
struct Payload {
    Bytes bytes;
    std::vector<size_t> starts;
};

Payload logsOf(const std::filesystem::path& path, const Bytes& before = {})
{
    Payload p{before, {0}};
    for (const auto& f : obsnavtest::frameFile(path)) {
        p.starts.push_back(p.bytes.size());
        append(p.bytes, f.bytes);
    }
    return p;
}

// Header, HDR, GRP, then the sites among the payload's logs, chained in order.
Bytes quintabe(const Payload& payload, Layout l)
{
    const Revision r = l.revision;
    const size_t hdrSize = hdr(l.hdr).size(), grpSize = grp(r, l.grp).size();
    const size_t siteSize = site(r, {}).size();
    const size_t parts = std::max<size_t>(1, l.sites.size());
    // Part i begins at the first log at or after i / parts of the payload.
    std::vector<size_t> cut;
    for (size_t i = 0; i <= parts; ++i) {
        const size_t want = payload.bytes.size() * i / parts;
        auto it = std::lower_bound(payload.starts.begin(), payload.starts.end(), want);
        cut.push_back(i == parts || it == payload.starts.end() ? payload.bytes.size() : *it);
    }
    std::vector<int32_t> at;
    for (size_t i = 0; i < l.sites.size(); ++i)
        at.push_back(static_cast<int32_t>(128 + hdrSize + grpSize + i * siteSize + cut[i]));
    for (size_t i = 0; i < l.sites.size(); ++i)
        l.sites[i].next = i + 1 < l.sites.size() ? at[i + 1] : 0;
    if (l.loopTo >= 0)
        l.sites.back().next = at[l.loopTo];
    l.hdr.firstSite = at.empty() ? 0 : at[0];
    Bytes b = commonHeader(r);
    append(b, hdr(l.hdr));
    append(b, grp(r, l.grp));
    for (size_t i = 0; i < parts; ++i) {
        if (i < l.sites.size())
            append(b, site(r, l.sites[i]));
        b.insert(b.end(), payload.bytes.begin() + static_cast<long>(cut[i]),
                 payload.bytes.begin() + static_cast<long>(cut[i + 1]));
    }
    if (l.headPastEnd) {
        Bytes hdrBytes = hdr([&] { Hdr h = l.hdr; h.firstSite = static_cast<int32_t>(b.size() + 10); return h; }());
        std::copy(hdrBytes.begin(), hdrBytes.end(), b.begin() + 128);
    }
    return b;
}

class QuintabeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORBELLE_REAL_DATA(path, kOem3);
        path_ = path;
        real_ = logsOf(path_);
        NVavUzodRcvr plain(NString(path_.c_str()), 1, 1);
        first_ = plain.header.firstEpoch;
        last_ = plain.header.lastEpoch;
        epochs_ = Epochs(plain);
    }
    // Three sites: one starting before the first epoch, one not listed
    // (status 1), one inside the epochs.
    Layout layout(Revision r)
    {
        Layout l;
        l.revision = r;
        const double mid = first_.Seconds() + 2.0;
        l.sites = {{"1", "EARLY", 1.25f, "ANT-X", 1526, 1526, 1000.0, mid, 0, 0},
                   {"2", "HIDDEN", 0, "", 1526, 1526, mid, mid, 1, 0},
                   {"3", "LATE", 2.5f, "", 502, 502, mid, last_.Seconds(), 0, 0}};
        return l;
    }
    std::string file(const Layout& l, const Payload* payload = nullptr)
    {
        return Write(dir_ / "logger.qb", quintabe(payload ? *payload : real_, l));
    }

    std::filesystem::path path_;
    Payload real_;
    kestrova::NGPSTime first_, last_;
    std::string epochs_;
    testsupport::TempDir dir_;
};

}  // namespace

// Each revision's layouts: record sizes, header fields, epochs, sites.
TEST_F(QuintabeTest, RevisionsGiveTheSameEpochsAndTheirHeader)
{
    struct Case {
        Revision revision;
        bool group;
        size_t grpSize, siteSize;
        const char* antennaType;
        const char* firstNumber;
    } cases[] = {
        {{1, 0}, false, 372, 116, "", "1"},
        {{1, 2}, false, 400, 124, "CHOKE", "1"},
        {{1, 2}, true, 540, 124, "CHOKE", "1"},
        {{1, 4}, false, 400, 124, "CHOKE", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.revision.major) + "." + std::to_string(c.revision.minor) +
                     (c.group ? " GROUP" : " GRP"));
        Layout l = layout(c.revision);
        l.grp.group = c.group;
        EXPECT_EQ(grp(c.revision, l.grp).size(), c.grpSize);
        EXPECT_EQ(site(c.revision, {}).size(), c.siteSize);
        const NString name(file(l).c_str());
        EXPECT_EQ(GetVavUzodReceiverType(name), 14);
        std::unique_ptr<NReceiver> r(GetVavUzodReceiver(name, 1, 1));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->typeCode, 14);
        EXPECT_TRUE(Epochs(*r) == epochs_);
        const NReceiverHeader& h = r->GetHeader();
        EXPECT_STREQ(h.receiverSerial.Chars(), "RCV0042");
        EXPECT_STREQ(h.receiverModel.Chars(), "RT-20");
        EXPECT_STREQ(h.receiverVersion.Chars(), "FW 3.42");
        EXPECT_STREQ(h.receiverComponent.Chars(), "");
        EXPECT_STREQ(h.text1.Chars(), "SETUP-A");
        EXPECT_EQ(h.valueA, 11);
        EXPECT_EQ(h.valueB, 22);
        EXPECT_STREQ(h.antennaSerial.Chars(), "ANT-9");
        EXPECT_STREQ(h.antennaType.Chars(), c.antennaType);
        EXPECT_FLOAT_EQ(h.antennaHeight, 1.5f);
        EXPECT_FLOAT_EQ(h.valueC, 10.0f);  // the elevation mask
        EXPECT_EQ(h.satelliteLimit, 4);
        EXPECT_EQ(h.firstEpoch, first_);
        // The chain in order, the record of status 1 left out, times fitted
        // into the epochs; week 502 is a 10-bit week of week 1526.
        ASSERT_EQ(h.occupations, 2);
        const NSiteObs& early = *r->GetSiteObsList().At(0);
        const NSiteObs& late = *r->GetSiteObsList().At(1);
        EXPECT_STREQ(early.name.Chars(), "EARLY");
        EXPECT_STREQ(early.number.Chars(), c.firstNumber);
        EXPECT_STREQ(early.antenna.name.Chars(), "ANT-X");
        EXPECT_EQ(early.start, first_);
        EXPECT_EQ(early.end, first_ + 2.0);
        EXPECT_STREQ(late.name.Chars(), "LATE");
        EXPECT_EQ(late.start, first_ + 2.0);
        EXPECT_EQ(late.end, last_);
    }
}

TEST_F(QuintabeTest, HeaderLogValuesAndCommands)
{
    struct Case {
        float height, mask;
        int satellites;
        float wantHeight, wantMask;
        int wantSatellites;
    } cases[] = {
        {0.0009f, 95.0f, -1, 0, 0, 0},
        {100.0f, 90.0f, 0, 0, 90, 0},
        {250.0f, 10.0f, 4, 0, 10, 4},
        {1.5f, 10.0f, 4, 1.5f, 10, 4},
        {-1.5f, 10.0f, 4, -1.5f, 10, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        Layout l = layout({1, 2});
        l.grp.height = c.height;
        l.grp.mask = c.mask;
        l.grp.satellites = c.satellites;
        NQuintabeFile f(file(l).c_str(), NCFile::ModeOf(std::ios::in));
        EXPECT_FLOAT_EQ(f.Grp().antennaHeight, c.wantHeight);
        EXPECT_FLOAT_EQ(f.Grp().elevationMask, c.wantMask);
        EXPECT_EQ(f.Grp().satelliteLimit, c.wantSatellites);
        // "RGE" is too short to be a log; an empty trigger is "ONCE".
        ASSERT_EQ(f.Grp().commands.size(), 2u);
        EXPECT_STREQ(f.Grp().commands[0].trigger.Chars(), "ONTIME");
        EXPECT_STREQ(f.Grp().commands[1].log.Chars(), "REPB");
        EXPECT_STREQ(f.Grp().commands[1].trigger.Chars(), "ONCE");
        EXPECT_EQ(f.Grp().commands[1].port, 4);
    }
}

// A GROUP log is read as such: its position (geographic or three plain
// numbers) and the port of each command.
TEST_F(QuintabeTest, GroupLogKeepsItsPositionAndPorts)
{
    struct Case {
        bool group;
        uint8_t modeFlags;
    } cases[] = {{false, 0}, {true, 1}, {true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.group ? "GROUP " : "GRP ") + std::to_string(c.modeFlags));
        Layout l = layout({1, 2});
        l.grp.group = c.group;
        l.grp.modeFlags = c.modeFlags;
        NQuintabeFile f(file(l).c_str(), NCFile::ModeOf(std::ios::in));
        ASSERT_EQ(f.Grp().commands.size(), 2u);
        EXPECT_EQ(f.Grp().commands[1].port, c.group ? 2 : 4);
        EXPECT_STREQ(f.Grp().antennaType.Chars(), "CHOKE");
        const auto* g = dynamic_cast<const NGROUPLog*>(&f.Grp());
        ASSERT_EQ(g != nullptr, c.group);
        if (!g)
            continue;
        EXPECT_EQ(g->modeFlags, c.modeFlags);
        const double want[3] = {51.25, -1.5, 120.0};
        const NCVector p = g->position.GetPosition(GEOGD);
        for (int k = 0; k < 3; ++k) {
            if (c.modeFlags) {
                EXPECT_NEAR(p[k], want[k], 1e-6);  // through the coordinate's own form
            }
            EXPECT_DOUBLE_EQ(g->plain[k], c.modeFlags ? 0.0 : want[k]);
        }
    }
}

// From revision 1.4 the HDR's flags answer; before, the logs near the start.
TEST_F(QuintabeTest, ContentQuestionsByRevision)
{
    struct Case {
        Revision revision;
        uint32_t flags;
        int receiverType, orbitType;
    } cases[] = {
        {{1, 4}, 0, 10, 11},  // the member says no; the plain log scans take the file
        {{1, 4}, 3, 14, 15},
        {{1, 3}, 0, 14, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Layout l = layout(c.revision);
        l.hdr.flags = c.flags;
        const NString name(file(l).c_str());
        NQuintabeFile f(name, NCFile::ModeOf(std::ios::in));
        EXPECT_EQ(f.HasObservationLogs(), c.receiverType == 14);
        EXPECT_EQ(f.HasGLONASSEphemerisLogs(), false);
        EXPECT_EQ(GetVavUzodReceiverType(name), c.receiverType);
        EXPECT_EQ(GetVavUzodOrbitType(name), c.orbitType);
    }
}

TEST_F(QuintabeTest, OrbitsAndPositionsAsFromThePlainLogFile)
{
    NVavUzodOrbitLoader plain(NString(path_.c_str()));
    const std::string want = Orbits(plain);
    ASSERT_FALSE(want.empty());
    const Payload payload = logsOf(path_, posb(1526, first_.Seconds(), 51.0, -114.0, 1000.0));
    const NString name(file(layout({1, 2}), &payload).c_str());
    EXPECT_EQ(GetVavUzodOrbitType(name), 15);
    std::unique_ptr<NOrbitLoader> l(GetVavUzodOrbitLoader(name));
    ASSERT_TRUE(l);
    EXPECT_TRUE(Orbits(*l) == want);
    NGPSIonoModel a, b;
    EXPECT_EQ(l->GetIonoModel(&a), plain.GetIonoModel(&b));
    NGLOUTCModel glo;
    EXPECT_FALSE(l->GetGLOUTCModel(&glo));

    EXPECT_EQ(GetVavUzodPosType(name), 17);
    std::unique_ptr<NPosReader> p(GetVavUzodPosReader(name));
    ASSERT_TRUE(p);
    NEpochPosition fix;
    ASSERT_TRUE(p->Read(kReadFirst, fix));
    EXPECT_EQ(fix.time, first_);
    EXPECT_FALSE(p->Read(kReadNext, fix));
}

namespace {

// The payload of the given whole logs.
Payload qbPayloadOfLogs(const std::vector<Bytes>& logs)
{
    Payload p;
    for (const Bytes& log : logs) {
        p.starts.push_back(p.bytes.size());
        append(p.bytes, log);
    }
    return p;
}

// A RASB log of one almanac subframe that is not subframe 4 page 18.
Bytes qbRasWithoutPage18()
{
    Bytes body(28, 0);
    obsnavtest::putI32(body, 0, 502);
    obsnavtest::putF64(body, 4, 1000.0);
    obsnavtest::putI32(body, 12, 502);
    obsnavtest::putI32(body, 24, 1);
    body.push_back(4);
    body.push_back(25);
    body.resize(body.size() + 30, 0);
    return obsnavtest::oem3Message(54, body);
}

}  // namespace

// The orbit loader reads OEM3-style logs only: OEM4 ephemerides alone are
// no ephemeris log; a raw almanac set without the UTC page gives no GPS-UTC
// model and stops nothing; GLONASS ephemerides give no GLONASS time model.
TEST_F(QuintabeTest, OrbitLoaderOnOem4EphemeridesAndAlmanacsWithoutUtc)
{
    ORBELLE_REAL_DATA(oemv, "rcvraw/oemv_200911218.gps");
    std::vector<Bytes> oem4;
    for (const auto& f : obsnavtest::frameFile(oemv))
        if (f.code == 397 || f.code == 531 || f.code == 469)  // RAWEPHEMB, GLOEPHEMERISB, IONUTCB
            oem4.push_back(f.bytes);
    ASSERT_FALSE(oem4.empty());
    const Payload oem4Only = qbPayloadOfLogs(oem4);
    try {
        NQuintabeOrbitLoader l(file(layout({1, 2}), &oem4Only).c_str());
        ADD_FAILURE() << "opened";
    } catch (const NXOrbitLoader& e) {
        EXPECT_EQ(e.Code(), 4);
    }

    std::vector<Bytes> logs{qbRasWithoutPage18()};
    for (const auto& f : obsnavtest::frameFile(path_))
        if (f.code == 157)  // REPB
            logs.push_back(f.bytes);
    ASSERT_GT(logs.size(), 1u);
    logs.push_back(obsnavtest::gepb(77, 5, 10787));
    const Payload rasFirst = qbPayloadOfLogs(logs);
    NQuintabeOrbitLoader l(file(layout({1, 2}), &rasFirst).c_str());
    NGLOUTCModel glo;
    EXPECT_FALSE(l.GetGLOUTCModel(&glo));
    NGPSUTCModel utc;
    EXPECT_FALSE(l.GetGPSUTCModel(&utc));
    std::unique_ptr<NGPSOrbit> first(l.GetGPSOrbit(kReadFirst));
    EXPECT_TRUE(first);
    // Asking for the GLONASS time model reads nothing: the orbits go on.
    EXPECT_FALSE(l.GetGLOUTCModel(&glo));
    std::unique_ptr<NGPSOrbit> second(l.GetGPSOrbit(kReadNext));
    EXPECT_TRUE(second);
}

// The dump tool reaches the data-logger readers through the family's tests.
TEST_F(QuintabeTest, DumpToolShowsTheCodesAndSites)
{
    const Payload payload = logsOf(path_, posb(1526, first_.Seconds(), 51.0, -114.0, 1000.0));
    const std::string name = file(layout({1, 2}), &payload);
    std::ostringstream out, err;
    ASSERT_EQ(rawdump::Dump(out, err, name, rawdump::kTypes | rawdump::kSites, rawdump::Families()), 0)
        << err.str();
    const std::string text = out.str();
    EXPECT_NE(text.find("types receiver 14 orbit 15 position 17"), std::string::npos) << text;
    size_t sites = 0;
    for (size_t at = text.find("site "); at != std::string::npos; at = text.find("site ", at + 1))
        ++sites;
    EXPECT_EQ(sites, 2u) << text;
}

// A chain that leads back into itself ends; a head past the end of the
// file gives no site and no error.
TEST_F(QuintabeTest, ChainsThatLoopOrLeaveTheFile)
{
    Layout loop = layout({1, 2});
    loop.loopTo = 0;
    NQuintabeRcvr looped(file(loop).c_str(), 1, 1);
    EXPECT_EQ(looped.GetSiteObsList().Count(), 2);

    Layout past = layout({1, 2});
    past.headPastEnd = true;
    NQuintabeRcvr none(file(past).c_str(), 1, 1);
    EXPECT_EQ(none.GetSiteObsList().Count(), 0);
}

TEST_F(QuintabeTest, FilesThatAreNotDataLoggerFiles)
{
    Layout wrongId = layout({1, 2});
    wrongId.hdr.id = 1026;
    const std::string name = file(wrongId);
    try {
        NQuintabeFile f(name.c_str(), NCFile::ModeOf(std::ios::in));
        ADD_FAILURE() << "opened";
    } catch (const NXQuintabeFile& e) {
        EXPECT_EQ(e.Code(), 3);
    }
    // A damaged HDR log header is a negative answer of the type test.
    Bytes broken = quintabe(real_, layout({1, 2}));
    broken[128] = 0x00;
    const NString brokenName(Write(dir_ / "broken.qb", broken).c_str());
    EXPECT_EQ(GetVavUzodReceiverType(brokenName), 10);
    // Opening for writing is refused before the file is touched.
    const std::string kept = file(layout({1, 2}));
    const auto size = std::filesystem::file_size(kept);
    EXPECT_THROW(NQuintabeFile(kept.c_str(), NCFile::ModeOf(std::ios::out)), NXHDRLog);
    EXPECT_EQ(std::filesystem::file_size(kept), size);
    // Observations in RANGE logs only: nothing the receiver accepts.
    const Payload empty;
    try {
        NQuintabeRcvr r(file(layout({1, 2}), &empty).c_str(), 1, 1);
        ADD_FAILURE() << "opened";
    } catch (const NXReceiver& e) {
        EXPECT_EQ(e.Code(), 5);
    }
}

// A header log that cannot be read, damaged or cut, makes a file of another
// kind: the type test answers no and leaves the stream usable, the file
// refuses to open.
TEST_F(QuintabeTest, DamagedHeaderLogsMakeAnotherKindOfFile)
{
    const Bytes good = quintabe(real_, layout({1, 2}));
    const int dataLogger = GetVavUzodReceiverType(NString(Write(dir_ / "good.qb", good).c_str()));
    const size_t hdrAt = 128, grpAt = 128 + 232;
    struct Case {
        const char* what;
        size_t at;
        unsigned char value;
        size_t cut;  // 0: the byte at `at` set to `value` instead
    } cases[] = {
        {"HDR sync", hdrAt, 0x00, 0},
        {"HDR length below 0", hdrAt + 11, 0x80, 0},
        {"HDR log header cut", 0, 0, hdrAt + 6},
        {"HDR body cut", 0, 0, hdrAt + 100},
        {"GRP sync", grpAt + 1, 0x45, 0},
        {"GRP id below 0", grpAt + 7, 0x80, 0},
        {"GRP length below 0", grpAt + 11, 0x80, 0},
        {"GRP log header cut", 0, 0, grpAt + 6},
        {"GRP body cut", 0, 0, grpAt + 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        if (c.cut)
            b.resize(c.cut);
        else
            b[c.at] = c.value;
        const NString name(Write(dir_ / "damaged.qb", b).c_str());

        NCFile file(name, NCFile::ModeOf(std::ios::in | std::ios::binary));
        NQuintabeFileHeader header;
        EXPECT_EQ(ReadQuintabeFileHeader(file, &header, nullptr), 0);
        EXPECT_TRUE(file.good());
        EXPECT_FALSE(header.hdr);
        EXPECT_NE(GetVavUzodReceiverType(name), dataLogger);
        try {
            NQuintabeFile f(name, NCFile::ModeOf(std::ios::in));
            ADD_FAILURE() << "opened";
        } catch (const NXQuintabeFile& e) {
            EXPECT_EQ(e.Code(), 3);
        }
    }
}

// Every cut of a file ends with an error or fewer epochs, never a crash.
// Every reader of the family on a file that may be damaged; errors of the
// class library are answers, anything else fails the test. What the
// receiver reads is part of `wholeEpochs`, the undamaged file's epochs.
void readEverything(const std::string& name, const std::string& wholeEpochs)
{
    try {
        NQuintabeRcvr r(name.c_str(), 1, 1);
        const std::string epochs = Epochs(r);
        EXPECT_LE(epochs.size(), wholeEpochs.size());
        EXPECT_EQ(Foreign(epochs, wholeEpochs), "");
        EXPECT_LE(r.GetSiteObsList().Count(), 2);
    } catch (const NCException&) {
    }
    try {
        NQuintabeOrbitLoader l(name.c_str());
        Orbits(l);
    } catch (const NCException&) {
    }
    try {
        GetVavUzodReceiverType(NString(name.c_str()));
        GetVavUzodOrbitType(NString(name.c_str()));
        GetVavUzodPosType(NString(name.c_str()));
    } catch (const NCException&) {
    }
}

TEST_F(QuintabeTest, EveryTruncationEndsCleanly)
{
    const Bytes b = quintabe(real_, layout({1, 2}));
    NQuintabeRcvr whole(Write(dir_ / "whole.qb", b).c_str(), 1, 1);
    const std::string epochs = Epochs(whole);
    ASSERT_FALSE(epochs.empty());
    const size_t headerEnd = 128 + 232 + 400 + 124 + 200;
    for (size_t n = 0; n <= b.size(); n += (n < headerEnd ? 1 : 97)) {
        SCOPED_TRACE(n);
        readEverything(Write(dir_ / "cut.qb", b, n), epochs);
    }
}

// Every byte of the header logs and the first site record flipped in turn,
// and a revision byte that does not match the layouts.
TEST_F(QuintabeTest, FlippedBytesAndLyingRevisionsEndCleanly)
{
    const Bytes b = quintabe(real_, layout({1, 2}));
    NQuintabeRcvr whole(Write(dir_ / "whole.qb", b).c_str(), 1, 1);
    const std::string epochs = Epochs(whole);
    ASSERT_FALSE(epochs.empty());
    for (size_t at = 0; at < 128 + 232 + 400 + 124; ++at) {
        SCOPED_TRACE(at);
        Bytes damaged = b;
        damaged[at] ^= 0xFF;
        readEverything(Write(dir_ / "flip.qb", damaged), epochs);
    }
    for (int minor : {0, 1, 4, 9}) {
        SCOPED_TRACE(minor);
        Bytes lying = b;
        lying[70] = static_cast<unsigned char>(minor);
        readEverything(Write(dir_ / "lying.qb", lying), epochs);
    }
}

// Every answer of the family's readers on a source as text; an error is an
// answer.
std::string readAllOf(const NCFileSource& s)
{
    std::ostringstream out;
    const auto guarded = [&](const std::function<void()>& body) {
        try {
            body();
        } catch (const NCException& e) {
            out << "error " << typeid(e).name() << ' ' << e.Code() << '\n';
        }
    };
    guarded([&] {
        NQuintabeFile f(s, NCFile::ModeOf(std::ios::in));
        NCPTList<NSiteObs> sites;
        f.ReadSiteDefinitions(sites);
        for (int i = 0; i < sites.Count(); ++i)
            rawdump::PrintSite(out, *sites.At(i));
        out << f.HasObservationLogs() << f.HasGPSEphemerisLogs() << f.HasGLONASSEphemerisLogs() << '\n';
    });
    guarded([&] {
        NQuintabeRcvr r(s, 1, 1);
        rawdump::PrintHeader(out, r.GetHeader());
        out << Epochs(r);
    });
    guarded([&] {
        NQuintabeOrbitLoader l(s);
        rawdump::PrintModels(out, l);
        out << Orbits(l);
    });
    guarded([&] {
        NPDCPosReader p(s);
        NEpochPosition fix;
        for (int mode = kReadFirst; p.Read(mode, fix); mode = kReadNext)
            rawdump::PrintPosition(out, fix);
    });
    guarded([&] { NQuintabeFile(s, NCFile::ModeOf(std::ios::out)); });
    return out.str();
}

// The readers on bytes in memory read what they read from a file of the
// same bytes, whole, cut, damaged or not of the kind.
TEST_F(QuintabeTest, MemoryReadsAsTheFileOfTheSameBytes)
{
    const Payload positions = logsOf(path_, posb(1526, first_.Seconds(), 51.0, -114.0, 1000.0));
    const Bytes whole = quintabe(positions, layout({1, 2}));
    Layout group = layout({1, 4});
    group.grp.group = true;
    Layout loop = layout({1, 0});
    loop.loopTo = 0;
    Layout past = layout({1, 2});
    past.headPastEnd = true;
    Layout wrongId = layout({1, 2});
    wrongId.hdr.id = 1026;
    Bytes flipped = whole;
    flipped[128 + 40] ^= 0xFF;
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"with positions", whole},
        {"cut in the header logs", Bytes(whole.begin(), whole.begin() + 500)},
        {"cut in the logs", Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 3))},
        {"a flipped header byte", flipped},
        {"a group log", quintabe(real_, group)},
        {"a looping chain", quintabe(real_, loop)},
        {"a chain head past the end", quintabe(real_, past)},
        {"not a data-logger file", quintabe(real_, wrongId)},
        {"nothing", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fromFile = readAllOf(NCFileSource(NString(Write(dir_ / "same.qb", c.bytes).c_str())));
        // No file has the name: the bytes are all the readers have.
        EXPECT_EQ(readAllOf(NCFileSource(std::make_shared<const Bytes>(c.bytes), "absent.qb")), fromFile);
    }
}

// The fuzz seed, written by a script of its own from the record layouts:
// a chain that leads back to its first record, and a position log.
TEST(QuintabeSeed, SyntheticFileWithALoopingChain)
{
    std::ifstream in(testsupport::testdataRoot() / "quintabe" / "seeds" / "data.bin", std::ios::binary);
    const Bytes seed{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(seed.empty());
    Bytes b = commonHeader({1, 2});
    append(b, seed);
    testsupport::TempDir dir;
    const NString name(Write(dir / "seed.qb", b).c_str());
    NQuintabeFile f(name, NCFile::ModeOf(std::ios::in));
    EXPECT_STREQ(f.Hdr().model.Chars(), "RT-20");
    EXPECT_EQ(f.Hdr().last.Week(), 1526);  // 10-bit week 502 beside week 1526
    NCPTList<NSiteObs> sites;
    f.ReadSiteDefinitions(sites);
    ASSERT_EQ(sites.Count(), 2);
    EXPECT_STREQ(sites.At(1)->name.Chars(), "LATE");
    EXPECT_EQ(sites.At(1)->end, kestrova::NGPSTime(1526, 487397.0));
    EXPECT_EQ(GetVavUzodPosType(name), 17);
    EXPECT_EQ(GetVavUzodReceiverType(name), 0);
}

// A refused allocation of a site record, its list link or an orbit raises
// the reader's own error, and nothing leaks.
TEST_F(QuintabeTest, RefusedAllocationsRaiseTheReadersErrors)
{
    using namespace refusedalloc;
    // A GLONASS orbit ahead of the GPS ones of the payload.
    const Payload withGep = logsOf(path_, obsnavtest::gepb(77, 7, 14, 1));
    const NString name(file(layout({1, 2}), &withGep).c_str());
    const auto data = [name] { return std::make_unique<NQuintabeFile>(name, NCFile::ModeOf(std::ios::in)); };
    const auto loader = [name] { return std::make_unique<NQuintabeOrbitLoader>(name); };
    const auto sites = [](NQuintabeFile& f) {
        NCPTList<NSiteObs> list;
        f.ReadSiteDefinitions(list);
    };
    const auto readGrp = [](NQuintabeFile& f) {
        f.seekg(128 + 232);  // behind the common header and the HDR log
        NGRPLog grp;
        grp.Read(f, f.Revision());
    };
    ExpectRaised({
        {"site record", Refusing(sizeof(NQuintabeSiteObs), 1, data, sites),
         Expected<NXQuintabeFile>(NXQuintabeFile::kNoMemory)},
        {"GRP command list", Refusing(10 * sizeof(NLogCommand), 1, data, readGrp), ListError()},
        {"second site's link", Refusing(sizeof(NCTLink<NSiteObs*>), 2, data, sites, true), ListError()},
    });
    ExpectRaised(OrbitCases(loader, "classlib/io/qntborb", 269, 293));
}
