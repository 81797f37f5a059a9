/*
 * Turns a 10-bit week into a full one by its distance, mod 1024, from another week.
 */
#include "classlib/base/gpsweek.h"

namespace gpsweek {

namespace {

int low10(int week) { return ((week % kPeriod) + kPeriod) % kPeriod; }

}  // namespace

int Nearest(int week10, int referenceWeek) {
    int distance = ((referenceWeek - low10(week10)) % kPeriod + kPeriod) % kPeriod;
    // Week 300 near 2300: distance 976 becomes -48, giving 2348.
    if (distance >= kPeriod / 2) distance -= kPeriod;
    const int week = referenceWeek - distance;
    return week < 0 ? week + kPeriod : week;  // no week before the GPS epoch
}

int NotAfter(int week10, int latestWeek) {
    const int low = low10(week10);
    if (latestWeek <= low) return low;
    // Week 300 with latest 2304: 2004 % 1024 is 980, giving 1324.
    return latestWeek - (latestWeek - low) % kPeriod;
}

int Resolve(int week10, int referenceWeek, int currentWeek) {
    if (referenceWeek >= 0) return Nearest(week10, referenceWeek);
    return NotAfter(week10, currentWeek + kWeeksAheadOfToday);
}

}  // namespace gpsweek
