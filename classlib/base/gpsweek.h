#pragma once
// The one rule for GPS weeks that an input carries in 10 bits (week mod 1024).
// A 10-bit week is taken in the period of the best reference the input
// offers: a full week or date elsewhere in the same input, then the
// computation span, and only then today. With a reference the nearest full
// week wins; with none, the latest one not after today plus a few weeks (an
// almanac may be issued for the coming weeks, never for years ahead).

namespace gpsweek {

constexpr int kPeriod = 1024;
// How far past today a file without reference may still lie.
constexpr int kWeeksAheadOfToday = 4;
constexpr int kNoReference = -1;

constexpr bool IsTenBit(int week) { return week >= 0 && week < kPeriod; }

// The full week of week10's period nearest referenceWeek; at a distance of
// exactly half a period the later one; never before week 0.
int Nearest(int week10, int referenceWeek);

// The latest full week of week10's period not after latestWeek (never below
// week10 itself).
int NotAfter(int week10, int latestWeek);

// The rule: Nearest(referenceWeek) when the input or the computation span
// gives one (>= 0), else NotAfter(currentWeek + kWeeksAheadOfToday).
int Resolve(int week10, int referenceWeek, int currentWeek);

constexpr double kHalfWeekSeconds = 302400.0;

// The full week of a time of week `seconds` that lies within half a week of
// the time `referenceSeconds` of `referenceWeek`: an ephemeris' reference
// time beside the time it was sent, a first observation beside its
// ephemeris. Across the start of a week it is the week after or before;
// never before week 0.
constexpr int WeekNear(int referenceWeek, double referenceSeconds, double seconds)
{
    const double d = seconds - referenceSeconds;
    const int week = d > kHalfWeekSeconds ? referenceWeek - 1 : d < -kHalfWeekSeconds ? referenceWeek + 1 : referenceWeek;
    return week < 0 ? 0 : week;
}

}  // namespace gpsweek
