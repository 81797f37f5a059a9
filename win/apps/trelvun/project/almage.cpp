/*
 * Gives an almanac's age by putting its reference week on the same full count as the current time
 * and subtracting ticks.
 */
#include "win/apps/trelvun/project/almage.h"

#include "classlib/base/gpsweek.h"

int iAlmanacAgeDays(const VAlmanac& almanac, const GPSTEMPS& now) {
    GPSTEMPS reference;
    if (bAlmanacReference(almanac, reference)) {
        const int week = reference.GetWeek();
        // A week that is not ten-bit is already full and stays as it is.
        const int full = gpsweek::IsTenBit(week) ? gpsweek::Resolve(week, gpsweek::kNoReference, now.GetWeek()) : week;
        reference = GPSTEMPS(static_cast<int16_t>(full), reference.GetTimeOfWeek());
    }
    const int64_t ticks = now.Ticks() - reference.Ticks();
    // Whole days, rounded towards zero like the age the user reads.
    return static_cast<int>(ticks / kTicksPerDay);
}
