// The observation base: channel records, continuity classes, antenna lists.

#include <gtest/gtest.h>

#include "classlib/log/obsnav/nobs.h"

namespace {

// OEM3 tracking word: state 4 (phase lock), channel, frequency, antenna, code.
unsigned word(int channel, int frequency = 0, int antenna = 0, int systemType = 0, int codeType = 0)
{
    // word(3) gives 0x34 and lands in record 6; word(3, 1) adds bit 20 and lands in record 7.
    return 4u | unsigned(channel) << 4 | unsigned(systemType) << 15 | unsigned(antenna) << 18 |
           unsigned(frequency) << 20 | unsigned(codeType) << 21;
}

struct Log {
    int week;
    double seconds;
    double lockTime;
    int prn = 5;
};

// Feeds one log of one observation on channel 0 L1.
int feed(NObs& o, const Log& log, unsigned w = word(0))
{
    // The order matters: Reset has to come before the new time and channel are entered, and
    // EndOfLog classes the tracking, so the values and both time flags must be in place before it.
    o.Reset();
    o.SetTime(log.week, log.seconds);
    nTrStat s;
    s.SetOem3(w);
    int r = o.AssignChannel(s);
    o.Record(r).prn.Set(log.prn);
    o.Record(r).lockTime.Set(log.lockTime);
    o.Record(r).carrierPhase.Set(100.0 * log.seconds);
    o.fineTime = o.validTime = 1;
    o.EndOfLog();
    return r;
}

}  // namespace

TEST(NObs, TrackingClassFollowsLockTimeAcrossSteadyLogs)
{
    struct Case {
        double lastLock;
        int prn;
        int expected;
    } cases[] = {
        {13.0, 5, NObs::kContinuous},   // advanced by the interval
        {0.5, 5, NObs::kRestarted},     // lock restarted
        {14.5, 5, NObs::kLockLonger},   // advanced by more than the interval
        {13.0, 6, NObs::kRestarted},    // another satellite on the channel
    };
    for (const Case& c : cases) {
        NObs o;
        // Three logs one second apart bring the lock time to 12. The fourth, again a second later,
        // then shows 13.0 as an advance of 1, 14.5 as one of 2.5, and 0.5 as a fall.
        for (int k = 0; k < 3; ++k)
            feed(o, {1500, 100.0 + k, 10.0 + k});
        int r = feed(o, {1500, 103.0, c.lastLock, c.prn});
        EXPECT_EQ(o.Record(r).tracking.Get(), c.expected) << c.lastLock << " " << c.prn;
    }
}

TEST(NObs, NewChannelIsLongLockedOnlyBeyondTwoIntervalsAndMargin)
{
    for (double lock : {16.0, 15.0}) {
        NObs o;
        for (int k = 0; k < 3; ++k)
            feed(o, {1500, 100.0 + k, 10.0 + k});
        o.Reset();
        o.SetTime(1500, 103.0);
        nTrStat s;
        s.SetOem3(word(3));
        // Channel 3 has no earlier log to compare with, so its own lock time decides: at a 1 s
        // interval 16.0 is long enough and 15.0 is not.
        int r = o.AssignChannel(s);
        o.Record(r).prn.Set(9);
        o.Record(r).lockTime.Set(lock);
        o.EndOfLog();
        EXPECT_EQ(o.Record(r).tracking.Get(), lock == 16.0 ? NObs::kNewLongLocked : NObs::kUnknown);
    }
}

TEST(NObs, PhaseJumpsAccumulateAtInterruptions)
{
    NObs o;
    // A new or restarted channel's adjusted phase carries on from the last
    // adjusted value (0 at the start); a continuous one keeps its jumps.
    int r = feed(o, {1500, 100.0, 10.0});
    EXPECT_DOUBLE_EQ(o.Record(r).phaseAdjustment, -10000.0);
    feed(o, {1500, 101.0, 0.5});
    // feed makes the phase 100 times the seconds, now 10100. The adjusted value stood at 10000 -
    // 10000 = 0, so the restart sets -10100. A second later the phase is 10200 with the same
    // adjustment, and the adjusted value moves on to 100.
    EXPECT_DOUBLE_EQ(o.Record(r).phaseAdjustment, -10100.0);
    feed(o, {1500, 102.0, 1.5});
    EXPECT_EQ(o.Record(r).tracking.Get(), NObs::kContinuous);
    EXPECT_DOUBLE_EQ(o.Record(r).phaseAdjustment, -10100.0);
}

TEST(NObs, SameChannelAndFrequencyTwiceIsRefused)
{
    NObs o;
    nTrStat s;
    s.SetOem3(word(3));
    o.AssignChannel(s);
    try {
        o.AssignChannel(s);
        FAIL();
    } catch (const NObsInUseExcept& e) {
        EXPECT_EQ(e.Message(), "data has two frequencies in the same channel");
    }
    s.SetOem3(word(3, 1));
    // A channel's two frequencies have neighbouring records, 2 * 3 + 1 = 7 here. The refusal above
    // has left the table usable.
    EXPECT_EQ(o.AssignChannel(s), 7);
}

