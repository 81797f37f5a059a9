// Ephemerides and ionosphere/UTC models of a real OEM3-style receiver file
// against RTKLIB's decoding of the same bytes, field by field.

#include <cmath>

#include <gtest/gtest.h>

#include "classlib/log/obsnav/nionutc.h"
#include "classlib/log/obsnav/nlogoem3eph.h"
#include "classlib/log/obsnav/tests/rinexoracle.h"
#include "testsupport/realdata.h"

using namespace obsnavtest;

namespace {

// RINEX prints twelve significant digits.
void expectClose(double rinex, double ours, const char* what)
{
    // Twelve digits leave a relative rounding error of at most 5e-12, so 1e-11 covers it. The
    // 1e-22 keeps the tolerance above zero when the decoded value is 0.
    EXPECT_NEAR(rinex, ours, 1e-11 * std::fabs(ours) + 1e-22) << what;
}

}  // namespace

TEST(NavRealFile, Oem3EphemeridesAndModelsAgreeWithRtklib)
{
    ORBELLE_REAL_DATA(path, "rcvraw/oem3_20090410.gps");
    testsupport::TempDir dir;
    ASSERT_EQ(runConvbin(path, "oem3", "2009-04-11 00:00:00", dir.path()), "");
    NavHeader header;
    std::vector<NavRecord> nav = readRinexNav(dir / "nav.rnx", header);
    ASSERT_FALSE(nav.empty());

    // The decoders outlive the loop, so each frame is decoded with the state that earlier frames
    // left behind.
    nLogREP rep;
    nLogION ion;
    nLogUTC utc;
    int ephemerides = 0, ions = 0, utcs = 0;
    for (const Frame& f : frameFile(path)) {
        nDataMsg msg;
        if (f.code == 157) {
            int prn = rep.Decode(msg, f.bytes.data());
            // A refused message returns 0 and keeps the previous ephemeris, so going on would
            // compare stale fields with the wrong record.
            ASSERT_GT(prn, 0);
            const NEPHEMERIS& k = rep.kepler;
            const EPHEM_CLOCK& c = rep.clock;
            const NavRecord* r = nullptr;
            // A PRN has several records in a day, so the toe must match too. Exact comparison
            // works because toe is a multiple of 16 s and prints without rounding. If two records
            // match, the last one is taken.
            for (const NavRecord& n : nav)
                if (n.prn == prn && n.v[11] == k.toe)
                    r = &n;
            ASSERT_NE(r, nullptr) << "PRN " << prn << " toe " << k.toe;
            SCOPED_TRACE("PRN " + std::to_string(prn));
            ++ephemerides;
            // The subframes carry a 10-bit week; the ephemeris lands in 2009.
            EXPECT_EQ(k.referenceTime.GetGPSWeek(), int(r->v[21]));
            // Resolving the week may move the reference time by whole weeks only; its seconds must
            // stay equal to toe.
            EXPECT_EQ(k.referenceTime.GetGPSSecondsOfWeek(), k.toe);
            EXPECT_EQ(c.toc, r->tocOfWeek);
            expectClose(r->v[0], c.af0, "af0");
            expectClose(r->v[1], c.af1, "af1");
            expectClose(r->v[2], c.af2, "af2");
            EXPECT_EQ(r->v[3], k.iode2);
            // Equal issue numbers in subframes 2 and 3 show that both belong to one data set.
            EXPECT_EQ(k.iode2, k.iode3);
            expectClose(r->v[4], k.crs, "Crs");
            expectClose(r->v[5], k.deltaN, "delta n");
            expectClose(r->v[6], k.m0, "M0");
            expectClose(r->v[7], k.cuc, "Cuc");
            expectClose(r->v[8], k.eccentricity, "e");
            expectClose(r->v[9], k.cus, "Cus");
            // The decoder stores the semi-major axis itself, RINEX its square root.
            expectClose(r->v[10], std::sqrt(k.a), "sqrt A");
            expectClose(r->v[12], k.cic, "Cic");
            expectClose(r->v[13], k.omega0, "OMEGA0");
            expectClose(r->v[14], k.cis, "Cis");
            expectClose(r->v[15], k.i0, "i0");
            expectClose(r->v[16], k.crc, "Crc");
            expectClose(r->v[17], k.omega, "omega");
            expectClose(r->v[18], k.omegaDot, "OMEGADOT");
            expectClose(r->v[19], k.idot, "IDOT");
            // RINEX gives the accuracy in metres and the decoder its square, so 32 m has to match
            // 1024.
            EXPECT_DOUBLE_EQ(r->v[23] * r->v[23], k.accuracyVariance) << "URA";
            EXPECT_EQ(r->v[24], k.health);
            expectClose(r->v[25], c.tgd, "TGD");
            EXPECT_EQ(r->v[26], c.iodc);
        } else if (f.code == 128) {  // IONB
            ion.Decode(msg, f.bytes.data());
            ASSERT_EQ(ion.GetStatus(), N_DECODED);
            // Both header entries are dereferenced below, so a missing one has to end the test
            // here.
            ASSERT_TRUE(header.alpha && header.beta);
            // Alphas come first, which puts beta k at index 4 + k.
            const double ours[8] = {ion.alpha0, ion.alpha1, ion.alpha2, ion.alpha3,
                                    ion.beta0,  ion.beta1,  ion.beta2,  ion.beta3};
            for (int k = 0; k < 4; ++k) {
                // The header prints four digits.
                EXPECT_NEAR((*header.alpha)[k], ours[k], 5e-4 * std::fabs(ours[k]));
                EXPECT_NEAR((*header.beta)[k], ours[4 + k], 5e-4 * std::fabs(ours[4 + k]));
            }
            ++ions;
        } else if (f.code == 179) {  // UTCB
            utc.Decode(msg, f.bytes.data());
            ASSERT_EQ(utc.GetStatus(), N_DECODED);
            ASSERT_TRUE(header.deltaUtc && header.leapSeconds);
            expectClose((*header.deltaUtc)[0], utc.A0, "A0");
            expectClose((*header.deltaUtc)[1], utc.A1, "A1");
            EXPECT_EQ((*header.deltaUtc)[2], utc.tot);
            EXPECT_EQ(*header.leapSeconds, utc.dtLS);
            // 10-bit weeks of the log resolved to 2009: week 1527 and the leap
            // second at the end of 31 December 2008.
            EXPECT_EQ((*header.deltaUtc)[3], utc.referenceTime.GetGPSWeek());
            // The stored time is the midnight that follows the leap second, hence second 0 of day
            // 1.
            EXPECT_EQ(utc.leapSecondTime.GetYear(), 2009);
            EXPECT_EQ(utc.leapSecondTime.GetDayOfYear(), 1);
            EXPECT_EQ(utc.leapSecondTime.GetSecondsOfDay(), 0.0);
            ++utcs;
        }
    }
    // The checks above run only for frames that turn up, so the totals keep the test from passing
    // on a file that yields too few.
    EXPECT_EQ(ephemerides, 23);
    EXPECT_EQ(ions, 1);
    EXPECT_EQ(utcs, 1);
}
