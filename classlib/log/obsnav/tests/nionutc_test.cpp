// OEM3-style ION and UTC logs: the packed binary bodies, the ASCII forms,
// and the times derived from the UTC model.

#include <gtest/gtest.h>

#include "classlib/log/obsnav/nionutc.h"
#include "classlib/log/obsnav/tests/msgbuild.h"

using namespace obsnavtest;

namespace {

// Alpha 0 to 3, then beta 0 to 3. The decimals have enough digits to read back as the same double,
// so the text form can be compared exactly.
const double kIon[8] = {1.1175870895385742e-08, 1.4901161193847655e-08, -5.9604644775390605e-08,
                        -5.9604644775390605e-08, 88064.0, 16384.0, -196608.0, -131072.0};

Bytes ionb()
{
    Bytes body;
    for (int k = 0; k < 8; ++k)
        putF64(body, 8 * k, kIon[k]);
    return oem3Message(16, body);
}

// The body is packed without padding: two reals, the unsigned tot at offset 16, then five 32-bit
// integers from offset 20, 40 bytes in all.
Bytes utcb(double a0, double a1, uint32_t tot, int wnt, int wnlsf, int dtls, int dtlsf, int dn)
{
    Bytes body;
    putF64(body, 0, a0);
    putF64(body, 8, a1);
    putU32(body, 16, tot);
    const int ints[] = {wnt, wnlsf, dtls, dtlsf, dn};
    for (int k = 0; k < 5; ++k)
        putI32(body, 20 + 4 * k, ints[k]);
    return oem3Message(17, body);
}

}  // namespace

TEST(IonUtc, IonAsciiAndBinaryAgree)
{
    nLogION bin, asc;
    nDataMsg m;
    Bytes b = ionb();
    Bytes a = text("$IONA,1.1175870895385742e-08,1.4901161193847655e-08,-5.9604644775390605e-08,"
                   "-5.9604644775390605e-08,88064,16384,-196608,-131072*3C\r\n");
    EXPECT_EQ(bin.Decode(m, b.data()), 1);
    EXPECT_EQ(asc.Decode(m, a.data()), 1);
    EXPECT_EQ(asc.GetStatus(), N_DECODED);
    const double* got[] = {&bin.alpha0, &bin.alpha1, &bin.alpha2, &bin.alpha3,
                           &bin.beta0,  &bin.beta1,  &bin.beta2,  &bin.beta3};
    const double* gotA[] = {&asc.alpha0, &asc.alpha1, &asc.alpha2, &asc.alpha3,
                            &asc.beta0,  &asc.beta1,  &asc.beta2,  &asc.beta3};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(*got[k], kIon[k]);
        EXPECT_EQ(*gotA[k], kIon[k]);
    }

    // A text that ends early reports missing fields, yet the values read before the end are
    // already stored.
    nLogION cut;
    Bytes c = text("$IONA,1e-8,2e-8*3C\r\n");
    cut.Decode(m, c.data());
    EXPECT_EQ(cut.GetStatus(), N_NOT_ENOUGH_FIELDS);
    EXPECT_EQ(cut.alpha1, 2e-8);
}

TEST(IonUtc, UtcTimesFromTenBitWeeks)
{
    nLogUTC utc;
    utc.SetWeekReference(gps(1526, 0));
    nDataMsg m;
    Bytes b = utcb(9.3e-10, -3.5e-15, 49152, 503, 488, 15, 15, 4);
    EXPECT_EQ(utc.Decode(m, b.data()), 1);
    EXPECT_EQ(utc.GetStatus(), N_DECODED);
    // 503 + 1024 = 1527, the candidate closest to the reference week 1526.
    EXPECT_EQ(utc.referenceTime, gps(1527, 49152));
    // 488 + 1024 = 1512. Days count from 1 for Sunday and the leap second ends day 4, so the new
    // offset starts 4 x 86400 s into the week.
    EXPECT_EQ(utc.leapSecondTime, gps(1512, 4 * 86400.0));  // 2009-01-01 00:00
    EXPECT_EQ(utc.dtLS, 15);

    nLogUTC asc;
    asc.SetWeekReference(gps(1526, 0));
    Bytes a = text("$UTCA,9.3e-10,-3.5e-15,49152,503,488,15,15,4*11\r\n");
    asc.Decode(m, a.data());
    EXPECT_EQ(asc.GetStatus(), N_DECODED);
    EXPECT_EQ(asc.A0, utc.A0);
    EXPECT_EQ(asc.A1, utc.A1);
    EXPECT_EQ(asc.referenceTime, utc.referenceTime);
    EXPECT_EQ(asc.leapSecondTime, utc.leapSecondTime);
    EXPECT_EQ(asc.DN, 4);
}

TEST(IonUtc, LeapSecondAtTheEndOfTheWeekAndBadTimes)
{
    // DN 7: the leap second at the end of Saturday 31 December 2016.
    nLogUTC utc;
    nDataMsg m;
    // Day 7 gives 7 x 86400 = 604800 s after the start of week 1929, which is the first instant of
    // week 1930 and must be accepted.
    Bytes b = utcb(0, 0, 61440, 1930, 1929, 17, 18, 7);
    utc.Decode(m, b.data());
    EXPECT_EQ(utc.GetStatus(), N_DECODED);
    EXPECT_EQ(utc.leapSecondTime.GetYear(), 2017);
    EXPECT_EQ(utc.leapSecondTime.GetDayOfYear(), 1);
    EXPECT_EQ(utc.referenceTime, gps(1930, 61440));

    // A tot of 604800 is one past the last second of a week, and day 9 lies beyond the week's end.
    Bytes bad = utcb(0, 0, 604800, 1931, 1929, 17, 18, 9);
    utc.Decode(m, bad.data());
    EXPECT_EQ(utc.GetStatus(), N_INVALID_FIELD);
    ASSERT_EQ(m.Count(), 2);
    // The order is part of the check: the leap second time (DN, field 9) is reported before the
    // reference time (tot, field 4).
    EXPECT_EQ(m.First()->text, "field 9 time has an invalid week seconds");
    EXPECT_EQ(m.First()->next->text, "field 4 time has an invalid week seconds");
    EXPECT_EQ(utc.referenceTime, gps(1930, 61440));  // kept
}
