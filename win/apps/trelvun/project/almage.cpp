#include "win/apps/trelvun/project/almage.h"

#include "classlib/base/gpsweek.h"

int iAlmanacAgeDays(const VAlmanac& almanac, const GPSTEMPS& now) {
    GPSTEMPS reference;
    for (unsigned short slot = 1; slot <= 32; ++slot) {
        const VAlmanacStruct* r = almanac.GetStruct(slot);
        const int week = r->reference.GetWeek();
        if (r->PRN == 0 || week < 1 || week > 9998) continue;
        const int full = gpsweek::IsTenBit(week) ? gpsweek::Resolve(week, gpsweek::kNoReference, now.GetWeek()) : week;
        reference = GPSTEMPS(static_cast<int16_t>(full), r->reference.GetTimeOfWeek());
        break;
    }
    const int64_t ticks = now.Ticks() - reference.Ticks();
    // Whole days, rounded towards zero like the age the user reads.
    return static_cast<int>(ticks / kTicksPerDay);
}
