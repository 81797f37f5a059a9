// U-files written from the record and block tables, and the cross-format
// ephemeris check against RTKLIB's decoding of real receiver files.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/io/ashtech/getufile.h"
#include "classlib/io/ashtech/tests/packedfixture.h"
#include "classlib/io/ashtech/tests/ashtcrossformat.h"
#include "testsupport/realdata.h"

namespace kestrova {
namespace {

using namespace ashtechtest;

// GoogleTest builds a new fixture for each test, so the tests do not share a directory.
class UFileTest : public ::testing::Test {
protected:
    // A second call with the same name replaces the file, so a reader built on the earlier one
    // should be finished by then.
    NCString write(const std::vector<Bytes>& records, const char* name = "u0001a97.149")
    {
        WriteFile(dir_ / name, UFile(records));
        return NCString((dir_ / name).c_str());
    }
    testsupport::TempDir dir_;
};

TEST_F(UFileTest, StreamOffsetsStepOverBlockHeaders)
{
    // Each 512-byte block gives 508 stream bytes behind a 4-byte header. Stream offset 508 is the
    // first byte of the second block: 512 + 4 = 516.
    EXPECT_EQ(NUFOFile::StreamToFile(0), 4);
    EXPECT_EQ(NUFOFile::StreamToFile(508), 516);
    EXPECT_EQ(NUFOFile::FileToStream(516), 508);
    EXPECT_EQ(NUFOFile::BlockOffset(512, 0), 516);  // counts from the data after the header
    // 504 + 10 = 514 would fall into the header at 512 to 515, so its four bytes are added: 518.
    EXPECT_EQ(NUFOFile::BlockOffset(504, 10), 518);
    // Offset 513 is inside a block header and has no place in the stream.
    EXPECT_THROW(NUFOFile::FileToStream(513), NXUFOFile);

    // A record at stream offset 500, 20 bytes long, spans two blocks.
    Bytes body(20);
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<unsigned char>(i + 1);
    // The records before the body add up to 108 + 3 * 88 + 28 + 100 = 500 bytes. The body's first
    // 8 bytes close the first block and its other 12 open the second.
    const NCString name = write({OtherRecord("YREC", 104), OtherRecord("AREC", 84), OtherRecord("AREC", 84),
                                 OtherRecord("AREC", 84), OtherRecord("MREC", 24), OtherRecord("YREC", 96),
                                 body, OtherRecord("MREC", 24)});
    NUFOFile f(name, false);
    unsigned char got[20];
    ASSERT_TRUE(f.ReadStream(500, got, 20));
    EXPECT_EQ(Bytes(got, got + 20), body);
    // Only two of the four bytes exist, so the read has to fail as a whole.
    EXPECT_FALSE(f.ReadStream(f.StreamLength() - 2, got, 4));
}

TEST_F(UFileTest, RecordsAreSteppedOverAndEpochsGrouped)
{
    Bytes wrdt = {'W', 'R', 'D', 'T', 3, 0};
    wrdt.resize(wrdt.size() + 8, 0x42);
    Bytes drc = {'D', 'R', 'C', ' ', 0, 0, 0, 0};
    // Records of several kinds and lengths stand before, between and behind the epochs; zero
    // skipped bytes below shows that the walk found the start of each one.
    const NCString name = write({OtherRecord("BHDR", 92), {'W', 'H', 0x00, 0x16}, Bytes(36, 1), wrdt,
                                 ObservationRecord(Epoch(5, 1000)), ObservationRecord(Epoch(5, 2000)),
                                 ObservationRecord(Epoch(6, 3000)), drc, EphemerisRecord(3, Ephemeris()),
                                 ObservationRecord(Epoch(6, 4000))});
    EXPECT_EQ(GetUFOType(name), 46);
    NUFOFile f(name);
    // The runs are 1000 and 2000 with five satellites, 3000 with six, and 4000 with six. The last
    // two have equal counts but are parted by the ephemeris record.
    ASSERT_EQ(f.Groups().size(), 3u);  // an ephemeris ends a run
    EXPECT_EQ(f.Groups()[0].count, 2);
    EXPECT_EQ(f.Groups()[0].tag, 5);
    EXPECT_EQ(f.Groups()[1].count, 1);
    EXPECT_EQ(f.Groups()[1].tag, 6);
    EXPECT_EQ(f.SkippedBytes(), 0);

    std::vector<uint32_t> forward, backward;
    AshtechPackedBlock b;
    // Modes 1 and 2 go to the first and the next epoch, 3 and 4 to the last and the previous one.
    // A further step at either end must fail again and not wrap around.
    for (bool more = f.MoveToEpoch(1); more; more = f.MoveToEpoch(2))
        if (f.ReadCurrentEpoch(b))
            forward.push_back(b.msOfWeek);
    EXPECT_FALSE(f.MoveToEpoch(2));
    for (bool more = f.MoveToEpoch(3); more; more = f.MoveToEpoch(4))
        if (f.ReadCurrentEpoch(b))
            backward.push_back(b.msOfWeek);
    EXPECT_FALSE(f.MoveToEpoch(4));
    EXPECT_EQ(forward, (std::vector<uint32_t>{1000, 2000, 3000, 4000}));
    EXPECT_EQ(backward, (std::vector<uint32_t>{4000, 3000, 2000, 1000}));
    // The file holds one ephemeris, so the search for the next one finds nothing.
    ASSERT_TRUE(f.FindEphemeris(1));
    AshtechEphemerisRecord e;
    int prn = 0;
    f.ReadEphemeris(e, prn);
    EXPECT_EQ(prn, 3);
    EXPECT_EQ(e.toe, 324000);
    EXPECT_FALSE(f.FindEphemeris(2));
}

TEST_F(UFileTest, DamagedRecordsLoseOnlyThemselves)
{
    // A count of 10 (no multiple of 3), a count of 0 and an unknown tag:
    // the walk goes on at the next record.
    const NCString name = write({ObservationRecord(Epoch(2, 1000)), ObservationRecord(Epoch(2, 2000), 10),
                                 ObservationRecord(Epoch(2, 3000)), ObservationRecord(Epoch(2, 4000), 0),
                                 OtherRecord("ABCD", 7), ObservationRecord(Epoch(2, 5000))});
    // Read through the receiver, to show that the damage costs the caller the epochs at 2 s and 4
    // s and nothing else.
    std::unique_ptr<NReceiver> r(GetUFOReceiver(name));
    std::vector<double> times;
    NReceiverEpoch e;
    for (int m = kReadFirst; r->ReadEpoch(m, e); m = kReadNext)
        times.push_back(e.time.Seconds());
    EXPECT_EQ(times, (std::vector<double>{1, 3, 5}));

    // An unknown tag is stepped over inside a file but not at its start: there the type is 0 and
    // opening the file throws.
    EXPECT_EQ(GetUFOType(write({OtherRecord("ABCD", 10), ObservationRecord(Epoch(2, 1000))}, "x")), 0);
    try {
        NUFOFile f(NCString((dir_ / "x").c_str()));
        ADD_FAILURE();
    } catch (const NXUFOFile& x) {
        EXPECT_EQ(x.Code(), NXUFOFile::kUnknownRecord);
    }
}

TEST_F(UFileTest, MeasurementsFollowTheStatusBits)
{
    // Satellite 1 stays unchanged for comparison, and each of the others has one status bit set.
    // Array index i is PRN i + 1, so sat[3], which is dropped, is satellite 4.
    AshtechPackedBlock b = Epoch(5, 345600500);
    b.sat[1].p2Status = 0x08;
    b.sat[2].p1Status = 0x10;
    b.sat[3].caStatus = 0x10;
    b.sat[4].caStatus = 0x40;
    b.sat[4].l1Sign = 1;
    b.sat[4].l1Cycles = 1000;
    b.sat[4].l1Fraction = 200;
    std::unique_ptr<NReceiver> r(GetUFOReceiver(write({ObservationRecord(b)})));
    NReceiverEpoch e;
    ASSERT_TRUE(r->ReadEpoch(kReadFirst, e));
    // 345600500 ms is 345600.5 s; the half second has to survive.
    EXPECT_EQ(e.time, NGPSTime(907, 345600.5));
    EXPECT_EQ(r->referenceTime, e.time);
    EXPECT_EQ(r->typeCode, 46);
    ASSERT_EQ(e.Count(), 4);  // the C/A-unusable satellite is left out
    constexpr double c = 299792458.0;
    // C1 is c times the transit time plus the P1 offset in units of 1e-12 s; satellite 3, with its
    // P1 status bit set, goes without the offset. L1 is whole cycles plus fraction / 2000, so 200
    // adds 0.1, and the sign bit turns 1000.1 into -1000.1. Against 0xDF, satellite 2 lacks 0x8A,
    // satellite 3 has 0x100 more and satellite 5 lacks 0x40.
    const struct {
        int sat, flags;
        double C1, L1;
    } cases[] = {
        {1, 0xDF, c * (0.07 + 150e-12), 1000000.1},
        {2, 0x55, c * (0.071 + 151e-12), 1000001.1},
        {3, 0x1DF, c * 0.072, 1000002.1},
        {5, 0x9F, c * (0.074 + 154e-12), -1000.1},
    };
    for (int i = 0; i < 4; ++i) {
        NSatMeas m;
        e.GetSatMeasAt(i, m);
        EXPECT_EQ(m.satellite, cases[i].sat);
        EXPECT_EQ(m.flags, cases[i].flags) << m.satellite;
        EXPECT_NEAR(m.C1, cases[i].C1, 1e-6) << m.satellite;
        EXPECT_NEAR(m.L1, cases[i].L1, 1e-9) << m.satellite;
        // Doppler is stored in thousandths: -1234567 gives -1234.567.
        EXPECT_NEAR(m.D1, -1234.567 + 0.001 * (m.satellite - 1), 1e-3);
        if (m.flags & NSatMeas::kL2) {
            // The P2 offset is negative in the fixture, -250 for the first satellite, and is added
            // to the same transit time. The L2 fraction of 1999 gives 0.9995 cycles.
            EXPECT_NEAR(m.L2Code, c * (0.07 + 0.001 * (m.satellite - 1) - (250 + m.satellite - 1) * 1e-12), 1e-6);
            EXPECT_NEAR(m.L2, 700000 + m.satellite - 1 + 0.9995, 1e-9);
        }
    }
}

TEST_F(UFileTest, SitesComeFromTheEpochNames)
{
    // Epochs are one second apart and start at 100 s, with the time running on across names. Runs
    // of 10, 5 and 10 cover 100 to 109, 110 to 114 and 115 to 124.
    auto epochs = [](std::vector<std::pair<const char*, int>> runs) {
        std::vector<Bytes> records;
        uint32_t ms = 100000;
        for (const auto& [site, n] : runs)
            for (int i = 0; i < n; ++i, ms += 1000)
                records.push_back(ObservationRecord(Epoch(4, ms, site)));
        return records;
    };
    const struct {
        std::vector<std::pair<const char*, int>> runs;
        std::vector<std::string> names;
        std::vector<std::pair<double, double>> spans;
    } cases[] = {
        {{{"A001", 10}, {"????", 5}, {"B002", 10}}, {"A001", "B002"}, {{100, 109}, {115, 124}}},
        {{{"A001", 3}, {"B002", 3}}, {"B002"}, {{100, 105}}},
        {{{"????", 4}}, {}, {}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<NReceiver> r(GetUFOReceiver(write(epochs(c.runs))));
        NCPTList<NSiteObs>& sites = r->GetSiteObsList();
        ASSERT_EQ(sites.Count(), static_cast<int>(c.names.size()));
        EXPECT_EQ(r->GetHeader().occupations, sites.Count());
        for (size_t i = 0; i < c.names.size(); ++i) {
            // The list keeps its own position, so FirstItem has to come before NextItem.
            NSiteObs* s = i == 0 ? sites.FirstItem() : sites.NextItem();
            EXPECT_STREQ(s->name.Chars(), c.names[i].c_str());
            EXPECT_EQ(s->start.Seconds(), c.spans[i].first);
            EXPECT_EQ(s->end.Seconds(), c.spans[i].second);
            // Coordinates are stored in hundredths: 123456789 is 1234567.89.
            EXPECT_NEAR(s->position.GetPosition(CART)[0], 1234567.89, 1e-6);
        }
        // The header's first epoch does not depend on a site being found.
        EXPECT_EQ(r->GetHeader().firstEpoch.Seconds(), 100);
    }
}

TEST_F(UFileTest, TornFilesNeverCrashOrLoop)
{
    const Bytes whole = UFile({ObservationRecord(Epoch(3, 1000)), EphemerisRecord(3, Ephemeris()),
                               ObservationRecord(Epoch(4, 2000)), ObservationRecord(Epoch(4, 3000))});
    // Cuts the file at every fifth length, the empty file included, and also flips bits in the
    // middle byte once the cut is past 8. The damage so falls into tags, counts, block headers and
    // data in turn.
    for (size_t cut = 0; cut <= whole.size(); cut += 5) {
        Bytes b(whole.begin(), whole.begin() + static_cast<long>(cut));
        if (cut > 8)
            b[cut / 2] ^= 0x5A;
        WriteFile(dir_ / "cut", b);
        const NCString name((dir_ / "cut").c_str());
        try {
            std::unique_ptr<NReceiver> r(GetUFOReceiver(name));
            NReceiverEpoch e;
            int n = 0;
            // Reading backwards makes the reader depend on what it worked out about the damaged
            // end.
            for (int m = kReadLast; r->ReadEpoch(m, e); m = kReadPrevious)
                ++n;
            // The file holds three observation records, so more epochs would mean that one was
            // returned twice. Of exceptions, just the library's own receiver and loader types are
            // accepted.
            EXPECT_LE(n, 3);
            r->GetSiteObsList();
        } catch (const NXReceiver&) {
        }
        try {
            std::unique_ptr<NOrbitLoader> l(GetUFOOrbitLoader(name));
            EXPECT_LE(std::unique_ptr<NOrbit>(l->GetOrbit(kReadFirst)) ? 1 : 0, 1);
        } catch (const NXOrbitLoader&) {
        }
    }
}

TEST_F(UFileTest, RealEphemeridesReencodedGiveTheSamePositions)
{
    ORBELLE_REAL_DATA(ss2, "rcvraw/ss2_20080517.log");
    const auto nav = crossformat::RealEphemerides(dir_.path());
    ASSERT_GT(nav.size(), 15u);
    // The observation record puts a week into the file, one that fits the date of the log.
    std::vector<Bytes> records = {ObservationRecord(Epoch(2, 1000, "A001", 1479))};
    for (const auto& n : nav)
        records.push_back(EphemerisRecord(n.prn, AshtechRecordFromRinex(n)));
    std::unique_ptr<NOrbitLoader> l(GetUFOOrbitLoader(write(records)));
    size_t i = 0;
    // The loader must return the ephemerides in file order, none lost and none added. The
    // ASSERT_LT stops an extra one before it indexes past nav.
    for (int m = kReadFirst;; m = kReadNext, ++i) {
        std::unique_ptr<NGPSOrbit> o(l->GetGPSOrbit(m));
        if (!o)
            break;
        ASSERT_LT(i, nav.size());
        NGPSOrbit theirs = crossformat::OrbitOf(nav[i]);
        crossformat::ExpectSamePositions(*o, theirs);
    }
    EXPECT_EQ(i, nav.size());
}

}  // namespace
}  // namespace kestrova
