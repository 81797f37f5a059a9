// The loop between raw and RINEX input: RTKLIB's convbin turns each real
// raw file into RINEX, our RINEX reader reads that, and its epochs must be
// the epochs our raw reader makes of the raw file: the same times, the same
// satellites and the same values within RINEX's three decimals.

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "classlib/io/cmc/getcmcfile.h"
#include "classlib/io/doltrak/getdtkfile.h"
#include "classlib/io/rinex/getrfile.h"
#include "classlib/io/vavtype/nvavtype.h"
#include "classlib/log/obsnav/tests/rinexoracle.h"
#include "testsupport/realdata.h"

namespace kestrova {
namespace {

struct RawFile {
    const char* path;
    const char* format;  // convbin's name
    const char* fakeDate;
    std::function<NReceiver*(const NString&)> open;
    // The CMC receiver's phase carries a drift term that RTKLIB's does not.
    bool phaseDriftTerm;
    // Epochs at the start that RTKLIB leaves out: the CMC file's first
    // (no ephemeris before it dates it) and the OEM3 file's first (half a
    // second before the others, its range log alone).
    int oursOnlyAtStart;
};

const RawFile kFiles[] = {
    {"rcvraw/oem3_20090410.gps", "oem3", "2009-04-11 00:00:00",
     [](const NString& n) { return GetVavUzodReceiver(n, 1, 1); }, false, 1},
    {"rcvraw/oemv_200911218.gps", "nov", "2009-12-19 00:00:00",
     [](const NString& n) { return GetVavUzodReceiver(n, 1, 1); }, false, 0},
    {"rcvraw/ss2_20080517.log", "ss2", "2008-05-20 00:00:00",
     [](const NString& n) { return GetCMCReceiver(n, 0); }, true, 1},
    {"rcvraw/cres_20080526.bin", "hemis", "2008-05-28 00:00:00",
     [](const NString& n) -> NReceiver* { return GetDoltrakReceiver(n); }, false, 0},
};

struct Epoch {
    std::map<int, NSatMeas> sats;
};
using Epochs = std::map<long long, Epoch>;  // by the time in ms of the week

Epochs readAll(NReceiver& r, int& week)
{
    Epochs all;
    NReceiverEpoch e;
    for (int mode = kReadFirst; r.ReadEpoch(mode, e); mode = kReadNext) {
        week = e.time.Week();
        Epoch& epoch = all[std::llround(e.time.Seconds() * 1000)];
        for (int i = 0; i < e.Count(); ++i) {
            NSatMeas m;
            e.GetSatMeasAt(i, m);
            epoch.sats[m.satellite] = m;
        }
    }
    return all;
}

class RawToRinexLoop : public ::testing::TestWithParam<RawFile> {};

TEST_P(RawToRinexLoop, RinexOfTheRawFileReadsAsTheRawFile)
{
    const RawFile& f = GetParam();
    ORBELLE_REAL_DATA(path, f.path);
    testsupport::TempDir dir;
    ASSERT_EQ(obsnavtest::runConvbin(path, f.format, f.fakeDate, dir.path()), "");

    std::unique_ptr<NReceiver> raw(f.open(NString(path.c_str())));
    std::unique_ptr<NReceiver> rinex(GetRinexReceiver(NString((dir / "obs.rnx").c_str()), 1, 1));
    ASSERT_TRUE(raw);
    ASSERT_TRUE(rinex);
    int rawWeek = 0, rinexWeek = 0;
    Epochs ours = readAll(*raw, rawWeek);
    const Epochs theirs = readAll(*rinex, rinexWeek);
    EXPECT_EQ(rawWeek, rinexWeek);
    ASSERT_EQ(ours.size(), theirs.size() + static_cast<size_t>(f.oursOnlyAtStart));
    for (int i = 0; i < f.oursOnlyAtStart; ++i)
        ours.erase(ours.begin());

    size_t values = 0;
    auto b = theirs.begin();
    for (auto a = ours.cbegin(); a != ours.cend(); ++a, ++b) {
        ASSERT_EQ(a->first, b->first);
        std::set<int> satsA, satsB;
        for (const auto& [s, m] : a->second.sats)
            satsA.insert(s);
        for (const auto& [s, m] : b->second.sats)
            satsB.insert(s);
        ASSERT_EQ(satsA, satsB) << "at " << a->first << " ms";
        for (const auto& [s, x] : a->second.sats) {
            const NSatMeas& y = b->second.sats.at(s);
            SCOPED_TRACE(std::to_string(s) + " at " + std::to_string(a->first) + " ms");
            // Only the value both sides hold: RTKLIB may drop one that the
            // raw reader keeps, or the other way round.
            auto same = [&](int flag, double u, double v, double tolerance) {
                if ((x.flags & flag) && (y.flags & flag)) {
                    EXPECT_NEAR(u, v, tolerance) << flag;
                    ++values;
                }
            };
            same(NSatMeas::kC1, x.C1, y.C1, 1.5e-3);
            same(NSatMeas::kL2Code, x.L2Code, y.L2Code, 1.5e-3);
            if (!f.phaseDriftTerm)
                same(NSatMeas::kL1, x.L1, y.L1, 1.5e-3);
            same(NSatMeas::kL2, x.L2, y.L2, 1.5e-3);
            // RTKLIB truncates the Doltrak range-rate word (1.3e-3 Hz).
            same(NSatMeas::kD1, x.D1, y.D1, 3e-3);
            same(NSatMeas::kD2, x.D2, y.D2, 1.5e-3);
        }
    }
    EXPECT_GT(values, 300u);
}

INSTANTIATE_TEST_SUITE_P(RealFiles, RawToRinexLoop, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.format); });

}  // namespace
}  // namespace kestrova
