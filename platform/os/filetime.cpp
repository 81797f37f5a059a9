/*
 * Converts between calendar fields, 100 ns tick counts split into two halves, and the clock's time
 * points. Both calendar conversions go through a day count relative to 1970, shifted by
 * kDays1601To1970 to the file-time origin, and treat the time of day as a plain remainder. Only
 * the local-time function applies a time zone.
 */
#include "platform/os/filetime.h"

#include <ctime>

#include "platform/os/clock.h"

namespace os {

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerMs = 10'000;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kDays1601To1970 = 134774;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's method).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years run from March, which puts the leap day last. 1970-01-01 thus falls in year 1969: era
    // 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil: splits the day count into 400-year eras of 146097 days, then year,
// March-based month and day.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last term matters on an era's final day:
    // doe 146096 gives 145999 / 365 = 399, where without it the year would come out as 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// The month must be 1 to 12, since it indexes the table. Century years are leap only when
// divisible by 400: 2000 is, 1900 is not.
unsigned DaysInMonth(int64_t y, unsigned m)
{
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

}  // namespace

bool SystemTimeToFileTime(const SYSTEMTIME& in, FILETIME* out)
{
    // The month is tested before DaysInMonth uses it. wDayOfWeek is ignored. Through year 30827
    // the tick count stays below 2^63, so the signed arithmetic below cannot overflow.
    if (!out || in.wYear < 1601 || in.wYear > 30827 || in.wMonth < 1 || in.wMonth > 12 || in.wDay < 1 ||
        in.wDay > DaysInMonth(in.wYear, in.wMonth) || in.wHour > 23 || in.wMinute > 59 || in.wSecond > 59 ||
        in.wMilliseconds > 999)
        return false;
    const int64_t days = DaysFromCivil(in.wYear, in.wMonth, in.wDay) + kDays1601To1970;
    const int64_t seconds = days * 86400 + in.wHour * 3600 + in.wMinute * 60 + in.wSecond;
    const auto ticks = static_cast<uint64_t>(seconds * kTicksPerSecond + in.wMilliseconds * kTicksPerMs);
    out->dwLowDateTime = static_cast<uint32_t>(ticks);
    out->dwHighDateTime = static_cast<uint32_t>(ticks >> 32);
    return true;
}

bool FileTimeToSystemTime(const FILETIME& in, SYSTEMTIME* out)
{
    const uint64_t ticks = (static_cast<uint64_t>(in.dwHighDateTime) << 32) | in.dwLowDateTime;
    if (!out || ticks >= 0x8000000000000000ull)
        return false;
    const auto t = static_cast<int64_t>(ticks);
    const int64_t seconds = t / kTicksPerSecond;
    const int64_t days = seconds / 86400;
    const int64_t rest = seconds % 86400;
    int64_t y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(days - kDays1601To1970, y, m, d);
    // Tick counts just below 2^63 reach into year 30828, which SystemTimeToFileTime would refuse.
    if (y > 30827)
        return false;
    out->wYear = static_cast<uint16_t>(y);
    out->wMonth = static_cast<uint16_t>(m);
    out->wDay = static_cast<uint16_t>(d);
    out->wDayOfWeek = static_cast<uint16_t>((days + 1) % 7);  // 1601-01-01 was a Monday
    out->wHour = static_cast<uint16_t>(rest / 3600);
    out->wMinute = static_cast<uint16_t>(rest / 60 % 60);
    out->wSecond = static_cast<uint16_t>(rest % 60);
    // Ticks short of a whole millisecond are dropped, so converting back can give a slightly
    // earlier file time.
    out->wMilliseconds = static_cast<uint16_t>(t % kTicksPerSecond / kTicksPerMs);
    return true;
}

SYSTEMTIME LocalSystemTime()
{
    // Read once, so that the seconds and the milliseconds come from the same instant.
    const auto now = CurrentClock().Now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    SYSTEMTIME st{};
    st.wYear = static_cast<uint16_t>(local.tm_year + 1900);
    st.wMonth = static_cast<uint16_t>(local.tm_mon + 1);
    st.wDayOfWeek = static_cast<uint16_t>(local.tm_wday);
    st.wDay = static_cast<uint16_t>(local.tm_mday);
    st.wHour = static_cast<uint16_t>(local.tm_hour);
    st.wMinute = static_cast<uint16_t>(local.tm_min);
    st.wSecond = static_cast<uint16_t>(local.tm_sec);
    st.wMilliseconds = static_cast<uint16_t>(ms < 0 ? ms + 1000 : ms);
    return st;
}

FILETIME ToFileTime(std::chrono::system_clock::time_point t)
{
    // Detail finer than a microsecond is lost: 1.5 ms after the 1970 origin adds 15000 ticks.
    // Times before 1601 become zero.
    const int64_t ticks =
        std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count() * 10 +
        kDays1601To1970 * 86400 * kTicksPerSecond;
    const auto u = static_cast<uint64_t>(ticks < 0 ? 0 : ticks);
    return {static_cast<uint32_t>(u), static_cast<uint32_t>(u >> 32)};
}

}  // namespace os
