/*
 * Keeps one record per channel and frequency and judges from log to log whether tracking went on
 * unbroken. A decoder calls Reset, claims slots with AssignChannel, fills in their values and then
 * calls EndOfLog, which classifies the records and builds the antenna lists and the chain of
 * locked channels. Current values are cleared for each log, while the previous values and the
 * phase adjustment stay in the slot for the next comparison. The getters by position read through
 * the lists, so they are meaningful after EndOfLog.
 */
#include "classlib/log/obsnav/nobs.h"

#include "classlib/log/nformat.h"

namespace {
// Tolerance of the lock-time comparisons, s.
constexpr double kLockSlack = 0.038;
}  // namespace

// Leaves the previous values and phaseAdjustment alone, since they must outlive the log.
void NObs::ARRAY::ClearValues()
{
    inUse = 0;
    trackingStatus.Clear();
    prn.Clear();
    glonassFrequency.Clear();
    pseudorange.Clear();
    pseudorangeStdDev.Clear();
    carrierPhase.Clear();
    carrierPhaseStdDev.Clear();
    doppler.Clear();
    cToNo.Clear();
    lockTime.Clear();
    tracking.Clear();
}

// Does not touch the tracking status or the in-use mark; AssignChannel must have set both.
void NObs::ARRAY::SetValues(int p, double psr, double psrStd, double adr, double adrStd,
                            double dop, double cno, double lock)
{
    prn.Set(p);
    pseudorange.Set(psr);
    pseudorangeStdDev.Set(psrStd);
    carrierPhase.Set(adr);
    carrierPhaseStdDev.Set(adrStd);
    doppler.Set(dop);
    cToNo.Set(cno);
    lockTime.Set(lock);
}

// The members start as Reset leaves a table that held no log, so a new
// decoder does not pass over its records.
NObs::NObs() = default;

void NObs::Reset()
{
    for (ARRAY& a : records_) {
        // The values must be saved before ClearValues wipes them. A slot that was idle in the last
        // log gets -1 as its previous lock time, which ClassifyTracking reads as no history, and
        // its phase adjustment starts over.
        if (a.inUse) {
            a.previousPrn = a.prn.Get();
            a.previousFrequency = a.trackingStatus.Get().frequency;
            a.previousLockTime = a.lockTime.Get();
        } else {
            a.previousLockTime = -1.0;
            a.previousCarrierPhase = 0.0;
            a.phaseAdjustment = 0.0;
        }
        a.ClearValues();
    }
    previousFineTime = fineTime;
    fineTime = validTime = 0;
    count3_ = 0;
    l2Seen = carrierPhaseSeen = antennaASeen = antennaBSeen = 0;
}

int NObs::AssignChannel(const nTrStat& status)
{
    // Two neighbouring slots serve one channel: channel 3 with frequency 1 is slot 7. Both
    // refusals happen before anything is written, so the observation already in a slot survives a
    // duplicate.
    int r = 2 * status.channel + status.frequency;
    if (r < 0 || r >= kRecords)
        throw NObsInUseExcept("channel %d frequency %d outside the channel table", status.channel,
                              status.frequency);
    ARRAY& a = records_[r];
    if (a.inUse)
        throw NObsInUseExcept("data has two frequencies in the same channel");
    a.trackingStatus.Set(status);
    a.inUse = 1;
    return r;
}

void NObs::ReleaseChannel(int r)
{
    records_[r].ClearValues();
}

int NObs::ClassifyTracking(const ARRAY& a) const
{
    const double L = a.lockTime.Get();
    const double P = a.previousLockTime;
    const double I = interval;
    // Without history a long lock is recognized only while the interval is steady: for I = 1 s the
    // lock time must exceed 2 * 1.038 + 13.5 = 15.576 s.
    if (P == -1.0)
        return intervalStatus == kSame && L > 2 * (I + kLockSlack) + 13.5 ? kNewLongLocked : kUnknown;
    // G is how much more the lock time grew than the time that passed. With P = 10 and I = 1, L =
    // 11 gives 0 and may be continuous, while L = 12 gives 1 and is kLockLonger.
    const double G = L - P - I;
    if (G > kLockSlack)
        return kLockLonger;
    if (G > -kLockSlack) {
        if (!(previousFineTime == 1 && fineTime == 1) &&
            (intervalStatus == kStarting || intervalStatus == kChanged))
            return kUnknown;
        // Growth that matches is not enough: a lock time no longer than the interval may have
        // begun since the last log. P = 0, I = 1, L = 1 therefore counts as restarted, as does a
        // changed PRN or frequency.
        if (I + kLockSlack > L || L < P || a.prn.Get() != a.previousPrn ||
            a.trackingStatus.Get().frequency != a.previousFrequency)
            return kRestarted;
        return kContinuous;
    }
    // The lock time fell behind. With P = 10 and I = 1, L = 0.5 fits a restart within the
    // interval, but L = 5 does not and is kLockShorter.
    return I + kLockSlack >= L ? kRestarted : kLockShorter;
}