TEST(NObs, FirstAntennaIsKeptAndTheOtherIsReported)
{
    NObs o;
    feed(o, {1500, 100.0, 10.0});
    EXPECT_EQ(o.GetSignalIndex(), 0);
    o.Reset();
    nTrStat s;
    s.SetOem3(word(2, 1, 1, 0, 1));
    int r = o.AssignChannel(s);
    o.Record(r).prn.Set(5);
    o.Record(r).lockTime.Set(1.0);
    try {
        // The earlier log came from antenna A and this one from B. The clash shows at EndOfLog and
        // not at AssignChannel, when the PRN needed for the text has been set.
        o.EndOfLog();
        FAIL();
    } catch (const NObsAntSwitched& e) {
        EXPECT_EQ(e.Message(), "data from two antennae present - PRN  5 L2P Ant B");
    }

    NObs both;
    for (int ant = 0; ant < 2; ++ant) {
        s.SetOem3(word(ant, 0, ant));
        int k = both.AssignChannel(s);
        both.Record(k).prn.Set(3);
        both.Record(k).lockTime.Set(1.0);
    }
    // Here a single log holds both antennas. The signal index is settled even though EndOfLog
    // throws.
    EXPECT_THROW(both.EndOfLog(), NObsExcept);
    EXPECT_EQ(both.GetSignalIndex(), 2);
    EXPECT_EQ(both.CountSatellites(4), 0);
}

TEST(NObs, GlonassNumberCarriesTheFrequencyIndex)
{
    NObs o;
    nTrStat s;
    s.SetOem3(word(1, 0, 0, 1));
    int r = o.AssignChannel(s);
    // 30005 splits as 3 * 10000 + 5, the frequency index above and the satellite number below.
    o.Record(r).prn.Set(30005);
    o.Record(r).lockTime.Set(1.0);
    o.EndOfLog();
    EXPECT_EQ(o.Record(r).prn.Get(), 5);
    EXPECT_EQ(o.Record(r).glonassFrequency.Get(), 3);
    EXPECT_DOUBLE_EQ(o.Record(r).trackingStatus.Get().GetFrequency(), GlonassL1(3));
}

TEST(NObs, QueriesWalkTheSelectedListAndTheLockedChain)
{
    NObs o;
    nTrStat s;
    const int prns[] = {7, 7, 12};
    const unsigned words[] = {word(0), word(0, 1), word(4) & ~0xFu};  // last one idle
    for (int k = 0; k < 3; ++k) {
        s.SetOem3(words[k]);
        int r = o.AssignChannel(s);
        o.Record(r).prn.Set(prns[k]);
        o.Record(r).lockTime.Set(1.0);
    }
    o.EndOfLog();
    EXPECT_EQ(o.GetSelectedCount(), 3);
    EXPECT_EQ(o.FindChannel(7, 1, 0), 1);
    // The result is a position in the selected list, not a record number: channel 4 L1 sits in
    // record 8 but comes third in the list.
    EXPECT_EQ(o.FindChannel(12, 0, 0), 2);
    EXPECT_EQ(o.FindLockedChannel(7, 1, 2, 0), 1);
    EXPECT_EQ(o.FindLockedChannel(12, 0, 2, 0), -1);  // idle channels are not locked
    // PRN 7 counts once although it is tracked on two frequencies; with the idle PRN 12 that makes
    // 2.
    EXPECT_EQ(o.CountSatellites(0), 2);
    // No pseudorange was set in this test, and reading an unset value throws instead of giving 0.
    EXPECT_THROW(o.GetPseudorange(0), nInitializeExcept);
}

// A new table is the one Reset leaves when no log was held: every record
// free and unset, no previous lock, and the log flags down.
TEST(NObs, NewTableIsAResetOne)
{
    NObs fresh;
    NObs reset;
    reset.Reset();
    for (const NObs* t : {&fresh, &reset}) {
        for (int r = 0; r < NObs::kRecords; ++r) {
            const NObs::ARRAY& a = t->Record(r);
            EXPECT_EQ(a.inUse, 0) << r;
            EXPECT_FALSE(a.prn.IsSet() || a.trackingStatus.IsSet() || a.pseudorange.IsSet() ||
                         a.carrierPhase.IsSet() || a.lockTime.IsSet() || a.tracking.IsSet())
                << r;
            EXPECT_EQ(a.previousLockTime, -1.0) << r;
            EXPECT_EQ(a.previousCarrierPhase, 0.0) << r;
            EXPECT_EQ(a.phaseAdjustment, 0.0) << r;
            EXPECT_EQ(a.previousPrn, 0) << r;
        }
        // The sum stands in for seven separate checks, and it works as long as no flag is
        // negative.
        EXPECT_EQ(t->previousFineTime + t->fineTime + t->validTime + t->l2Seen + t->carrierPhaseSeen +
                      t->antennaASeen + t->antennaBSeen,
                  0);
        EXPECT_EQ(t->GetSelectedCount(), 0);
    }
}
