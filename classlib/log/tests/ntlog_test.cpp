/*
 * Checks how nTLog follows successive log times and how the status records accept or refuse raw
 * values. The nTLog tests feed times in order, since each interval and each resolved 10-bit week
 * depends on the log before it. The status tests cover both ways of reporting bad input: nSolnSt
 * returns 0 and adds a message, while nRtkStatus and nTrStat throw.
 */
#include <gtest/gtest.h>

#include "classlib/log/ntlog.h"
#include "platform/os/clock.h"

namespace {

struct Log : nTLog {};

TEST(nTLog, IntervalMachine)
{
    Log l;
    l.SetTimeFullWeek(1526, 100.0);
    EXPECT_EQ(l.intervalStatus, nTLog::kNone);
    EXPECT_EQ(l.first, l.current);
    struct Step {
        double t;
        int status;
        double minimum;
    } steps[] = {{101, 1, 31536000}, {102, 3, 31536000}, {103, 3, 1}, {108, 2, 1}};
    for (const auto& s : steps) {
        l.SetTimeFullWeek(1526, s.t);
        EXPECT_EQ(l.intervalStatus, s.status) << s.t;
        EXPECT_EQ(l.minInterval, s.minimum) << s.t;
    }
    EXPECT_EQ(l.interval, 5.0);
}

TEST(nTLog, IntervalTruncation)
{
    Log a;
    a.SetTimeFullWeek(1526, 100.0);
    // A gap this close to 1 counts as 1. The gap of 0.9999996 below is cut to five decimals, where
    // rounding would also have given 1.
    a.SetTimeFullWeek(1526, 100.99999995);
    EXPECT_DOUBLE_EQ(a.interval, 1.0);
    Log b;
    b.SetTimeFullWeek(1526, 100.0);
    b.SetTimeFullWeek(1526, 100.9999996);
    EXPECT_DOUBLE_EQ(b.interval, 0.99999);
}

// A 10-bit week of the first log is resolved against the reference the input
// offers, else against today; later logs follow the previous log.
TEST(nTLog, TenBitWeeks)
{
    // Today 2026-12-14 (week 2447): week 502 is 2009 (1526), not 2028 (2550).
    os::ManualClock today(std::chrono::system_clock::from_time_t(1797206400));
    // The clock is process-wide and points at a local object, so the previous one must be put back
    // before this test returns.
    os::Clock* previous = os::SetClock(&today);
    Log fromToday;
    fromToday.SetTime(502, 487327.5);  // 2009-04-10 as an OEM3 log carries it
    EXPECT_EQ(fromToday.current.GetGPSWeek(), 1526);
    fromToday.SetTime(503, 1.0);
    EXPECT_EQ(fromToday.current.GetGPSWeek(), 1527);
    os::SetClock(previous);

    Log old;
    nTime ref;
    ref.SetDate(2005, 4, 2);
    // The reference takes the place of today: 276 + 1024 = 1300 is the last candidate before April
    // 2005.
    old.SetWeekReference(ref);
    old.SetTime(276, 0.0);
    EXPECT_EQ(old.current.GetGPSWeek(), 1300);

    Log bad;
    EXPECT_THROW(bad.SetTime(502, 604800.0), nTimeSetExcept);
    // A refused time must not leave the log marked as having one.
    EXPECT_EQ(bad.timeSet, 0);
}

TEST(StatusRecords, SolutionStatus)
{
    nSolnSt s;
    nDataMsg m;
    EXPECT_EQ(s.Set(m, 3, 4), 1);
    // The refused 12 leaves the accepted 3 and its set flag in place; only the message records it.
    EXPECT_EQ(s.Set(m, 12, 4), 0);
    EXPECT_EQ(s.value, 3);
    EXPECT_EQ(s.set, 1);
    EXPECT_EQ(m.First()->text, "field 4 solution status has an invalid value of 12");
}

TEST(StatusRecords, RtkStatus)
{
    nRtkStatus r;
    try {
        r.Set(9, 3);
        // Ends the test when nothing is thrown, so a missing exception cannot pass unnoticed.
        FAIL();
    } catch (const nRtkStatusExcept& e) {
        EXPECT_EQ(e.Message(), "Invalid RT20 value of  9");
    }
    r.Set(12, 4);
    EXPECT_EQ(r.rtkState, 22);
    // The second argument decides how the value is read: 3 leaves the state at 22 with 5 but makes
    // it 0 with 6.
    r.Set(3, 5);
    EXPECT_EQ(r.rtkState, 22);
    r.Set(3, 6);
    EXPECT_EQ(r.rtkState, 0);
}

TEST(StatusRecords, TrackingStatus)
{
    nTrStat t;
    EXPECT_THROW(t.SetOem3(12), nTrStatSetExcept);
    try {
        t.SetOem3(25u << 4);
        FAIL();
    } catch (const nTrStatSetExcept& e) {
        EXPECT_EQ(e.Message(), "channel number of 25");
    }
    t.SetOem3(1u << 15);  // GLONASS, L1
    // GLONASS satellites transmit on separate frequencies, so the status word alone cannot give
    // one until the channel is set.
    EXPECT_THROW(t.GetFrequency(), nTrStatSetExcept);
    t.SetGlonassChannel(25);
    // GLONASS L1 is 1602 MHz plus 0.5625 MHz per channel. Here 25 stands for channel -7, giving
    // 1602 - 3.9375 = 1598.0625, and 27 for channel -5.
    EXPECT_DOUBLE_EQ(t.GetFrequency(), 1598.0625e6);
    t.SetGlonassChannel(27);
    EXPECT_DOUBLE_EQ(t.GetFrequency(), 1599.1875e6);
    t.SetOem4(1u << 21);  // GPS L2
    EXPECT_DOUBLE_EQ(t.GetFrequency(), 1227.6e6);
}

TEST(StatusRecords, SelfTestDefaults)
{
    nSelfTst s;
    EXPECT_EQ(s.flag[8] + s.flag[9] + s.flag[10], 3);
    // Set replaces the defaults instead of adding to them, so flag 8 drops to 0.
    s.Set(1u << 26);
    EXPECT_EQ(s.flag[26], 1);
    EXPECT_EQ(s.flag[8], 0);
}

}  // namespace
