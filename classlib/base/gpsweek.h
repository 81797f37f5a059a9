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

}  // namespace gpsweek
