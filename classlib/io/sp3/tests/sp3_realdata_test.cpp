// The real SP3 files read record for record as a plain column reading of the
// SP3 layout gives them: every GPS and GLONASS position, with its clock where
// the file gives one, to the file's last digit (1 mm, 1e-12 s).

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "classlib/io/sp3/getsp3file.h"
#include "testsupport/realdata.h"

namespace kestrova {
namespace {

using Key = std::tuple<int, long, int>;  // week, second of week, satellite
// Metres and seconds, the units the loader stores; a missing clock is held as 0 with clockValid
// false.
struct Pos {
    double x, y, z, clock;
    bool clockValid;
};

// Counts from 0, so column 5 of the format is from = 4. substr throws when from is past the end of
// the line.
double col(const std::string& l, size_t from, size_t len) { return std::strtod(l.substr(from, len).c_str(), nullptr); }

// Keyed by time and satellite, so the loader's records can be looked up in any order; glonass is
// raised by each GLONASS position kept.
std::map<Key, Pos> oracle(const std::filesystem::path& p, int* glonass)
{
    std::ifstream in(p);
    std::map<Key, Pos> out;
    ::NGPSTime t;
    for (std::string l; std::getline(in, l);) {
        // The time set here holds for all position lines up to the next epoch line. Seconds are
        // floored as in the loader, or the keys would not match.
        if (l.rfind("* ", 0) == 0) {
            t.SetDateTime(std::atoi(l.substr(3, 4).c_str()), std::atoi(l.substr(8, 2).c_str()),
                          std::atoi(l.substr(11, 2).c_str()), std::atoi(l.substr(14, 2).c_str()),
                          std::atoi(l.substr(17, 2).c_str()), std::floor(col(l, 20, 11)));
        } else if (l.size() >= 60 && l[0] == 'P' && (l[1] == 'G' || l[1] == 'R' || l[1] == ' ')) {
            const int prn = std::atoi(l.substr(2, 2).c_str());
            Pos v{col(l, 4, 14) * 1000, col(l, 18, 14) * 1000, col(l, 32, 14) * 1000,
                  col(l, 46, 14) * 1e-6, true};
            // One zero coordinate is enough to drop the record, as in the loader.
            if (v.x == 0 || v.y == 0 || v.z == 0 || (l[1] == 'R' && prn > 24))
                continue;
            // 999999.999999 us becomes 0.999999999999 s, within 1e-4 of 1: the position stays, the
            // clock is cleared.
            if (std::fabs(v.clock - 1.0) < 1e-4)
                v = {v.x, v.y, v.z, 0.0, false};
            // Slot 6 becomes 43, clear of the GPS numbers 1 to 32.
            const int sat = l[1] == 'R' ? prn + 37 : prn;
            *glonass += l[1] == 'R';
            out[{t.Week(), std::lround(t.Seconds()), sat}] = v;
        }
    }
    return out;
}

class SP3RealData : public ::testing::TestWithParam<const char*> {};

TEST_P(SP3RealData, EveryRecordAsTheFileWritesIt)
{
    ORBELLE_REAL_DATA(path, std::string("sp3/") + GetParam());
    int glonass = 0;
    const auto expected = oracle(path, &glonass);
    // Without this, a file giving no records on either side would pass.
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(GetSP3Type(path.c_str()), kSP3FileType);
    std::unique_ptr<NSP3PreciseOrbitLoader> loader(GetSP3OrbitLoader(path.c_str()));
    ASSERT_TRUE(loader);
    size_t n = 0;
    int gotGlonass = 0;
    for (int mode = kReadFirst;; mode = kReadNext) {
        std::unique_ptr<NOrbit> o(loader->GetOrbit(mode));
        if (!o)
            break;
        auto* p = dynamic_cast<NPreciseOrbit*>(o.get());
        ASSERT_TRUE(p);
        const Key k{p->referenceTime.Week(), std::lround(p->referenceTime.Seconds()), p->satellite};
        auto it = expected.find(k);
        // Must stop the test here: the iterator is dereferenced below.
        ASSERT_NE(it, expected.end()) << std::get<0>(k) << " " << std::get<1>(k) << " " << std::get<2>(k);
        EXPECT_NEAR(p->x, it->second.x, 1e-3);
        EXPECT_NEAR(p->y, it->second.y, 1e-3);
        EXPECT_NEAR(p->z, it->second.z, 1e-3);
        EXPECT_NEAR(p->a0, it->second.clock, 1e-12);
        EXPECT_EQ((p->flags & NPreciseOrbit::kClockValid) != 0, it->second.clockValid);
        gotGlonass += NSatMeas::IsGlonass(p->satellite);
        ++n;
    }
    // The lookup finds records the file does not hold; the count finds those left out, also when
    // GetOrbit ends early with null after an exception it caught.
    EXPECT_EQ(n, expected.size());
    EXPECT_EQ(gotGlonass, glonass);
}

INSTANTIATE_TEST_SUITE_P(Files, SP3RealData,
                         ::testing::Values("igs15905.sp3", "esa15253.sp3", "igs12851.sp3",
                                           "gpstk_igs_1997-04-06.sp3"));

}  // namespace
}  // namespace kestrova
