#pragma once
// A file time as the handheld and desktop file calls carry it: 100 ns
// intervals since 1601-01-01 UTC, in two 32-bit halves; and the broken-down
// calendar time the handheld keeps its records' times in.

#include <chrono>
#include <cstdint>

struct FILETIME {
    uint32_t dwLowDateTime;
    uint32_t dwHighDateTime;
};

struct SYSTEMTIME {
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDayOfWeek;  // 0 Sunday
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};

namespace os {

// No time-zone change either way. False for fields out of range (month 13,
// day 31 of April, a year before 1601 or after 30827), leaving *out alone.
bool SystemTimeToFileTime(const SYSTEMTIME& in, FILETIME* out);
bool FileTimeToSystemTime(const FILETIME& in, SYSTEMTIME* out);

// The current clock's time (os::CurrentClock) in the process's local zone.
SYSTEMTIME LocalSystemTime();
// A calendar time as a file time (UTC).
FILETIME ToFileTime(std::chrono::system_clock::time_point t);

}  // namespace os
