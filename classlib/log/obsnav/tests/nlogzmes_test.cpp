// Zeiss measurement log, on logs laid out from the published ZMESB table
// (testdata/log/obsnav/make_zeiss.py) and framed by the scanner.

#include <gtest/gtest.h>

#include "classlib/log/obsnav/nlogzmes.h"
#include "classlib/log/obsnav/tests/msgbuild.h"
#include "classlib/log/obsnav/tests/rinexoracle.h"
#include "testsupport/realdata.h"

using namespace obsnavtest;

namespace {

// Gives three frames in file order: a full measurement epoch, another Zeiss log, and an epoch with
// a bad tracking word and values over the limits.
std::vector<Frame> fixture()
{
    return frameFile(testsupport::testdataRoot() / "log/obsnav/zmesb.bin");
}

}  // namespace

TEST(Zmes, DecodesEveryChannelOfAnEpoch)
{
    auto frames = fixture();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].code, 255);
    nLogZMES z;
    nDataMsg m;
    EXPECT_EQ(z.Decode(m, frames[0].bytes.data()), 1);
    EXPECT_EQ(z.GetStatus(), N_DECODED) << (m.First() ? m.First()->text : "");
    EXPECT_EQ(z.current.GetGPSWeek(), 1526);
    EXPECT_EQ(z.current.GetGPSSecondsOfWeek(), 487392.0);
    ASSERT_EQ(z.GetSelectedCount(), 3);
    // Channel 3 on L1 and L2 fill records 6 and 7.
    EXPECT_EQ(z.GetChannelEntry(0), 6);
    EXPECT_EQ(z.GetChannelEntry(1), 7);
    EXPECT_EQ(z.GetPRN(0), 12);
    EXPECT_EQ(z.GetPseudorange(0), 21085818.268);
    EXPECT_EQ(z.GetCarrierPhase(1), -86342851.094);
    // -688.75, 50.25 and 1100.25 are exact binary fractions, so strict equality holds for them
    // even in a float.
    EXPECT_EQ(z.GetDoppler(1), -688.75);
    EXPECT_EQ(z.GetCToNo(0), 50.25);
    EXPECT_EQ(z.GetLockTime(1), 1100.25);
    EXPECT_EQ(z.GetTrackingStatus(1).frequency, 1);
    EXPECT_FLOAT_EQ(z.GetPseudorangeStdDev(1), 0.25f);
    // Values equal to the limits pass; the time flags stay cleared.
    EXPECT_EQ(z.GetPRN(2), 138);
    EXPECT_EQ(z.fineTime, 0);
    EXPECT_EQ(z.validTime, 0);

    // Another Zeiss log is an epoch without observations.
    EXPECT_EQ(z.Decode(m, frames[1].bytes.data()), 1);
    EXPECT_EQ(z.GetStatus(), N_DECODED);
    EXPECT_EQ(z.GetSelectedCount(), 0);
}

TEST(Zmes, BadTrackingWordLosesOneObservationAndLimitsWarn)
{
    auto frames = fixture();
    nLogZMES z;
    nDataMsg m;
    // The first epoch is decoded for its effect on z: it gives the second one a history for the
    // tracking check at the end.
    z.Decode(m, frames[0].bytes.data());
    EXPECT_EQ(z.Decode(m, frames[2].bytes.data()), 1);
    ASSERT_EQ(z.GetSelectedCount(), 2);
    EXPECT_EQ(z.GetPRN(0), 12);
    EXPECT_EQ(z.GetPRN(1), 9);
    // Fields run nine to a record from field 6, so 17 to 23 lie in the second block, 15 to 23.
    // 300.100006 is what 300.1 becomes in a float, already over the limit of 300.1.
    EXPECT_EQ(texts(m),
              (std::vector<std::string>{
                  "field 23 tracking status has an invalid channel number of 30",
                  "field 17 psrstd value of 300.100006 exceeds limit of 300.100000",
                  "field 19 adrstd value of -0.300000 exceeds limit of -0.250000",
                  "field 20 L1 doppler value of 25000.500000 exceeds limit of 25000.000000",
                  "field 22 locktime value of 28800.500000 exceeds limit of 28800.000000"}));
    // The limits are checked last, so their status replaces the one left by the bad tracking word.
    EXPECT_EQ(z.GetStatus(), N_BOUND_EXCEEDED);
    // Zeiss logs carry no fine-time flag: at the second log the interval is
    // new, and continuity cannot be judged.
    EXPECT_EQ(z.GetTracking(0), NObs::kUnknown);
}

TEST(Zmes, CountsMustFitTableAndMessage)
{
    auto frames = fixture();
    struct Case {
        uint16_t count;
        const char* text;
    } cases[] = {
        {73, "field 4 number of observations has an invalid value of 73"},
        {4, "field 4 number of observations has an invalid value of 4"},  // 3 present
    };
    for (const Case& c : cases) {
        Bytes raw = frames[0].bytes;
        // The count sits in bytes 24 and 25. Both cases ask for more than the three records
        // present, and the whole log is refused instead of keeping those that fit.
        putU16(raw, 24, c.count);
        nLogZMES z;
        nDataMsg m;
        EXPECT_EQ(z.Decode(m, raw.data()), 1);
        EXPECT_EQ(texts(m), std::vector<std::string>{c.text});
        EXPECT_EQ(z.GetStatus(), N_INVALID_FIELD);
        EXPECT_EQ(z.GetSelectedCount(), 0);
    }
}

TEST(Zmes, BadPrnStopsBeforeTheLimits)
{
    Bytes raw = fixture()[2].bytes;
    putU16(raw, 26, 139);
    nLogZMES z;
    nDataMsg m;
    z.Decode(m, raw.data());
    auto t = texts(m);
    // The first text is for the bad tracking word this frame already carries. Its four limit
    // warnings are missing, because the bad PRN ends the work before those checks. 139 is the
    // first number refused; 138 passes in the first frame.
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1], "field 6 prn has an invalid value of 139");
    EXPECT_EQ(z.GetStatus(), N_INVALID_FIELD);
}