// List 0 is antenna A, 1 is antenna B and 3 holds both. The entry copies PRN and frequency, so it
// must be made after EndOfLog has split a combined GLONASS number.
void NObs::Append(int list, int r)
{
    int& count = list == 0 ? count0_ : list == 1 ? count1_ : count3_;
    const ARRAY& a = records_[r];
    lists_[list][count] = ListEntry{r, a.prn.Get(), a.trackingStatus.Get().frequency};
    ++count;
}

void NObs::EndOfLog()
{
    count0_ = count1_ = count3_ = 0;
    int lastLocked = -1;
    lockedHead_ = kEndOfChain;
    for (int r = 0; r < kRecords; ++r) {
        ARRAY& a = records_[r];
        if (!a.inUse)
            continue;
        nTrStat status = a.trackingStatus.Get();
        // Such a number carries the frequency index in front of the satellite number: 70045 splits
        // into index 7 and PRN 45. This comes first because classification and lists use the plain
        // PRN.
        if (status.systemType == 1 && a.prn.Get() >= 10000) {
            int k = a.prn.Get() / 10000;
            a.prn.Set(a.prn.Get() % 10000);
            a.glonassFrequency.Set(k);
            status.SetGlonassChannel(k);
            a.trackingStatus.Set(status);
        }
        a.tracking.Set(ClassifyTracking(a));
        a.counter[0] = a.counter[1] = 0;
        if (a.carrierPhase.IsSet()) {
            // Keeps phase plus adjustment level across a break: a previous phase of 1000 and a new
            // one of 400 add 600. With no history the previous phase is 0, so the adjusted series
            // starts at zero.
            if (a.tracking.Get() != kContinuous)
                a.phaseAdjustment += a.previousCarrierPhase - a.carrierPhase.Get();
            a.previousCarrierPhase = a.carrierPhase.Get();
            carrierPhaseSeen = 1;
        }
        if (status.frequency == 1)
            l2Seen = 1;
        // The states listed here stay out of the locked chain but still enter the antenna lists.
        // The chain links slots in ascending order across both antennas.
        switch (status.trackingState) {
        case 0: case 1: case 5: case 8: case 10: case 12: case 13:
            break;
        default:
            if (lastLocked < 0)
                lockedHead_ = r;
            else
                records_[lastLocked].nextLocked = r;
            lastLocked = r;
        }
        const int antenna = status.antenna == 1 ? 1 : 0;
        // Applies once an antenna has been settled automatically: data from the other one throws
        // before this record is listed, and later slots are not visited.
        if (antennaChosen_ && selection_ == 1 - antenna) {
            std::string d;
            DescribeChannel(r, d);
            throw NObsAntSwitched("data from two antennae present - %s", d.c_str());
        }
        Append(antenna, r);
        (antenna == 1 ? antennaBSeen : antennaASeen) = 1;
        Append(3, r);
    }
    if (lastLocked >= 0)
        records_[lastLocked].nextLocked = kEndOfChain;
    // Selection 2 means undecided. The antenna seen in this log is adopted for later logs; a log
    // without observations leaves the choice open.
    if (selection_ == 2) {
        if (antennaASeen && antennaBSeen)
            throw NObsExcept("data from two antennae present");
        selection_ = antennaASeen ? 0 : antennaBSeen ? 1 : 2;
        antennaChosen_ = 1;
    }
}

int NObs::GetSelectedCount() const
{
    switch (selection_) {
    case 0: return count0_;
    case 1: return count1_;
    case 3: return count3_;
    default: return 0;
    }
}

// j is not checked here; callers must keep it within 0..GetSelectedCount() - 1.
int NObs::GetChannelEntry(int j) const
{
    int list = selection_ == 0 ? 0 : selection_ == 1 ? 1 : 3;
    return lists_[list][j].channel;
}

int NObs::GetPRN(int j) const { return Entry(j).prn.Get(); }
double NObs::GetPseudorange(int j) const { return Entry(j).pseudorange.Get(); }
double NObs::GetPseudorangeStdDev(int j) const { return Entry(j).pseudorangeStdDev.Get(); }
double NObs::GetCarrierPhase(int j) const { return Entry(j).carrierPhase.Get(); }
double NObs::GetCarrierPhaseStdDev(int j) const { return Entry(j).carrierPhaseStdDev.Get(); }
double NObs::GetDoppler(int j) const { return Entry(j).doppler.Get(); }
double NObs::GetCToNo(int j) const { return Entry(j).cToNo.Get(); }
double NObs::GetLockTime(int j) const { return Entry(j).lockTime.Get(); }
int NObs::GetTracking(int j) const { return Entry(j).tracking.Get(); }
nTrStat NObs::GetTrackingStatus(int j) const { return Entry(j).trackingStatus.Get(); }

// Takes a slot number of the table, unlike the getters above, which take a position in the
// selected list.
NObs::OBSDATA NObs::GetObsData(int r) const
{
    return records_[r];
}

