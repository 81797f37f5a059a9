#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/io/cmc/getcmcfile.h"
#include "classlib/io/cmc/tests/cmcfixture.h"
#include "testsupport/realdata.h"

namespace kestrova {
namespace {

using namespace cmcfixture;

class CMCTest : public ::testing::Test {
protected:
    NCString write(const std::vector<Bytes>& parts, const char* name = "cmc.log")
    {
        const auto p = dir_ / name;
        std::ofstream out(p, std::ios::binary);
        for (const Bytes& b : parts)
            out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        return NCString(p.c_str());
    }
    testsupport::TempDir dir_;
};

TEST_F(CMCTest, FramesAreFoundBehindAnyGarbage)
{
    // Past 5000 bytes of garbage too: damage loses only itself.
    for (size_t garbage : {0u, 5000u, 5001u, 70000u}) {
        NCMCFile f;
        f.Open(write({Bytes(garbage, 0x55), frame(7, {1, 2, 3})}));
        ASSERT_TRUE(f.ReadMessage(1)) << garbage;
        EXPECT_EQ(f.Id(), 7);
        EXPECT_EQ(f.SkippedBytes(), static_cast<int64_t>(garbage));
        unsigned char p[255];
        EXPECT_TRUE(f.ReadBody(p, sizeof p));
        EXPECT_FALSE(f.ReadMessage(2));
    }
}

TEST_F(CMCTest, FilesLargerThanTheReadCacheReadTheSameBothWays)
{
    // Frames of every length with garbage between them over several cache
    // windows: backward gives forward's frames in reverse, each payload
    // whole, and the positions move with what was read.
    std::vector<Bytes> parts;
    std::vector<int> ids;
    for (int k = 0; k < 1500; ++k) {
        const int id = 2 + k % 200;
        parts.push_back(Bytes(static_cast<size_t>(k % 97), 0x55));
        parts.push_back(frame(id, Bytes(static_cast<size_t>(1 + k % 255), static_cast<unsigned char>(k))));
        ids.push_back(id);
    }
    NCMCFile f;
    f.Open(write(parts));
    ASSERT_GT(f.GetSize(), 3 * 65536);  // the cache holds 64 kB
    std::vector<int> forward, backward;
    unsigned char p[255];
    for (bool more = f.ReadMessage(1); more; more = f.ReadMessage(2)) {
        const int64_t start = f.Tell() - 4;
        forward.push_back(f.Id());
        ASSERT_TRUE(f.ReadBody(p, sizeof p)) << forward.size();
        EXPECT_EQ(f.Tell(), start + 4 + f.Length() + 2);
        EXPECT_EQ(p[f.Length() - 1], static_cast<unsigned char>(forward.size() - 1));
    }
    EXPECT_EQ(f.Tell(), f.GetSize());
    for (bool more = f.ReadMessage(3); more; more = f.ReadMessage(4)) {
        backward.insert(backward.begin(), f.Id());
        ASSERT_TRUE(f.ReadBody(p, sizeof p)) << backward.size();
    }
    EXPECT_EQ(forward, ids);
    EXPECT_EQ(backward, ids);
}

TEST_F(CMCTest, FalseAndDamagedFramesLoseOnlyThemselves)
{
    // A header with length 0 is noise; a bad checksum reads false and the
    // scan goes on behind it; a payload larger than the buffer is refused.
    NCMCFile f;
    f.Open(write({{0x01, 9, 246, 0}, frame(8, {1, 2}, false), frame(7, Bytes(40, 1)), frame(6, {5})}));
    unsigned char p[255];
    ASSERT_TRUE(f.ReadMessage(1));
    EXPECT_EQ(f.Id(), 8);
    EXPECT_FALSE(f.ReadBody(p, sizeof p));
    EXPECT_THROW(f.ReadBody(p, sizeof p), NXCMCFile);
    ASSERT_TRUE(f.ReadMessage(2));
    EXPECT_EQ(f.Id(), 7);
    EXPECT_FALSE(f.ReadBody(p, 20));
    ASSERT_TRUE(f.ReadMessage(2));  // the unread payload is stepped over
    EXPECT_EQ(f.Id(), 6);
    // Backwards: from the end to the first frame, then nothing before it.
    ASSERT_TRUE(f.ReadMessage(3));
    EXPECT_EQ(f.Id(), 6);
    ASSERT_TRUE(f.ReadMessage(4));
    EXPECT_EQ(f.Id(), 7);
    ASSERT_TRUE(f.ReadMessage(4));
    EXPECT_EQ(f.Id(), 8);
    EXPECT_FALSE(f.ReadMessage(4));
    EXPECT_THROW(f.ReadMessage(9), NXCMCFile);
    NCMCFile tiny;
    tiny.Open(write({{0x01, 7}}, "tiny.log"));
    EXPECT_FALSE(tiny.ReadMessage(1));
    NCMCFile none;
    EXPECT_THROW(none.Open((dir_ / "absent").c_str()), NXCMCFile);
}

TEST_F(CMCTest, ChecksumsHoldForEveryPayloadLengthAndByte)
{
    // The checksum is summed in words: every length from 1 to 255 (each
    // remainder of eight, the largest sums) with the sum right and one off,
    // read forward (the payload), stepped over unread (whole or not) and
    // searched backward.
    for (int n = 1; n <= 255; ++n)
        for (int pattern = 0; pattern < 2; ++pattern) {
            Bytes payload(static_cast<size_t>(n), 0xFF);
            if (pattern == 1)
                for (int i = 0; i < n; ++i)
                    payload[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 37 + n);
            Bytes bytes;
            for (const Bytes& part : {frame(9, payload), frame(8, payload, false), frame(7, {1})})
                bytes.insert(bytes.end(), part.begin(), part.end());
            NCMCFile f;
            f.Open(NCMCSource(std::make_shared<const Bytes>(bytes), "sum.log"));
            unsigned char p[255];
            ASSERT_TRUE(f.ReadMessage(1));
            EXPECT_TRUE(f.ReadBody(p, sizeof p)) << n;
            EXPECT_TRUE(std::equal(payload.begin(), payload.end(), p)) << n;
            ASSERT_TRUE(f.ReadMessage(2));
            EXPECT_FALSE(f.ReadBody(p, sizeof p)) << n;
            // Unread: the whole frame is stepped over, the damaged one
            // searched from the byte behind its start.
            std::vector<int> ids;
            for (bool more = f.ReadMessage(1); more; more = f.ReadMessage(2))
                ids.push_back(f.Id());
            EXPECT_EQ(ids.front(), 9) << n;
            EXPECT_EQ(ids.back(), 7) << n;
            EXPECT_EQ(std::count(ids.begin(), ids.end(), 8), 1) << n;
            // Backward the damaged frame loses to the whole one before it.
            ASSERT_TRUE(f.ReadMessage(3));
            EXPECT_EQ(f.Id(), 7);
            ASSERT_TRUE(f.ReadMessage(4));
            EXPECT_EQ(f.Id(), 9) << n;
        }
}

TEST_F(CMCTest, CutFramesLeftUnreadHideNothing)
{
    // A recording cut inside a frame and another one appended to it: the
    // cut frame's length reaches over the frames behind it.
    NCMCFile f;
    f.Open(write({{0x01, 9, 246, 40, 1, 2}, frame(7, {5}), frame(6, {4})}));
    std::vector<int> forward, backward;
    for (bool more = f.ReadMessage(1); more; more = f.ReadMessage(2))
        forward.push_back(f.Id());
    for (bool more = f.ReadMessage(3); more; more = f.ReadMessage(4))
        backward.push_back(f.Id());
    EXPECT_EQ(forward, (std::vector<int>{9, 7, 6}));
    EXPECT_EQ(backward, (std::vector<int>{6, 7, 9}));
}

TEST_F(CMCTest, TypeTestsTakeOnlyWholeFrames)
{
    // A header-like run of bytes in another kind of file is no frame.
    const Bytes falseObservation = frame(23, Bytes(30, 7), false), falseEphemeris = frame(22, Bytes(73, 0), false);
    EXPECT_EQ(GetCMCReceiverType(write({Bytes(100, 0x55), falseObservation, ephemeris()}, "a.log")), 0);
    EXPECT_EQ(GetCMCOrbitType(write({Bytes(100, 0x55), falseEphemeris, observation(7200, {})}, "b.log")), 0);
    EXPECT_EQ(GetCMCReceiverType(write({falseObservation, observation(7200, {})}, "c.log")), 36);
    EXPECT_EQ(GetCMCOrbitType(write({falseEphemeris, ephemeris()}, "d.log")), 37);
}

TEST_F(CMCTest, BackwardSearchSkipsObservationsThatDoNotFit)
{
    // An id-23 header whose length reaches past the search start is no frame.
    NCMCFile f;
    f.Open(write({frame(7, {1}), {0x01, 23, 232, 200, 0, 0}}));
    ASSERT_TRUE(f.ReadMessage(3));
    EXPECT_EQ(f.Id(), 7);
}

TEST_F(CMCTest, EpochTimesRangesAndPhase)
{
    struct Case {
        double receive;
        int week;
        double seconds;
    } cases[] = {{100.0000004, 1480, 100}, {100.9999996, 1480, 101}, {604799.9999996, 1481, 0},
                 {100.25, 1480, 100.25}};
    for (const Case& c : cases) {
        NCString name = write({ephemeris(), observation(50, {}), observation(c.receive, {{4, 100, 0}})});
        NCMCReceiver r(name, 0);
        NReceiverEpoch e;
        ASSERT_TRUE(r.ReadEpoch(kReadFirst, e));
        ASSERT_TRUE(r.ReadEpoch(kReadNext, e));
        EXPECT_EQ(e.time.Week(), c.week) << c.receive;
        EXPECT_NEAR(e.time.Seconds(), c.seconds, 1e-9) << c.receive;
    }
    // f below zero wraps by one second; SBAS records, counts beyond the
    // payload or above 12 channels are refused.
    NCString name = write({ephemeris(), observation(50.25, {{4, 1000000000u, 3}, {0x24, 5, 3}}),
                           observation(80, {{4, 5, 3}}, 2), observation(90, std::vector<Sat>(13, {4, 5, 3})),
                           observation(110, {{4, 5, 3}})});
    NCMCReceiver r(name, 0);
    NReceiverEpoch e;
    ASSERT_TRUE(r.ReadEpoch(kReadFirst, e));
    ASSERT_EQ(e.Count(), 1);
    NSatMeas m;
    e.GetSatMeasAt(0, m);
    EXPECT_EQ(m.satellite, 5);
    EXPECT_NEAR(m.C1, 299792458.0 * (0.25 - 1e9 * NCMCReceiver::kTransitUnit + 1.0), 1e-6);
    EXPECT_EQ(m.flags, NSatMeas::kC1);  // status 3: no phase
    ASSERT_TRUE(r.ReadEpoch(kReadNext, e));
    EXPECT_DOUBLE_EQ(e.time.Seconds(), 110);
    EXPECT_FALSE(r.ReadEpoch(kReadNext, e));
}

TEST_F(CMCTest, PhaseRolloverWithinOneHundredSeconds)
{
    const uint32_t high = (1048575u << 12) | (512u << 2);  // 1048575.5 cycles, status 0
    const uint32_t low = (3u << 12);                       // 3 cycles, status 0
    struct Case {
        double gap;
        uint32_t statusBits;
        bool corrected;
    } cases[] = {{1, 0, true}, {100, 0, true}, {101, 0, false}, {1, 2, false}};
    for (const Case& c : cases) {
        NCString name = write({ephemeris(), observation(1000, {{4, 5, high | c.statusBits}}),
                               observation(1000 + c.gap, {{4, 5, low | c.statusBits}})});
        NCMCReceiver r(name, 0);
        NReceiverEpoch a, b;
        ASSERT_TRUE(r.ReadEpoch(kReadFirst, a));
        ASSERT_TRUE(r.ReadEpoch(kReadNext, b));
        NSatMeas ma, mb;
        a.GetSatMeasAt(0, ma);
        b.GetSatMeasAt(0, mb);
        // Each message adds its clock step of 1 us at L1 (1575.42 cycles).
        const double step = (mb.L1 - 4.57 * c.gap - 1575.42) - ma.L1;
        EXPECT_NEAR(step, c.corrected ? 3.5 : -1048572.5, 1e-6) << c.gap << " " << c.statusBits;
    }
}

// The message's clock terms move every later phase: its clock step of 1 us
// and its time slew at the intermediate frequency and L1, summed from the
// file's first message whatever order the epochs are read in.
TEST_F(CMCTest, PhasesTakeTheMessagesClockTerms)
{
    const uint32_t word = 1000u << 12;  // 1000 cycles, status 0
    NCString name = write({ephemeris(), observation(1000, {{4, 5, word}}, -1, 0),
                           observation(1001, {{4, 5, word}}, -1, 2), observation(1002, {{4, 5, word}}, -1, -3)});
    const double slew = (NCMCReceiver::kIntermediateFrequency + NCMCReceiver::kL1Frequency) * 1.75e-7;
    const double expected[] = {1000 + 1575.42, 1000 + 4.57 + 2 * 1575.42 - 2 * slew,
                               1000 + 2 * 4.57 + 3 * 1575.42 + slew};
    NCMCReceiver r(name, 0);
    NReceiverEpoch e;
    NSatMeas m;
    int i = 0;
    for (int mode = kReadFirst; r.ReadEpoch(mode, e); mode = kReadNext, ++i) {
        ASSERT_TRUE(e.GetSatMeasAt(0, m));
        EXPECT_NEAR(m.L1, expected[i], 1e-6) << i;
    }
    EXPECT_EQ(i, 3);
    for (int mode = kReadLast; r.ReadEpoch(mode, e); mode = kReadPrevious) {
        ASSERT_TRUE(e.GetSatMeasAt(0, m));
        EXPECT_NEAR(m.L1, expected[--i], 1e-6) << i;
    }
    EXPECT_EQ(i, 0);
}

TEST_F(CMCTest, OrbitsModelsAndTypes)
{
    Bytes iono(20, 0);
    iono[0] = 5;
    iono[4] = 0xFE;
    put(iono, 9, static_cast<uint64_t>(-1073741824LL), 4);
    iono[17] = 14;
    iono[18] = 147;  // 147 x 4096 s
    iono[19] = 200;
    // The second ephemeris's toe field lies past the week's end.
    NCString name = write({ephemeris(1), ephemeris(0, 456, 0xFFFF * 16), observation(7200, {{4, 5, 3}}),
                           ephemeris(), frame(75, iono)},
                          "s.dlk");
    EXPECT_EQ(GetCMCReceiverType(name), 59);
    EXPECT_EQ(GetCMCOrbitType(name), 60);
    std::unique_ptr<NOrbitLoader> loader(GetCMCOrbitLoader(name));
    ASSERT_TRUE(loader);
    NGPSIonoModel model;
    ASSERT_TRUE(loader->GetIonoModel(&model));  // found ahead, position kept
    EXPECT_DOUBLE_EQ(model.alpha[0], 5 * std::ldexp(1.0, -30));
    EXPECT_DOUBLE_EQ(model.beta[0], -2 * std::ldexp(1.0, 11));
    NGPSUTCModel utc;
    ASSERT_TRUE(loader->GetGPSUTCModel(&utc));
    EXPECT_DOUBLE_EQ(utc.A0, -1.0);
    EXPECT_EQ(utc.leapSeconds, 14);
    EXPECT_DOUBLE_EQ(utc.referenceTime.Seconds(), 147 * 4096.0);
    EXPECT_EQ(utc.referenceTime.Week(), 1480);  // 200 is 1480 mod 256
    // The unhealthy one is kept with its health; the out-of-week one is
    // stepped over.
    for (int health : {1, 0}) {
        std::unique_ptr<NGPSOrbit> o(loader->GetGPSOrbit(health ? kReadFirst : kReadNext));
        ASSERT_TRUE(o);
        EXPECT_EQ(o->Ephemeris().health, health);
        EXPECT_EQ(o->satellite, 5);
        EXPECT_EQ(o->referenceTime.Week(), 1480);
        EXPECT_DOUBLE_EQ(o->referenceTime.Seconds(), 7200);
        EXPECT_NEAR(std::sqrt(o->Ephemeris().A), 5153.7, 1e-5);
    }
    EXPECT_EQ(loader->GetGPSOrbit(kReadNext), nullptr);
    // Without an ephemeris there is no receiver and no orbit source.
    NCString obsOnly = write({observation(7200, {{4, 5, 3}})}, "o.log");
    EXPECT_EQ(GetCMCReceiverType(obsOnly), 36);
    EXPECT_THROW(NCMCReceiver(obsOnly, 0), NXReceiver);
    EXPECT_EQ(GetCMCOrbitLoader(obsOnly), nullptr);
}

TEST_F(CMCTest, DamagedFilesNeverCrashOrLoop)
{
    std::vector<Bytes> parts = {ephemeris(), observation(7200, {{4, 5, 0}, {5, 6, 0}}),
                                observation(7201, {{4, 5, 0}, {5, 6, 0}}), frame(75, Bytes(20, 1))};
    Bytes whole;
    for (const Bytes& b : parts)
        whole.insert(whole.end(), b.begin(), b.end());
    auto attempt = [&](const Bytes& b) {
        NCString name = write({b}, "d.log");
        try {
            NCMCReceiver r(name, 0);
            NReceiverEpoch e;
            int n = 0;
            for (int mode = kReadFirst; r.ReadEpoch(mode, e) && n < 10; mode = kReadNext)
                ++n;
            EXPECT_LE(n, 2);
            for (int mode = kReadLast; r.ReadEpoch(mode, e) && n < 20; mode = kReadPrevious)
                ++n;
        } catch (const NCException&) {
        }
    };
    for (size_t cut = 0; cut < whole.size(); cut += 3)
        attempt(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
    for (size_t at = 0; at < whole.size(); ++at) {
        Bytes flipped = whole;
        flipped[at] ^= 0xFF;
        attempt(flipped);
    }
}

}  // namespace
}  // namespace kestrova
