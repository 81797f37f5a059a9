#pragma once
// The two tables of the Az./El. view as plain text lines on a fixed grid (a
// 12-character label column, then one 8-character cell per satellite seen):
// the rise/set table with up to three passes per satellite, and one line per
// epoch with each satellite's azimuth and elevation. Times are written in
// the time system of the date/time server.

#include <cstdint>
#include <string>
#include <vector>

#include "indep/convert/dtserv.h"
#include "win/apps/trelvun/epoch/azelmgr.h"

using VTextLines = std::vector<std::string>;

// The 8-character cell of a rise or set time.
std::string sAzElTimeCell(const VDateTimeServer& server, const GPSTEMPS& time);
// The 8-character cell of a time in view: hh:mm (hours past 24 as they are),
// or whole seconds in GPS time.
std::string sAzElDurationCell(const VDateTimeServer& server, int64_t ticks);
// The time column of an epoch line (at most 9 characters).
std::string sAzElEpochTime(const VDateTimeServer& server, const GPSTEMPS& time);

class VAzElRiSeTable {
public:
    VAzElRiSeTable(const VAzElRiseSetManager& manager, const VDateTimeServer& server);
    // Adds the table's lines; returns true.
    bool BuildLines(VTextLines& lines) const;

private:
    void AddPass(VTextLines& lines, int pass, const std::string& separator) const;

    const VAzElRiseSetManager& manager_;
    const VDateTimeServer& server_;
    std::vector<int> columns_;
};

class VAzElAzElTable {
public:
    VAzElAzElTable(const VAzElRiseSetManager& manager, const VDateTimeServer& server, bool useObstructions);
    // Adds one line per epoch of the iterator (from its start); returns true.
    bool BuildLines(VTextLines& lines, VEpochIterator& epochs) const;

private:
    const VAzElRiseSetManager& manager_;
    const VDateTimeServer& server_;
    bool useObstructions_;
};
