#pragma once
// One session of a receiver schedule: the log group it logs, that group's
// site, position and logs, its start and stop times of day and its weekdays.

#include <cstdint>

#include "indep/convert/gpstemps.h"
#include "win/apps/dunmoth/quintabe/records.h"

struct ScheduleInformationBlock {
    char name[10] = {};  // the log group's name, at most 9 characters
    StaticSiteInfoBlock site;
    PositionInfoBlock position;
    GPSTEMPS start;
    GPSTEMPS stop;
    uint8_t weekdays[7] = {};  // Sunday first; non-zero: the session runs that day
    int32_t logCount = 0;      // as read from a file; writing uses logs.size()
    int32_t reserved1 = 0;     // kept as read, used nowhere
    int32_t reserved2 = 0;
    LogInfoList logs;

    bool operator==(const ScheduleInformationBlock&) const = default;
};

// Whether two sessions carry the same configuration, so that one receiver
// group serves both: same name, logs (index, trigger, period), site and
// position. Times and weekdays do not count.
bool SameSessionSetup(const ScheduleInformationBlock& a, const ScheduleInformationBlock& b);

// The parts of that test. Logs: index, trigger and period of each, in order.
// Site: status, texts, antenna height, minimum satellites, elevation mask.
// Position: status, then the coordinates (status 1) or the averaging (status 2).
bool SameLogList(const LogInfoList& a, const LogInfoList& b);
bool SameSiteInfo(const StaticSiteInfoBlock& a, const StaticSiteInfoBlock& b);
bool SamePositionInfo(const PositionInfoBlock& a, const PositionInfoBlock& b);
