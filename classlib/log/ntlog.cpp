/*
 * Keeps the running time and interval of a series of logs, and unpacks status words into fields.
 * Both time setters build a full time and pass it to UpdateInterval, which compares it with the
 * previous log; SetTime also uses that log to find the 1024-week period. Status values with a
 * limited range are checked before they are stored.
 */
#include "classlib/log/ntlog.h"

#include <cmath>

void nTLog::SetTime(int week, double seconds)
{
    UpdateInterval(nResolveWeek(week, seconds, current, reference_));
    timeSet = 1;
}

void nTLog::SetTimeFullWeek(int week, double seconds)
{
    nTime t;
    t.SetGPSTime(week, seconds);
    UpdateInterval(t);
    fullWeekSet = 1;
    timeSet = 1;
}

void nTLog::UpdateInterval(const nTime& t)
{
    if (!current.IsSet()) {
        interval = 0.0;
        first = t;
        current = t;
        return;
    }
    double dt = t - current;
    // Cuts to five decimals, with a nudge so that rounding noise does not drop a step: 0.19999999
    // s becomes 0.2 and not 0.19999.
    interval = std::trunc((dt + 1e-7) * 100000.0) / 100000.0;
    if (std::fabs(lastInterval - interval) < 0.0005)
        intervalStatus = kSame;
    else
        intervalStatus = intervalCount < 2 ? kStarting : kChanged;
    // minInterval needs at least four logs: with logs at 0, 1, 2 and 3 s the count reaches 2 at
    // the third, and only the fourth, whose interval equals the one before, lowers the minimum to
    // 1.
    if (intervalCount < 2)
        ++intervalCount;
    else if (interval != 0.0 && interval == lastInterval && interval < minInterval)
        minInterval = interval;
    lastInterval = interval;
    current = t;
}

int nSolnSt::Set(nDataMsg& msg, int v, int field)
{
    set = 1;
    if (v < 0 || v > 11) {
        InvalidField(msg, field, "solution status", "value of %d", v);
        return 0;
    }
    value = v;
    return 1;
}

void nPositionType::Set(int v)
{
    set = 1;
    if (v < 0 || v > 12)
        throw nPositionTypeExcept("Invalid Position Type");
    value = v;
}

void nRtkStatus::Set(unsigned status, unsigned type)
{
    set = 1;
    positionType = static_cast<int>(type);
    // Types 3, 4 and 8 each get their own stretch of rtkState: 1 to 9, 10 to 22 and 23 to 31.
    // Types 5, 9 and 10 leave the earlier state in place.
    switch (type) {
    case 3:
        if (status > 8)
            throw nRtkStatusExcept("Invalid RT20 value of %2i", static_cast<int>(status));
        rtkState = static_cast<int>(status) + 1;
        break;
    case 4:
        if (status > 12)
            throw nRtkStatusExcept("Invalid RT2 value of %2i", static_cast<int>(status));
        rtkState = static_cast<int>(status) + 10;
        break;
    case 8:
        if (status > 8)
            throw nRtkStatusExcept("Invalid RT10 value of %2i", static_cast<int>(status));
        rtkState = static_cast<int>(status) + 23;
        break;
    case 5:
    case 9:
    case 10:
        break;
    default:
        if (type <= 12)
            rtkState = 0;
        break;
    }
}

nSelfTst::nSelfTst()
{
    flag[8] = flag[9] = flag[10] = 1;
}

void nSelfTst::Set(unsigned w)
{
    word = w;
    for (int b = 0; b < 27; ++b)
        flag[b] = static_cast<int>((w >> b) & 1u);
    counter[0] = 0;
    counter[2] = 0;
}

namespace {
// Bits lo to hi, both included; the span must stay below 32 bits, since the mask shifts by it.
int bits(unsigned w, int lo, int hi)
{
    return static_cast<int>((w >> lo) & ((1u << (hi - lo + 1)) - 1));
}
}  // namespace

// Fields are stored as they are checked, so an exception leaves those after the refused one at
// their earlier values.
void nTrStat::SetOem3(unsigned w)
{
    statusWord = w;
    int v = bits(w, 0, 3);
    if (v > 11)
        throw nTrStatSetExcept("tracking state");
    trackingState = v;
    v = bits(w, 4, 8);
    if (v > 24)
        throw nTrStatSetExcept("channel number of %i", v);
    channel = v;
    flagA = bits(w, 9, 9);
    flagB = bits(w, 10, 10);
    flagC = bits(w, 11, 11);
    v = bits(w, 12, 14);
    if (v > 6)
        throw nTrStatSetExcept("correlator spacing");
    correlatorSpacing = v;
    v = bits(w, 15, 17);
    if (v > 3)
        throw nTrStatSetExcept("system type");
    systemType = v;
    antenna = bits(w, 18, 18);
    flagD = bits(w, 19, 19);
    frequency = bits(w, 20, 20);
    codeType = bits(w, 21, 22);
    flagE = 0;
    flagF = bits(w, 23, 23);
    flagG = bits(w, 31, 31);
}

void nTrStat::SetOem4(unsigned w)
{
    statusWord = w;
    int v = bits(w, 0, 4);
    if (v > 19)
        throw nTrStatSetExcept("tracking state");
    trackingState = v;
    channel = bits(w, 5, 9);
    flagA = bits(w, 10, 10);
    flagB = bits(w, 11, 11);
    flagC = bits(w, 12, 12);
    v = bits(w, 13, 15);
    if (v > 6)
        throw nTrStatSetExcept("correlator spacing");
    correlatorSpacing = v;
    systemType = bits(w, 16, 18);
    antenna = 0;
    flagD = bits(w, 20, 20);
    frequency = bits(w, 21, 22);
    codeType = bits(w, 23, 25);
    flagE = bits(w, 27, 27);
    flagF = 0;
    flagG = bits(w, 31, 31);
    flagH = bits(w, 28, 28);
}

double GlonassL1(int k) { return 1602.0e6 + k * 0.5625e6; }
double GlonassL2(int k) { return 1246.0e6 + k * 0.4375e6; }

void nTrStat::SetGlonassChannel(int k5)
{
    // Values 25 to 31 stand for negative channels: 30 becomes -2, which on L1 is 1600.875 MHz. The
    // band comes from frequency, so the tracking word must be decoded first.
    int k = (k5 & 31) > 24 ? (k5 & 31) - 32 : (k5 & 31);
    glonassFrequency.Set(frequency == 0 ? GlonassL1(k) : GlonassL2(k));
}

double nTrStat::GetFrequency() const
{
    if (systemType == 1) {
        if (!glonassFrequency.IsSet())
            throw nTrStatSetExcept("No Glonass Frequency available in RGEC/RGED");
        return glonassFrequency.Get();
    }
    return frequency == 0 ? kGpsL1 : kGpsL2;
}