void NObs::DescribeChannel(int r, std::string& out) const
{
    const ARRAY& a = records_[r];
    const nTrStat& s = a.trackingStatus.Get();
    static const char kCode[] = {'C', 'P', 'Y'};
    // Code types outside 0..2 print as a question mark instead of indexing past the table. PRN 7
    // with frequency 1 and code type 1 on antenna A reads "PRN  7 L2P Ant A".
    char code = s.codeType >= 0 && s.codeType <= 2 ? kCode[s.codeType] : '?';
    out = nFormat("PRN %2i L%1i%c Ant %c", a.prn.Get(), s.frequency + 1, code,
                  s.antenna == 1 ? 'B' : 'A');
}

// Returns a position in the list searched, not a slot number; the first match wins, and -1 means
// none.
int NObs::FindChannel(int prn, int frequency, int list) const
{
    int which = list;
    int count = list == 0 ? count0_ : list == 1 ? count1_ : count3_;
    if (list == 2)
        which = selection_ == 0 ? 0 : selection_ == 1 ? 1 : 3;
    for (int j = 0; j < count; ++j)
        if (lists_[which][j].prn == prn && lists_[which][j].frequency == frequency)
            return j;
    return -1;
}

// Walks the locked chain and returns the slot of match number n, counted from 0, so n = 1 asks for
// a second channel on the same signal. Antenna 2 accepts either antenna.
int NObs::FindLockedChannel(int prn, int frequency, int antenna, int n) const
{
    int seen = 0;
    for (int r = lockedHead_; r != kEndOfChain; r = records_[r].nextLocked) {
        const ARRAY& a = records_[r];
        const nTrStat& s = a.trackingStatus.Get();
        if (a.prn.Get() == prn && s.frequency == frequency && (antenna == 2 || s.antenna == antenna)) {
            if (seen == n)
                return r;
            ++seen;
        }
    }
    return -1;
}

int NObs::CountSatellites(unsigned kind) const
{
    static const int kRange[4][2] = {{1, 32}, {38, 61}, {33, 37}, {120, 139}};
    if (kind == 4)
        return GetSelectedCount();
    if (kind > 3)
        return 0;
    int count = 0;
    for (int prn = kRange[kind][0]; prn <= kRange[kind][1]; ++prn)
        for (int f = 0; f <= 1; ++f) {
            // Counts combinations of PRN, frequency and antenna. A satellite locked on both
            // frequencies of antenna A adds 2, but two channels on the same signal add 1, because
            // only match 0 is asked for. An undecided selection counts nothing.
            if ((selection_ == 0 || selection_ == 3) && FindLockedChannel(prn, f, 0, 0) >= 0)
                ++count;
            if ((selection_ == 1 || selection_ == 3) && FindLockedChannel(prn, f, 1, 0) >= 0)
                ++count;
        }
    return count;
}

int NObs::CheckPrns(nDataMsg& msg, int n)
{
    // Dropped observations leave the list shorter than the count announced.
    const int count = GetSelectedCount() < n ? GetSelectedCount() : n;
    for (int i = 0; i < count; ++i) {
        int prn = GetPRN(i);
        // The first PRN outside 0..138 ends the check, so at most one is reported per log.
        if (prn < 0 || prn > 138) {
            InvalidField(msg, 9 * i + 6, "prn", "value of %d", prn);
            return 0;
        }
    }
    return 1;
}

void NObs::CheckLimits(nDataMsg& msg, bool longSbasLock)
{
    const int count = GetSelectedCount();
    for (int i = 0; i < count; ++i) {
        const ARRAY& a = Entry(i);
        const bool l2 = a.trackingStatus.Get().frequency == 1;
        // The longer limit covers the 21-bit lock time of compressed records, which reaches just
        // under 65536 s.
        const double lockMax = longSbasLock && a.prn.Get() >= 120 ? 65536.0 : 28800.0;
        struct Check {
            int field;
            const char* name;
            double value, lo, hi;
        } checks[] = {
            {9 * i + 7, "pseudorange", a.pseudorange.Get(), -149896229.0, 149896229.0},
            {9 * i + 8, "psrstd", a.pseudorangeStdDev.Get(), 0.0, 300.1},
            {9 * i + 10, "adrstd", a.carrierPhaseStdDev.Get(), -0.25, 0.25},
            {9 * i + 11, l2 ? "L2 doppler" : "L1 doppler", a.doppler.Get(), l2 ? -22400.0 : -25000.0,
             l2 ? 22400.0 : 25000.0},
            {9 * i + 12, "CtoN", a.cToNo.Get(), 0.0, 90.0},
            {9 * i + 13, "locktime", a.lockTime.Get(), 0.0, lockMax},
        };
        // A value out of range is reported and the loop goes on, so one observation can give
        // several reports; its values stay as they are.
        for (const Check& c : checks) {
            if (c.value < c.lo)
                LimitExceeded(msg, c.field, c.name, c.value, c.lo);
            else if (c.value > c.hi)
                LimitExceeded(msg, c.field, c.name, c.value, c.hi);
        }
    }
}
