/*
 * Builds Doltrak files byte by byte and runs the message reader, the receiver, the orbit loader,
 * the type tests and the factories on them. The frame helper wraps a body in its envelope,
 * observation and ephemeris lay out the two main bodies, and the fixture's write joins the parts
 * into one file whose name goes to the code under test. The tests then check the message search,
 * the decoded values, the search limits and the behaviour on damaged input. Within a test every
 * write goes to the same path, so a later call replaces the earlier file.
 */
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/io/doltrak/getdtkfile.h"
#include "classlib/io/testing/refusedalloc.h"
#include "testsupport/realdata.h"

namespace kestrova {
namespace {

using Bytes = std::vector<unsigned char>;

// Stores the low n bytes of v, least significant first, over bytes that must already exist: b is
// not grown. For example, 1481 (0x05C9) in two bytes becomes C9 05.
void put(Bytes& b, size_t at, uint64_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

// The envelope adds 12 bytes to the body: four sync characters, id and length in two bytes each, a
// 16-bit sum and CR LF. The sum covers the body alone, so a test can alter the header without
// spoiling it. With goodSum false the stored sum is one too high.
Bytes frame(int id, const Bytes& body, bool goodSum = true)
{
    Bytes f = {'$', 'B', 'I', 'N', 0, 0, 0, 0};
    put(f, 4, static_cast<uint64_t>(id), 2);
    put(f, 6, body.size(), 2);
    f.insert(f.end(), body.begin(), body.end());
    unsigned sum = 0;
    for (unsigned char b : body)
        sum += b;
    if (!goodSum)
        ++sum;
    f.push_back(static_cast<unsigned char>(sum));
    f.push_back(static_cast<unsigned char>(sum >> 8));
    f.push_back('\r');
    f.push_back('\n');
    return f;
}

struct Entry {
    int prn;
    int lock;
    int32_t status;
};

// The body has room for 12 entries of 24 bytes after a 12-byte head (12 + 12 * 24 = 300); a longer
// list would write past its end. Unused entries stay zero, which the reader has to take as PRN 0.
// Range and phase are the same for every entry, so only PRN, lock and status vary.
Bytes observation(double tow, const std::vector<Entry>& entries)
{
    Bytes b(300, 0);
    put(b, 2, 1481, 2);
    uint64_t bits;
    std::memcpy(&bits, &tow, 8);
    put(b, 4, bits, 8);
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t at = 12 + 24 * i;
        b[at] = static_cast<unsigned char>(entries[i].prn);
        b[at + 3] = static_cast<unsigned char>(entries[i].lock);
        put(b, at + 4, static_cast<uint32_t>(entries[i].status), 4);
        const double range = 2.0e7, phase = 1.0e6;
        std::memcpy(&bits, &range, 8);
        put(b, at + 8, bits, 8);
        std::memcpy(&bits, &phase, 8);
        put(b, at + 16, bits, 8);
    }
    return frame(96, b);
}

// Subframe words as receivers store them: 24 data bits at bits 29..6.
Bytes ephemeris(int prn, unsigned week, unsigned health, unsigned dn)
{
    Bytes b(128, 0);
    put(b, 0, static_cast<uint64_t>(prn), 2);
    // Subframe s and word w count from 1 and each word takes 4 bytes, so three subframes of ten
    // words fill bytes 8 to 127 of the body.
    auto word = [&](int s, int w, unsigned bits24) { put(b, 8 + 40 * (s - 1) + 4 * (w - 1), bits24 << 6, 4); };
    // The week is in the top 10 of the 24 bits and the six health bits end two bits above the
    // bottom, hence the shifts by 14 and 2.
    word(1, 3, week << 14 | health << 2);
    word(2, 4, dn << 8);
    // The root of the orbit's size is stored in units of 2^-19. 5153.7 * 524288 is about 2.70e9,
    // which fits 32 unsigned bits but not 31, so the field must be read as unsigned. Its top 8
    // bits go to the end of word 8 and the other 24 fill word 9.
    const uint32_t sqrtA = static_cast<uint32_t>(std::llround(5153.7 * 524288.0));
    word(2, 8, sqrtA >> 24);
    word(2, 9, sqrtA & 0xFFFFFF);
    // The time of ephemeris counts in units of 16 s: 7200 s is stored as 450.
    word(2, 10, (7200 / 16) << 8);
    return frame(95, b);
}

class DoltrakTest : public ::testing::Test {
protected:
    // The stream is closed when write returns, so the bytes are on disk before a reader opens the
    // name.
    NCString write(const std::vector<Bytes>& parts)
    {
        const auto p = dir_ / "d.bin";
        std::ofstream out(p, std::ios::binary);
        for (const Bytes& b : parts)
            out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        return NCString(p.c_str());
    }
    testsupport::TempDir dir_;
};

TEST_F(DoltrakTest, FramesBehindGarbageInBothDirections)
{
    Bytes badId = frame(96, {1});
    // Only the low id byte changes. Length, sum and line end still hold, so the id alone can make
    // the reader pass over this frame.
    badId[4] = 50;
    NDoltrakFile f;
    // The run of 70000 sync characters offers a possible frame start at every byte and is longer
    // than a 16-bit length can span. The search must get through it from both sides to reach the
    // frame with id 2.
    f.Open(write({{1, 2, 3}, observation(1, {}), badId, frame(97, {9}), frame(1, {7}, false),
                  Bytes(70000, '$'), frame(2, {1, 2})}));
    ASSERT_TRUE(f.FindMessage(1));
    EXPECT_EQ(f.Id(), 96);
    unsigned char body[400];
    EXPECT_TRUE(f.ReadBody(body, sizeof body));
    // A body can be read once for each message found; a second read without a new search throws.
    EXPECT_THROW(f.ReadBody(body, sizeof body), NXDoltrakFile);
    ASSERT_TRUE(f.FindMessage(2));
    EXPECT_EQ(f.Id(), 97);  // id 50 is garbage
    ASSERT_TRUE(f.FindMessage(2));
    EXPECT_EQ(f.Id(), 1);
    EXPECT_FALSE(f.ReadBody(body, sizeof body));  // bad checksum: the frame only
    ASSERT_TRUE(f.FindMessage(2));
    EXPECT_EQ(f.Id(), 2);
    // A failed search at the end does not spoil the reader: the next call starts from the last
    // message and walks back over the same four frames, 2, 1, 97 and 96.
    EXPECT_FALSE(f.FindMessage(2));
    ASSERT_TRUE(f.FindMessage(3));
    EXPECT_EQ(f.Id(), 2);
    ASSERT_TRUE(f.FindMessage(4));
    EXPECT_EQ(f.Id(), 1);
    ASSERT_TRUE(f.FindMessage(4));
    ASSERT_TRUE(f.FindMessage(4));
    EXPECT_EQ(f.Id(), 96);
    EXPECT_FALSE(f.FindMessage(4));
    EXPECT_THROW(f.FindMessage(5), NXDoltrakFile);
    // A frame cut by the end of the file is none.
    Bytes cut = observation(1, {});
    // Three bytes less leaves only the low byte of the sum, so the header and the whole body are
    // there but the frame has no end.
    cut.resize(cut.size() - 3);
    NDoltrakFile g;
    g.Open(write({cut}));
    EXPECT_FALSE(g.FindMessage(1));
    EXPECT_FALSE(g.FindMessage(3));
}

TEST_F(DoltrakTest, ObservationsLockFlagsAndDoppler)
{
    // PRNs 5, 0 and 40 give one record; the range-rate word is signed.
    NDoltrakReceiver r(write({observation(100, {{5, 7, 256 << 4 | 1}, {0, 0, 1}, {40, 0, 1}}),
                              observation(101, {{5, 8, -(256 << 4) | 1}}),
                              observation(102, {{5, 8, 0}}), observation(103, {{5, 8, 1}})}));
    NReceiverEpoch e;
    ASSERT_TRUE(r.ReadEpoch(kReadFirst, e));
    // PRN 0 marks an empty entry and 40 is outside the GPS range, so only PRN 5 is left.
    ASSERT_EQ(e.Count(), 1);
    NSatMeas m;
    e.GetSatMeasAt(0, m);
    EXPECT_EQ(m.satellite, 5);
    EXPECT_EQ(e.time.Week(), 1481);
    EXPECT_DOUBLE_EQ(m.C1, 2.0e7);
    EXPECT_DOUBLE_EQ(m.L1, 1.0e6 * NDoltrakReceiver::kCyclesPerMetre);
    // 0.3284 cycles per second is 0.0625 m/s divided by the L1 wavelength of about 0.1903 m. The
    // sign is opposite to the range rate of +256 in the word, since the Doppler falls while the
    // range grows.
    EXPECT_NEAR(m.D1, -0.3284, 1e-4);
    EXPECT_TRUE(m.flags & NSatMeas::kL1Continuous);
    // Epoch by epoch: the counter goes from 7 to 8, so the phase is there but not continuous;
    // status 0 leaves the code range alone; then status 1 with the counter still at 8 gives a
    // continuous phase again.
    const int32_t expected[] = {NSatMeas::kC1 | NSatMeas::kL1 | NSatMeas::kD1,
                                NSatMeas::kC1,
                                NSatMeas::kC1 | NSatMeas::kL1 | NSatMeas::kD1 | NSatMeas::kL1Continuous};
    for (int32_t flags : expected) {
        ASSERT_TRUE(r.ReadEpoch(kReadNext, e));
        e.GetSatMeasAt(0, m);
        EXPECT_EQ(m.flags, flags);
    }
    EXPECT_NEAR(m.D1, 0.0, 1e-9);
    NReceiverHeader& h = r.GetHeader();
    EXPECT_DOUBLE_EQ(h.lastEpoch - h.firstEpoch, 3.0);
}

// The first epoch's flag is the same whatever was read before: the lock
// counters of a pass that ended at the last epoch are not compared with it.
TEST_F(DoltrakTest, LockStartsAgainWithEveryPass)
{
    NDoltrakReceiver r(write({observation(100, {{5, 7, 1}}), observation(101, {{5, 9, 1}})}));
    // This leaves the last epoch's counter, 9, as the latest one read. Compared with the 7 of the
    // first epoch it would show a slip that is not there.
    r.GetHeader();  // reads the first and the last epoch
    NReceiverEpoch e;
    NSatMeas m;
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(r.ReadEpoch(kReadFirst, e));
        ASSERT_TRUE(e.GetSatMeasAt(0, m));
        EXPECT_TRUE(m.flags & NSatMeas::kL1Continuous) << pass;
        ASSERT_TRUE(r.ReadEpoch(kReadNext, e));
        ASSERT_TRUE(e.GetSatMeasAt(0, m));
        EXPECT_FALSE(m.flags & NSatMeas::kL1Continuous) << pass;  // the counter moved: a slip
    }
    ASSERT_TRUE(r.ReadEpoch(kReadLast, e));
    ASSERT_TRUE(e.GetSatMeasAt(0, m));
    EXPECT_TRUE(m.flags & NSatMeas::kL1Continuous);
}

TEST_F(DoltrakTest, EphemeridesAndTypes)
{
    Bytes iono(96, 0);
    const double a0 = 5;
    uint64_t bits;
    std::memcpy(&bits, &a0, 8);
    put(iono, 0, bits, 8);
    // The leap seconds are an integer near the end of the same message that carries the ionosphere
    // terms, so one frame feeds both models.
    put(iono, 90, 14, 2);
    // The ionosphere message lies between the two ephemerides on purpose: it is passed only when
    // the second orbit is read.
    NCString name = write({ephemeris(5, 500, 1, 0), frame(94, iono), ephemeris(6, 500, 0, 0xFFFF)});
    EXPECT_EQ(GetDoltrakReceiverType(name), 0);
    EXPECT_EQ(GetDoltrakOrbitType(name), 57);
    std::unique_ptr<NDoltrakOrbitLoader> loader(GetDoltrakOrbitLoader(name));
    ASSERT_TRUE(loader);
    NGPSIonoModel model;
    EXPECT_FALSE(loader->GetIonoModel(&model));  // none met yet
    // The unhealthy PRN 5 is kept with its health.
    std::unique_ptr<NGPSOrbit> o(loader->GetGPSOrbit(kReadFirst));
    ASSERT_TRUE(o);
    EXPECT_EQ(o->satellite, 5);
    EXPECT_EQ(o->Ephemeris().health, 1);
    o.reset(loader->GetGPSOrbit(kReadNext));
    ASSERT_TRUE(o);
    EXPECT_EQ(o->satellite, 6);
    EXPECT_EQ(o->Ephemeris().health, 0);
    // The 10-bit week 500 is resolved to 500 + 1024.
    EXPECT_EQ(o->referenceTime.Week(), 1524);
    EXPECT_DOUBLE_EQ(o->referenceTime.Seconds(), 7200);
    // The field 0xFFFF is -1 as a signed 16-bit number, so the mean motion lies one unit, pi *
    // 2^-43, below the value that follows from the orbit's size. Read as unsigned it would lie
    // 65535 units above.
    EXPECT_NEAR(o->Ephemeris().n - std::sqrt(NGPSOrbit::kGM / std::pow(o->Ephemeris().A, 3)),
                -std::numbers::pi * std::ldexp(1.0, -43), 1e-20);
    ASSERT_TRUE(loader->GetIonoModel(&model));
    // The message holds 5 and the model 5 * 2^-30: the loader applies the broadcast scale.
    EXPECT_DOUBLE_EQ(model.alpha[0], 5 * std::ldexp(1.0, -30));
    NGPSUTCModel utc;
    ASSERT_TRUE(loader->GetGPSUTCModel(&utc));
    EXPECT_EQ(utc.leapSeconds, 14);
    EXPECT_EQ(loader->GetGPSOrbit(kReadNext), nullptr);
    // A file without observations is refused by the receiver's constructor, while the type test
    // answers 0 and does not throw, even for a file that does not exist.
    EXPECT_THROW(NDoltrakReceiver{name}, NXReceiver);
    EXPECT_EQ(GetDoltrakReceiverType((dir_ / "absent").c_str()), 0);
}

// The type tests look at the first 400 messages for an observation and the
// first 10000 for an ephemeris; the factories answer null beyond them.
TEST_F(DoltrakTest, TypeTestsLookAtTheFirstMessagesOnly)
{
    const Bytes other = frame(97, Bytes(4, 0));
    const struct {
        int before;
        Bytes wanted;
        bool observations;
        int type;
    } cases[] = {
        {399, observation(100, {{5, 7, 1}}), true, 56},
        {400, observation(100, {{5, 7, 1}}), true, 0},
        {9999, ephemeris(6, 500, 0, 0), false, 57},
        {10000, ephemeris(6, 500, 0, 0), false, 0},
    };
    // Each limit is tried from both sides: with 399 messages before it the observation is the
    // 400th and is found, with 400 it is the 401st and is not. The ephemeris is tried in the same
    // way around 10000.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        Bytes b;
        for (int i = 0; i < c.before; ++i)
            b.insert(b.end(), other.begin(), other.end());
        b.insert(b.end(), c.wanted.begin(), c.wanted.end());
        const NCString name = write({b});
        if (c.observations) {
            EXPECT_EQ(GetDoltrakReceiverType(name), c.type);
            std::unique_ptr<NDoltrakReceiver> r(GetDoltrakReceiver(name));
            EXPECT_EQ(r != nullptr, c.type != 0);
        } else {
            EXPECT_EQ(GetDoltrakOrbitType(name), c.type);
            std::unique_ptr<NDoltrakOrbitLoader> l(GetDoltrakOrbitLoader(name));
            EXPECT_EQ(l != nullptr, c.type != 0);
        }
    }
}

