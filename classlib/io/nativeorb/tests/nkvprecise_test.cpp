// The native precise-orbit file, written from its block and record tables.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/io/nativeorb/nkvprecise.h"
#include "classlib/io/nativeorb/tests/kvorbfixture.h"
#include "testsupport/realdata.h"

using namespace kestrova;
using namespace kvorbfixture;

namespace {

struct Got {
    int satellite;
    kestrova::NGPSTime time;
    double x;
};

// Reads to the end of the file and checks on the way what has to hold for every record: a position
// alone, with no clock, and a validity of one instant, since a record gives one epoch.
std::vector<Got> readAll(NOrbitLoader& l)
{
    std::vector<Got> out;
    for (int mode = kReadFirst;; mode = kReadNext) {
        std::unique_ptr<NOrbit> o(l.GetOrbit(mode));
        if (!o)
            return out;
        auto* p = dynamic_cast<NPreciseOrbit*>(o.get());
        EXPECT_TRUE(p);
        double pos[4], vel[4];
        // Asked an hour past the epoch, the orbit still has to give the stored position:
        // BlocksAndRecords compares this x exactly with the value written.
        p->ComputePosVel(o->referenceTime + 3600.0, pos, vel);
        EXPECT_EQ(p->flags, NPreciseOrbit::kPositionValid);
        EXPECT_EQ(o->validity.begin, o->referenceTime);
        EXPECT_EQ(o->validity.end, o->referenceTime);
        EXPECT_EQ(pos[3], 0.0);  // no clock in the record
        out.push_back({o->satellite, o->referenceTime, pos[0]});
    }
}

const double kX = 15000e3, kY = -20000e3, kZ = 5000e3;

}  // namespace

// Blocks of one epoch each; a byte count that is no multiple of 33 loses only
// its remainder, and the next block is found where the count says.
TEST(NKelvanePreciseOrbitLoader, BlocksAndRecords)
{
    // Block times are in hundredths of a second: 43200000 is 432000 s. The first block carries 4
    // bytes beyond its records. In the second, satellites 0 and 86 are out of range, as are an x
    // of 1e9 - 0.5 and a z of 1e9, which leaves satellite 8 alone; the last block shows that 85 is
    // still accepted.
    const Bytes b = join({header(25, 1, 0),
                          preciseBlock(1200, 43200000,
                                       {preciseRecord(5, kX, kY, kZ), preciseRecord(12, kX + 1, kY, kZ)},
                                       4),
                          preciseBlock(1200, 43290000,
                                       {preciseRecord(0, kX, kY, kZ), preciseRecord(86, kX, kY, kZ),
                                        preciseRecord(7, 1e9 - 0.5, kY, kZ),
                                        preciseRecord(8, 1e9 - 2, kY, kZ),
                                        preciseRecord(9, kX, kY, 1e9)}),
                          preciseBlock(1201, 0, {preciseRecord(85, kX, kY, kZ)})});
    testsupport::TempDir dir;
    NKelvanePreciseOrbitLoader l(write(dir / "p.orb", b).c_str());
    const auto got = readAll(l);
    ASSERT_EQ(got.size(), 4u);
    const int sats[] = {5, 12, 8, 85};
    const kestrova::NGPSTime times[] = {{1200, 432000}, {1200, 432000}, {1200, 432900}, {1201, 0}};
    const double xs[] = {kX, kX + 1, 1e9 - 2, kX};
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].satellite, sats[i]) << i;
        EXPECT_EQ(got[i].time, times[i]) << i;
        EXPECT_EQ(got[i].x, xs[i]) << i;
    }
    EXPECT_EQ(l.GetGPSOrbit(kReadFirst), nullptr);
    EXPECT_EQ(l.GetGLOOrbit(kReadFirst), nullptr);
    // Mode 1 starts again at the first block.
    std::unique_ptr<NOrbit> first(l.GetOrbit(kReadFirst));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->satellite, 5);
}

TEST(NKelvanePreciseOrbitLoader, OpeningErrorsAndCuts)
{
    testsupport::TempDir dir;
    EXPECT_THROW(NKelvanePreciseOrbitLoader((dir / "none.orb").c_str()), NXFile);
    try {
        // Type 7 is the GPS orbit file, so this header is refused for its type.
        NKelvanePreciseOrbitLoader l(write(dir / "seven.orb", header(7, 1, 0)).c_str());
        ADD_FAILURE() << "opened";
    } catch (const NXOrbitLoader& e) {
        EXPECT_EQ(e.Code(), 3);
    }
    const Bytes b = join({header(25, 1, 0),
                          preciseBlock(1200, 0, {preciseRecord(5, kX, kY, kZ), preciseRecord(6, kX, kY, kZ)}),
                          preciseBlock(1200, 100, {preciseRecord(7, kX, kY, kZ)})});
    for (size_t n = 128; n <= b.size(); ++n) {
        NKelvanePreciseOrbitLoader l(write(dir / "cut.orb", b, n).c_str());
        // A header of 128 bytes and a block header of 24 put the first record at 152, and each
        // takes 33 bytes: a cut at 184 gives none, at 185 one, at 218 two. The limit of 2 keeps
        // bytes of the second block from counting as records of the first, and that block's one
        // record is complete only at the full 275 bytes.
        const size_t whole = n < 128 + 24 ? 0 : std::min<size_t>(2, (n - 152) / 33) +
                                                    (n >= b.size() ? 1 : 0);
        EXPECT_EQ(readAll(l).size(), whole) << n;
    }
}
