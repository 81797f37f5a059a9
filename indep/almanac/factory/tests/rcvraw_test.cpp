// Real receiver logs: binary almanac messages of an OEM3-style receiver, and
// logs of other receivers that hold no almanac.

#include <gtest/gtest.h>

#include "indep/almanac/factory/tests/almtestutil.h"
#include "testsupport/realdata.h"

namespace {

// Checks the probe without a family guess, the filled slots, the week and health of each, and then
// the elements of the first and last satellite.
TEST(ReceiverLogs, Oem3BinaryAlmanacMessages) {
    ORBELLE_REAL_DATA(path, "rcvraw/oem3_20090410.gps");
    // The messages carry the 10-bit week 503; a 2009 computation span makes it 1527.
    const almtest::Loaded loaded = almtest::Load(path, kAlmanacCodeNone, 1526);
    EXPECT_EQ(loaded.code, kAlmanacCodeVavUzod);
    const VAlmanac& a = *loaded.almanac;
    std::string expected;
    // The log must fill slots 2 to 32 except 5, and the list is built in the form SlotList
    // returns.
    for (int prn = 2; prn <= 32; ++prn)
        if (prn != 5)
            expected += (expected.empty() ? "" : " ") + std::to_string(prn);
    EXPECT_EQ(almtest::SlotList(a), expected);
    for (unsigned short n = 2; n <= 32; ++n) {
        if (n == 5)
            continue;
        // 503 + 1024 = 1527, one week from the reference 1526; 503 itself and 2551 lie much
        // further off.
        EXPECT_EQ(a.GetStruct(n)->reference, GPSTEMPS(1527, 4915200)) << n;
        EXPECT_TRUE(a.IsHealthy(n)) << n;
    }
    const VAlmanacStruct& r2 = *a.GetStruct(2);
    EXPECT_FLOAT_EQ(r2.e, 0.00903654098510742f);
    EXPECT_FLOAT_EQ(r2.sqrtA, 5153.592285156249f);
    EXPECT_FLOAT_EQ(r2.i, 0.9419864428558185f);
    EXPECT_FLOAT_EQ(r2.OmegaDot, -7.794610391095334e-09f);
    EXPECT_FLOAT_EQ(r2.Omega0, 0.3445685619436707f);
    EXPECT_FLOAT_EQ(r2.omega, 2.777116421543184f);
    EXPECT_FLOAT_EQ(r2.M0, -0.4573603416826038f);
    EXPECT_FLOAT_EQ(r2.af0, 0.00015354156494140622f);
    // The last satellite also covers af1, which the checks of PRN 2 leave out.
    const VAlmanacStruct& r32 = *a.GetStruct(32);
    EXPECT_FLOAT_EQ(r32.e, 0.013379573822021483f);
    EXPECT_FLOAT_EQ(r32.af1, -3.637978807091712e-12f);
    EXPECT_FLOAT_EQ(r32.sqrtA, 5153.544921874999f);
}

TEST(ReceiverLogs, LogsWithoutAlmanacAreRefusedByEveryParser) {
    for (const char* file : {"rcvraw/oemv_200911218.gps", "rcvraw/ss2_20080517.log", "rcvraw/cres_20080526.bin"}) {
        ORBELLE_REAL_DATA(path, file);
        try {
            // The constructor itself must throw, so CreateAlmanac is not called; the line after it
            // runs only when some family accepted the log.
            VAlmanacFactory factory(path.c_str(), kAlmanacCodeNone);
            ADD_FAILURE() << file << " recognised with code " << factory.GetCode();
        } catch (const VAlmanacAbstractParser::VXAlmanacParser& e) {
            // The reason matters: kCorrupted would mean that almanac records were found but
            // damaged, while these logs hold none.
            EXPECT_EQ(e.reason, VAlmanacAbstractParser::VXAlmanacParser::kNotRecognised) << file;
        }
    }
}

}  // namespace