// The receiver's reference time is the first observation's, and a file
// whose only ephemeris is its last message opens as an orbit source.
TEST_F(DoltrakTest, ReadersOpenOnTheirFirstMessageOfTheirKind)
{
    NDoltrakReceiver r(write({ephemeris(6, 500, 0, 0), observation(100, {{5, 7, 1}}),
                              observation(101, {{5, 7, 1}})}));
    EXPECT_EQ(r.referenceTime, NGPSTime(1481, 100));
    NDoltrakOrbitLoader l(write({observation(100, {{5, 7, 1}}), ephemeris(6, 500, 0, 0)}));
    std::unique_ptr<NGPSOrbit> o(l.GetGPSOrbit(kReadFirst));
    ASSERT_TRUE(o);
    EXPECT_EQ(o->satellite, 6);
}

// A reader the factories cannot allocate is the plain error code 0 with the
// factories' module and line.
TEST_F(DoltrakTest, RefusedAllocationsNameTheFactoryLines)
{
    using namespace refusedalloc;
    // The file holds one message of each kind, so both factories get as far as creating their
    // reader.
    const NCString name = write({ephemeris(6, 500, 0, 0), observation(100, {{5, 7, 1}})});
    const auto receiver = [](NString& n) { std::unique_ptr<NDoltrakReceiver>(GetDoltrakReceiver(n)); };
    const auto loader = [](NString& n) { std::unique_ptr<NDoltrakOrbitLoader>(GetDoltrakOrbitLoader(n)); };
    // The numbers 37 and 64 are source lines of the factories' module; an edit that moves those
    // lines has to change them here too.
    ExpectRaised({
        {"GetDoltrakReceiver", Refusing(sizeof(NDoltrakReceiver), 1, NameOnly(name), receiver, true),
         Expected<NCException>(0, "classlib/io/getdtkfile", 37)},
        {"GetDoltrakOrbitLoader", Refusing(sizeof(NDoltrakOrbitLoader), 1, NameOnly(name), loader, true),
         Expected<NCException>(0, "classlib/io/getdtkfile", 64)},
    });
}

