// HLQ session files in both layouts, written from the layout tables, and the
// cross-format ephemeris check against RTKLIB's decoding of real files.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/io/ashtech/tests/packedfixture.h"
#include "classlib/io/ashtech/tests/ashtcrossformat.h"
#include "classlib/io/hlq/gethlqfile.h"
#include "classlib/io/hlq/tests/hlqfixture.h"
#include "testsupport/realdata.h"

namespace kestrova {
namespace {

using namespace ashtechtest;
using namespace hlqfixture;

class HLQTest : public ::testing::Test {
protected:
    NCString write(const Bytes& b, const char* name = "session.hlq")
    {
        WriteFile(dir_ / name, b);
        return NCString((dir_ / name).c_str());
    }
    testsupport::TempDir dir_;
};

// Collects times until ReadEpoch returns false. The first mode is used once and the next one from
// then on, so kReadLast with kReadPrevious walks the file backwards.
std::vector<double> epochTimes(NReceiver& r, int first, int next)
{
    std::vector<double> t;
    NReceiverEpoch e;
    for (int m = first; r.ReadEpoch(m, e); m = next)
        t.push_back(e.time.Seconds());
    return t;
}

TEST_F(HLQTest, HLQLayoutEpochsOrbitsAndModels)
{
    HLQ h;
    h.ephemerides = {hlqEphemeris(5, Ephemeris()), hlqEphemeris(6, Ephemeris())};
    h.blocks = {PackedBlock(Epoch(5, 1000), 2), PackedBlock(Epoch(5, 2000), 2),
                PackedBlock(Epoch(6, 3000, "A001", 906), 2),  // before the session's week
                PackedBlock(Epoch(6, 4000), 2)};
    const NCString name = write(hlqFile(h));
    EXPECT_EQ(GetHLQType(name), 44);
    NHLQFile f(name);
    EXPECT_EQ(f.UnreadBytes(), 0);
    ASSERT_TRUE(f.SeekEpoch(1));
    // The first body lies after the 2426 bytes before the ephemeris area, its 4-byte length, two
    // ephemerides of 129 bytes, the 90-byte observation header and the 2-byte block marker: 2426 +
    // 4 + 90 + 2 = 2522, plus 258.
    EXPECT_EQ(f.Position(), 2522 + 2 * 129);

    std::unique_ptr<NReceiver> r(GetHLQReceiver(name));
    EXPECT_EQ(r->typeCode, 44);
    // The block at 3000 ms belongs to week 906 and must be missing in both directions. It is also
    // the first with 6 satellites, so the walk has to skip it just where one run of equal counts
    // meets the next.
    EXPECT_EQ(epochTimes(*r, kReadFirst, kReadNext), (std::vector<double>{1, 2, 4}));
    EXPECT_EQ(epochTimes(*r, kReadLast, kReadPrevious), (std::vector<double>{4, 2, 1}));
    const NReceiverHeader& header = r->GetHeader();
    EXPECT_EQ(header.firstEpoch, NGPSTime(907, 1));
    EXPECT_EQ(header.lastEpoch, NGPSTime(907, 4));
    EXPECT_STREQ(header.receiverSerial.Chars(), "R12");
    EXPECT_STREQ(header.antennaSerial.Chars(), "A34");
    EXPECT_STREQ(header.text2.Chars(), "TXB");
    EXPECT_STREQ(header.receiverModel.Chars(), "HLQ9");
    EXPECT_FLOAT_EQ(header.antennaHeight, 1.625f);

    std::unique_ptr<NOrbitLoader> l(GetHLQOrbitLoader(name));
    std::vector<int> sats;
    // Each orbit is owned by the loop variable and freed before the next is asked for; the null
    // pointer after the last one ends the loop.
    for (int m = kReadFirst; auto o = std::unique_ptr<NGPSOrbit>(l->GetGPSOrbit(m)); m = kReadNext)
        sats.push_back(o->satellite);
    EXPECT_EQ(sats, (std::vector<int>{5, 6}));
    NGPSUTCModel utc;
    ASSERT_TRUE(l->GetGPSUTCModel(&utc));
    EXPECT_EQ(utc.referenceTime, NGPSTime(907, 61440));
    EXPECT_EQ(utc.leapSeconds, 14);
    EXPECT_DOUBLE_EQ(utc.A0, -1.2e-9);
    NGPSIonoModel iono;
    ASSERT_TRUE(l->GetIonoModel(&iono));
    // The file stores alpha as a float, and 1.5e-8 widened from float differs from the double of
    // that value, so the comparison is made in float.
    EXPECT_FLOAT_EQ(static_cast<float>(iono.alpha[0]), 1.5e-8f);
}

TEST_F(HLQTest, HLQLayoutsThatAreRefusedOrCutShort)
{
    // An ephemeris area of 259 bytes is no multiple of 129; the first block
    // must pass its test.
    HLQ bad;
    bad.ephemerides = {hlqEphemeris(5, Ephemeris()), hlqEphemeris(6, Ephemeris())};
    bad.areaLength = 259;
    bad.blocks = {PackedBlock(Epoch(3, 1000), 2)};
    EXPECT_EQ(GetHLQType(write(hlqFile(bad))), 0);
    HLQ badFirst;
    badFirst.blocks = {PackedBlock(Epoch(3, 1000), 2, 7)};
    EXPECT_EQ(GetHLQType(write(hlqFile(badFirst))), 0);
    EXPECT_THROW(NHLQReceiver(write(hlqFile(badFirst))), NXReceiver);

    // A bad count later ends the epochs there; those before it read.
    HLQ later;
    later.blocks = {PackedBlock(Epoch(3, 1000), 2), PackedBlock(Epoch(3, 2000), 2, 7),
                    PackedBlock(Epoch(3, 3000), 2)};
    const NCString name = write(hlqFile(later));
    NHLQReceiver r(name);
    // The third block is intact but out of reach: its start could only be computed from the size
    // of the damaged second one.
    EXPECT_EQ(epochTimes(r, kReadFirst, kReadNext), (std::vector<double>{1}));
    EXPECT_GT(NHLQFile(name).UnreadBytes(), 0);

    // Ephemerides without an observation: an orbit source, no receiver.
    HLQ orbitsOnly;
    orbitsOnly.ephemerides = {hlqEphemeris(5, Ephemeris())};
    // The HLQ layout needs a readable first block, so one cannot simply be left out. A block of
    // week 906 in a session of week 907 passes the scan yet gives the receiver no epoch, while the
    // orbit loader still works.
    orbitsOnly.blocks = {PackedBlock(Epoch(3, 1000, "A001", 906), 2)};
    const NCString o = write(hlqFile(orbitsOnly));
    EXPECT_THROW(NHLQReceiver{o}, NXReceiver);
    std::unique_ptr<NOrbitLoader> l(GetHLQOrbitLoader(o));
    EXPECT_TRUE(std::unique_ptr<NGPSOrbit>(l->GetGPSOrbit(kReadFirst)));
}

TEST_F(HLQTest, HalvorDLayout)
{
    // One millisecond beyond a full week of 604800000 ms, so the epoch must come out as week 908,
    // 0.001 s.
    AshtechPackedBlock late = Epoch(4, 604800001u);
    const std::vector<Record> records = {
        {9, PackedBlock(Epoch(4, 1000), 1)},
        {9, PackedBlock(Epoch(4, 2000), 1)},
        halvorDEphemeris(7, Ephemeris()),
        {8, PackedBlock(Epoch(2, 2500), 0)},  // kind 0: no layout, passed over
        {6, Bytes(20, 0)},
        {9, PackedBlock(late, 1)},
    };
    const NCString name = write(halvorD(907, records));
    EXPECT_EQ(GetHLQType(name), 44);
    NHalvorDFile f(name);
    // No bytes left over shows that the scan stepped across all six records, including the type 6
    // record and the kind-0 block that yield no epoch.
    EXPECT_EQ(f.UnreadBytes(), 0);
    std::unique_ptr<NReceiver> r(GetHLQReceiver(name));
    NReceiverEpoch e;
    std::vector<NGPSTime> times;
    for (int m = kReadFirst; r->ReadEpoch(m, e); m = kReadNext)
        times.push_back(e.time);
    EXPECT_EQ(times, (std::vector<NGPSTime>{NGPSTime(907, 1), NGPSTime(907, 2), NGPSTime(908, 0.001)}));
    EXPECT_FLOAT_EQ(r->GetHeader().antennaHeight, 2.0f);
    EXPECT_STREQ(r->GetHeader().receiverSerial.Chars(), "R56");

    std::unique_ptr<NOrbitLoader> l(GetHLQOrbitLoader(name));
    std::unique_ptr<NGPSOrbit> o(l->GetGPSOrbit(kReadFirst));
    ASSERT_TRUE(o);
    EXPECT_EQ(o->satellite, 7);
    // A UTC week of 0 gives no reference time, but the other values.
    NGPSUTCModel utc;
    ASSERT_TRUE(l->GetGPSUTCModel(&utc));
    EXPECT_TRUE(utc.referenceTime.IsZero());
    EXPECT_EQ(utc.leapSeconds, 14);

    // The header test: the sum off by one, or a first word of 0.
    EXPECT_EQ(GetHLQType(write(halvorD(907, records, 1), "a")), 0);
    // The files get names of their own because f, r and l still hold session.hlq.
    EXPECT_EQ(GetHLQType(write(halvorD(907, records, 0, 0), "b")), 0);
    // Header and checksum are good here; the file is refused because its first record has type 12,
    // whose length the scan cannot know.
    EXPECT_EQ(GetHLQType(write(halvorD(907, {{12, Bytes(20, 0)}}), "c")), 0);
}

TEST_F(HLQTest, SitesCarryTheSessionHeightWhateverIsAskedFirst)
{
    HLQ h;
    for (int i = 0; i < 6; ++i)
        h.blocks.push_back(PackedBlock(Epoch(3, 1000 * (i + 1), i < 2 ? "A001" : i < 3 ? "????" : "B002"), 2));
    std::unique_ptr<NReceiver> r(GetHLQReceiver(write(hlqFile(h))));
    // Asked for before any epoch or header has been read, so the list has to be built on demand
    // and still carry the session's antenna height.
    NCPTList<NSiteObs>& sites = r->GetSiteObsList();
    ASSERT_EQ(sites.Count(), 2);
    NSiteObs* a = sites.FirstItem();
    EXPECT_STREQ(a->name.Chars(), "A001");
    EXPECT_FLOAT_EQ(a->antennaHeight, 1.625f);
    EXPECT_EQ(a->end, NGPSTime(907, 2));
    NSiteObs* b = sites.NextItem();
    EXPECT_STREQ(b->name.Chars(), "B002");
    EXPECT_EQ(b->start, NGPSTime(907, 4));
    EXPECT_EQ(r->GetHeader().occupations, 2);
}

TEST_F(HLQTest, TornFilesNeverCrashOrLoop)
{
    HLQ h;
    h.ephemerides = {hlqEphemeris(5, Ephemeris())};
    h.blocks = {PackedBlock(Epoch(3, 1000), 2), PackedBlock(Epoch(4, 2000), 2)};
    const Bytes files[] = {hlqFile(h), halvorD(907, {{9, PackedBlock(Epoch(4, 1000), 1)},
                                                     halvorDEphemeris(7, Ephemeris()),
                                                     {9, PackedBlock(Epoch(4, 2000), 1)}})};
    // Each file is cut at every eleventh length, from empty upwards. Beyond 100 bytes the byte 50
    // before the cut is changed as well, so truncation and damage occur together.
    for (const Bytes& whole : files)
        for (size_t cut = 0; cut <= whole.size(); cut += 11) {
            Bytes b(whole.begin(), whole.begin() + static_cast<long>(cut));
            if (cut > 100)
                b[cut - 50] ^= 0xA5;
            const NCString name = write(b, "cut");
            // Refusing the file with NXReceiver is a valid outcome. If it opens, it may give fewer
            // epochs than the two written, never more.
            try {
                NHLQReceiver r(name);
                EXPECT_LE(epochTimes(r, kReadLast, kReadPrevious).size(), 2u);
                r.GetSiteObsList();
            } catch (const NXReceiver&) {
            }
            try {
                NHLQOrbitLoader l(name);
                int n = 0;
                // The limit of 5 stops the loop if the loader keeps returning orbits; the check
                // after it then fails, since only one ephemeris was written.
                for (int m = kReadFirst; std::unique_ptr<NGPSOrbit>(l.GetGPSOrbit(m)) && n < 5; m = kReadNext)
                    ++n;
                EXPECT_LE(n, 1);
            } catch (const NXOrbitLoader&) {
            }
        }
}

TEST_F(HLQTest, RealEphemeridesReencodedGiveTheSamePositions)
{
    ORBELLE_REAL_DATA(ss2, "rcvraw/ss2_20080517.log");
    const auto nav = crossformat::RealEphemerides(dir_.path());
    // Without a minimum, an empty list would let the test pass with nothing compared.
    ASSERT_GT(nav.size(), 15u);
    HLQ h;
    // Ephemeris weeks are kept in 10 bits, and 1479 is stored as 1479 - 1024 = 455. The session
    // week tells the decoder which period is meant, so it has to match the data.
    h.week = 1479;
    std::vector<Record> records = {{9, PackedBlock(Epoch(2, 1000), 1)}};
    for (const auto& n : nav) {
        // The same record goes into both layouts, little-endian in HLQ and big-endian in HalvorD,
        // so both byte orders are checked against one reference.
        h.ephemerides.push_back(hlqEphemeris(n.prn, AshtechRecordFromRinex(n)));
        records.push_back(halvorDEphemeris(n.prn, AshtechRecordFromRinex(n)));
    }
    h.blocks = {PackedBlock(Epoch(2, 1000, "A001", 1479), 2)};
    for (const Bytes& file : {hlqFile(h), halvorD(1479, records)}) {
        std::unique_ptr<NOrbitLoader> l(GetHLQOrbitLoader(write(file)));
        size_t i = 0;
        for (int m = kReadFirst;; m = kReadNext, ++i) {
            std::unique_ptr<NGPSOrbit> o(l->GetGPSOrbit(m));
            if (!o)
                break;
            // Guards the index into nav when the loader returns too many orbits; the count after
            // the loop catches too few.
            ASSERT_LT(i, nav.size());
            NGPSOrbit theirs = crossformat::OrbitOf(nav[i]);
            crossformat::ExpectSamePositions(*o, theirs);
        }
        EXPECT_EQ(i, nav.size());
    }
}

}  // namespace
}  // namespace kestrova
