#include "indep/convert/leapsec.h"

#include <algorithm>
#include <vector>

#include "indep/convert/gpstemps.h"
#include "indep/convert/timecnvt.h"

namespace {

struct LeapStep {
    int32_t julianDay;  // first UTC day of the new count
    int count;
};

std::vector<LeapStep> buildTable() {
    struct {
        int year, month, day, count;
    } const steps[] = {
        {1981, 7, 1, 1},  {1982, 7, 1, 2},  {1983, 7, 1, 3},  {1985, 7, 1, 4},  {1988, 1, 1, 5},
        {1990, 1, 1, 6},  {1991, 1, 1, 7},  {1992, 7, 1, 8},  {1993, 7, 1, 9},  {1994, 7, 1, 10},
        {1996, 1, 1, 11}, {1997, 7, 1, 12}, {1999, 1, 1, 13}, {2006, 1, 1, 14}, {2009, 1, 1, 15},
        {2012, 7, 1, 16}, {2015, 7, 1, 17}, {2017, 1, 1, 18},
    };
    std::vector<LeapStep> table;
    for (const auto& s : steps)
        table.push_back({lJulianDayNumber(s.year, s.month, s.day), s.count});
    return table;
}

std::vector<LeapStep>& table() {
    static std::vector<LeapStep> steps = buildTable();
    return steps;
}

std::optional<int> gFixed;

}  // namespace

void vAddLeapSecond(int year, int month, int day, int count) {
    LeapStep step{lJulianDayNumber(year, month, day), count};
    auto& steps = table();
    auto at = std::lower_bound(steps.begin(), steps.end(), step,
                               [](const LeapStep& a, const LeapStep& b) { return a.julianDay < b.julianDay; });
    if (at != steps.end() && at->julianDay == step.julianDay)
        at->count = count;
    else
        steps.insert(at, step);
}

void vSetFixedLeapSeconds(std::optional<int> count) { gFixed = count; }

std::optional<int> GetFixedLeapSeconds() { return gFixed; }

int iLeapSecondsAtUTC(const JULIANDATE& utc) {
    if (gFixed)
        return *gFixed;
    int count = 0;
    for (const LeapStep& step : table())
        if (utc.day >= step.julianDay)
            count = step.count;
    return count;
}

int iLeapSecondsAtGPS(const GPSTEMPS& gps) {
    if (gFixed)
        return *gFixed;
    int count = 0;
    for (const LeapStep& step : table()) {
        // The step's first UTC second, on the GPS scale of the new count.
        int64_t stepTicks = int64_t{step.julianDay - kGPSEpochJulianDay} * kTicksPerDay + int64_t{step.count} * kTicksPerSecond;
        if (gps.Ticks() >= stepTicks)
            count = step.count;
    }
    return count;
}