// A damaged file may be read in part or refused with an NCException. Any other exception leaves
// the lambda and fails the test.
TEST_F(DoltrakTest, DamagedFilesNeverCrashOrLoop)
{
    std::vector<Bytes> parts = {ephemeris(6, 500, 0, 0), observation(100, {{5, 7, 1}, {6, 7, 1}}),
                                observation(101, {{5, 7, 1}})};
    Bytes whole;
    for (const Bytes& b : parts)
        whole.insert(whole.end(), b.begin(), b.end());
    auto attempt = [&](const Bytes& b) {
        NCString name = write({b});
        try {
            NDoltrakReceiver r(name);
            NReceiverEpoch e;
            int n = 0;
            // The file has two observations, so each direction may give two epochs at most. The
            // bounds of 10 and 20 stop a reader that keeps repeating an epoch, and the checks
            // after the loops then report it instead of the test hanging.
            for (int mode = kReadFirst; r.ReadEpoch(mode, e) && n < 10; mode = kReadNext)
                ++n;
            EXPECT_LE(n, 2);
            for (int mode = kReadLast; r.ReadEpoch(mode, e) && n < 20; mode = kReadPrevious)
                ++n;
            EXPECT_LE(n, 4);
        } catch (const NCException&) {
        }
        try {
            NDoltrakOrbitLoader l(name);
            for (int mode = kReadFirst, n = 0; n < 5; mode = kReadNext, ++n)
                if (std::unique_ptr<NGPSOrbit>(l.GetGPSOrbit(mode)) == nullptr)
                    break;
        } catch (const NCException&) {
        }
    };
    // Cuts at every fifth byte, beginning with an empty file, end the data within headers, bodies
    // and sums alike.
    for (size_t cut = 0; cut < whole.size(); cut += 5)
        attempt(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
    for (size_t at = 0; at < whole.size(); at += 2) {
        Bytes flipped = whole;
        // The mask changes four bits of one byte, at every second offset, so sync, id, length,
        // body and sum bytes are all hit in turn.
        flipped[at] ^= 0xA5;
        attempt(flipped);
    }
}

}  // namespace
}  // namespace kestrova
