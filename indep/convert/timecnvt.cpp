/*
 * Converts instants between day number plus ticks, calendar date, GPS time and text. vJulianToGPS
 * and vGPSToJulian are the hinge: one adds the leap seconds, the other takes them off, and the
 * other conversions to and from GPS time pass through them. Where arithmetic can leave the day,
 * floored division moves the carry or borrow into the day number. Texts are built as strings first
 * and then copied by one helper that checks the caller's buffer.
 */
#include "indep/convert/timecnvt.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <istream>
#include <string>

#include "classlib/base/calendar.h"
#include "classlib/base/numparse.h"
#include "indep/convert/leapsec.h"
#include "indep/except/pointer.h"
#include "indep/math/intdiv.h"
#include "indep/strutil/numtext.h"

namespace {

// The strict comparison leaves room for the terminating NUL: a 10-character date needs 11 bytes.
// outSize is tested for being positive first, because a negative value cast to size_t would pass
// as huge.
void putText(const std::string& text, char* out, int outSize) {
    vAssert(outSize > 0 && static_cast<std::size_t>(outSize) > text.size());
    boCopyBounded(VXCheckPtr(out), static_cast<std::size_t>(outSize), text);
}

std::string dateText(const JULIANDATE& julian) {
    GREGORIANDATE date;
    long unused;
    vJulianToGregorian(julian, &date, &unused);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d", static_cast<int>(date.year), date.month, date.day);
    return buffer;
}

std::string timeText(const JULIANDATE& julian, int decimals) {
    vAssert(decimals >= 0);
    int hours, minutes;
    float seconds;
    vSplitDayTime(static_cast<long>(julian.timeOfDay), &hours, &minutes, &seconds);
    float scale = std::pow(10.0f, static_cast<float>(decimals));
    // Cuts the seconds instead of rounding, so 59.99 without decimals shows 59 and not 60. The
    // 0.0001 lifts hundredths that a float holds slightly too low over the floor: 56.78 gives
    // floor(5678.01) / 100.
    float shown = std::floor((seconds + 0.0001f) * scale) / scale;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:", hours, minutes);
    return buffer + strFormatFixed(shown, decimals, decimals == 0 ? 2 : decimals + 3, true);
}

}  // namespace

int32_t lJulianDayNumber(int year, int month, int day) {
    return static_cast<int32_t>(calendar::DaysFromCivil(year, month, day) + calendar::kJulianDayOfUnixEpoch);
}

bool boIsLeapYear(int year) { return calendar::IsLeapYear(year); }

int iJulianWeekday(long day) { return static_cast<int>(lFloorMod(day, 7)); }

int iGPSWeekday(long day) { return (iJulianWeekday(day) + 1) % 7; }

void vGregorianToJulian(const GREGORIANDATE& date, JULIANDATE* julian) {
    VXCheckPtr(julian);
    julian->day = lJulianDayNumber(date.year, date.month, date.day);
    julian->timeOfDay = 0;
}

// The time of day is passed through unreduced, so 8640000 ticks do not advance the date here as
// they do in vJulianToGPS.
void vJulianToGregorian(const JULIANDATE& julian, GREGORIANDATE* date, long* timeOfDay) {
    VXCheckPtr(date);
    VXCheckPtr(timeOfDay);
    const calendar::Date civil = calendar::CivilFromDays(int64_t{julian.day} - calendar::kJulianDayOfUnixEpoch);
    date->day = static_cast<uint8_t>(civil.day);
    date->month = static_cast<uint8_t>(civil.month);
    date->year = static_cast<int32_t>(civil.year);
    date->weekday = static_cast<uint8_t>(iJulianWeekday(julian.day));
    *timeOfDay = static_cast<long>(julian.timeOfDay);
}

// The leap seconds go in first, as they can move the instant into the next day or week. For
// 2000-01-01 with 13 of them, day 2451545 is 7300 days past the epoch: week 1042, weekday 6, time
// 51840000 + 1300.
void vJulianToGPS(const JULIANDATE& julian, GPSTEMPS* time) {
    VXCheckPtr(time);
    // Whole days in the time of day (a full day included) carry into the day.
    int64_t ticks = int64_t{julian.timeOfDay} + int64_t{iLeapSecondsAtUTC(julian)} * kTicksPerSecond;
    int64_t day = julian.day + lFloorDiv(ticks, kTicksPerDay);
    int64_t timeOfDay = lFloorMod(ticks, kTicksPerDay);
    // Floored, so the day before the epoch gives week -1 and not week 0.
    int64_t week = lFloorDiv(day - kGPSEpochJulianDay, 7);
    *time = GPSTEMPS(static_cast<int16_t>(week),
                     static_cast<int32_t>(iGPSWeekday(static_cast<long>(day)) * int64_t{kTicksPerDay} + timeOfDay));
}

// The inserted second has no reading of its own: at the end of 2016 it still has count 17 and
// comes out as 00:00:00 of January 1, like the second after it. The plain / and % rely on GPSTEMPS
// holding a time of week that is not negative.
void vGPSToJulian(const GPSTEMPS& time, JULIANDATE* julian) {
    VXCheckPtr(julian);
    GPSTEMPS utc = time;
    utc -= iLeapSecondsAtGPS(time) * kTicksPerSecond;
    julian->day = static_cast<int32_t>(utc.GetTimeOfWeek() / kTicksPerDay + int64_t{utc.GetWeek()} * 7 + kGPSEpochJulianDay);
    julian->timeOfDay = static_cast<uint32_t>(utc.GetTimeOfWeek() % kTicksPerDay);
}

void vGregorianToGPS(const GREGORIANDATE& date, GPSTEMPS* time) {
    JULIANDATE julian;
    vGregorianToJulian(date, &julian);
    vJulianToGPS(julian, time);
}

void vGregorianTimeToGPS(const GREGORIANDATE& date, int hours, int minutes, int seconds, int hundredths,
                         GPSTEMPS* time) {
    VXCheckPtr(time);
    // The time of day goes in before the leap seconds are looked up, so an
    // instant just after a leap step gets the new count.
    JULIANDATE julian;
    vGregorianToJulian(date, &julian);
    int64_t ticks = ((int64_t{hours} * 60 + minutes) * 60 + seconds) * kTicksPerSecond + hundredths;
    julian.day = static_cast<int32_t>(julian.day + lFloorDiv(ticks, kTicksPerDay));
    julian.timeOfDay = static_cast<uint32_t>(lFloorMod(ticks, kTicksPerDay));
    vJulianToGPS(julian, time);
}

void vGPSToGregorian(const GPSTEMPS& time, GREGORIANDATE* date) {
    JULIANDATE julian;
    vGPSToJulian(time, &julian);
    long timeOfDay;
    vJulianToGregorian(julian, date, &timeOfDay);
}

// Hours wrap at a day: 9000000 ticks, 25 hours, give 1:00:00. 4529678 ticks give 12, 34 and 56.78.
void vSplitDayTime(long ticks, int* hours, int* minutes, float* seconds) {
    VXCheckPtr(hours);
    VXCheckPtr(minutes);
    VXCheckPtr(seconds);
    uint32_t unsignedTicks = static_cast<uint32_t>(ticks);
    uint32_t whole = unsignedTicks / kTicksPerSecond;
    float fraction = static_cast<float>(unsignedTicks % kTicksPerSecond) / kTicksPerSecond;
    *hours = static_cast<int>((whole % 86400) / 3600);
    *minutes = static_cast<int>((whole % 3600) / 60);
    *seconds = static_cast<float>(whole % 60) + fraction;
}

// Each field is tried only after the one before it was read, so the returned count is a leading
// run. Nothing is range-checked: 25:00:00 gives 9000000. The added 0.001 s keeps products such as
// 0.29 * 100, just under 29 in a double, from being cut to 28.
int iTimeTextToTicks(const char* text, unsigned long* ticks) {
    VXCheckPtr(text);
    VXCheckPtr(ticks);
    long hours = 0, minutes = 0;
    double seconds = 0;
    int fields = 0;
    const char* p = text;
    if (boScanInt(p, hours)) {
        ++fields;
        if (*p == ':' && boScanInt(++p, minutes)) {
            ++fields;
            if (*p == ':' && boScanDouble(++p, seconds))
                ++fields;
        }
    }
    *ticks = static_cast<unsigned long>((hours * 3600 + minutes * 60) * kTicksPerSecond +
                                        static_cast<long>((seconds + 0.001) * kTicksPerSecond));
    return fields;
}

void vDateTextToJulian(JULIANDATE* julian, const char* text) {
    VXCheckPtr(julian);
    VXCheckPtr(text);
    long fields[3] = {0, 0, 0};
    const char* p = text;
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && *p++ != '/')
            break;
        if (!boScanInt(p, fields[i]))
            break;
    }
    julian->day = lJulianDayNumber(static_cast<int>(fields[0]), static_cast<int>(fields[1]), static_cast<int>(fields[2]));
    julian->timeOfDay = 0;
}

// Sets only the time of day and leaves the day alone; the field count is dropped, so text without
// a leading number means midnight.
void vTimeTextToJulian(JULIANDATE* julian, const char* text) {
    VXCheckPtr(julian);
    unsigned long ticks = 0;
    iTimeTextToTicks(text, &ticks);
    julian->timeOfDay = static_cast<uint32_t>(ticks);
}

void vDateTimeTextToJulian(JULIANDATE* julian, const char* text) {
    VXCheckPtr(text);
    const char* blank = std::strchr(text, ' ');
    vAssert(blank != nullptr);
    std::string date(text, blank);
    vDateAndTimeTextToJulian(julian, date.c_str(), blank + 1);
}

void vDateAndTimeTextToJulian(JULIANDATE* julian, const char* date, const char* time) {
    vAssert(VXCheckPtr(date)[0] != '\0' && VXCheckPtr(time)[0] != '\0');
    // The date must go first: it resets the time of day, which the second call then fills in.
    vDateTextToJulian(julian, date);
    vTimeTextToJulian(julian, time);
}

void vRealToJulian(JULIANDATE* julian, long double days) {
    VXCheckPtr(julian);
    int64_t day = static_cast<int64_t>(days);
    // Rounds to the nearest tick, which can reach a full day and carries below. For -0.25 the day
    // truncates to 0 with -2160000 ticks, which becomes day -1 and 6480000.
    int64_t timeOfDay = static_cast<int64_t>(std::floor((days - day) * kTicksPerDay + 0.5L));
    day += lFloorDiv(timeOfDay, kTicksPerDay);
    julian->day = static_cast<int32_t>(day);
    julian->timeOfDay = static_cast<uint32_t>(lFloorMod(timeOfDay, kTicksPerDay));
}

// Quotient and fmod both go toward zero, so a total of -1 leaves week 0 and remainder -1, which
// the range assertion in vWeekSecondsToJulian rejects.
void vGPSSecondsToJulian(JULIANDATE* julian, double seconds) {
    int week = static_cast<int>(seconds / kSecondsPerWeek);
    vWeekSecondsToJulian(julian, week, std::fmod(seconds, kSecondsPerWeek));
}

void vWeekSecondsToJulian(JULIANDATE* julian, int week, double secondsOfWeek) {
    // The slack admits values that rounding pushed just past either end of the week; the cast
    // below drops fractions of a tick.
    vAssert(secondsOfWeek >= -1e-7 && secondsOfWeek <= 604800.0000001);
    GPSTEMPS time(static_cast<int16_t>(week), static_cast<int32_t>(secondsOfWeek * kTicksPerSecond));
    vGPSToJulian(time, julian);
}

long double dJulianToReal(const JULIANDATE& julian) {
    return julian.day + static_cast<long double>(julian.timeOfDay) / kTicksPerDay;
}

long double dJulianToGPSSeconds(const JULIANDATE& julian) {
    GPSTEMPS time;
    vJulianToGPS(julian, &time);
    // The week counts as unsigned 16 bits here, so week -1 enters as 65535.
    return static_cast<long double>(time.GetTimeOfWeek()) / kTicksPerSecond +
           static_cast<long double>(static_cast<uint16_t>(time.GetWeek())) * kSecondsPerWeek;
}

// Works from the stored day and ticks alone; no leap seconds are added, unlike in
// dJulianToGPSSeconds.
long double dJulianToSecondsOfWeek(const JULIANDATE& julian) {
    return (static_cast<long double>(iGPSWeekday(julian.day)) * kTicksPerDay + julian.timeOfDay) / kTicksPerSecond;
}

int iJulianToGPSWeek(const JULIANDATE& julian) {
    GPSTEMPS time;
    vJulianToGPS(julian, &time);
    return time.GetWeek();
}

char* lpszJulianDateText(const JULIANDATE& julian, char* out, int outSize) {
    putText(dateText(julian), out, outSize);
    return out;
}

char* lpszJulianTimeText(const JULIANDATE& julian, char* out, int outSize, int decimals) {
    putText(timeText(julian, decimals), out, outSize);
    return out;
}

char* lpszJulianDateTimeText(const JULIANDATE& julian, char* out, int outSize, int decimals) {
    putText(dateText(julian) + " " + timeText(julian, decimals), out, outSize);
    return out;
}

void vFormatElapsedTime(const GPSTEMPS& span, char* out, int outSize) {
    int64_t ticks = span.Ticks();
    // The sign is split off first, since / and % on a negative count would carry a minus into the
    // separate parts.
    int64_t seconds = (ticks < 0 ? -ticks : ticks) / kTicksPerSecond;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%02lld:%02lld:%02lld", ticks < 0 ? "-" : "",
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds % 3600 / 60),
                  static_cast<long long>(seconds % 60));
    putText(buffer, out, outSize);
}

void vAddJulian(JULIANDATE* julian, const JULIANDATE& other) {
    VXCheckPtr(julian);
    int64_t ticks = int64_t{julian->timeOfDay} + other.timeOfDay;
    julian->day = static_cast<int32_t>(julian->day + other.day + lFloorDiv(ticks, kTicksPerDay));
    julian->timeOfDay = static_cast<uint32_t>(lFloorMod(ticks, kTicksPerDay));
}

void vSubtractJulian(JULIANDATE* julian, const JULIANDATE& other) {
    VXCheckPtr(julian);
    // Widened to a signed type before subtracting, so 0 - 1 is -1 and borrows a day instead of
    // wrapping around.
    int64_t ticks = int64_t{julian->timeOfDay} - other.timeOfDay;
    julian->day = static_cast<int32_t>(julian->day - other.day + lFloorDiv(ticks, kTicksPerDay));
    julian->timeOfDay = static_cast<uint32_t>(lFloorMod(ticks, kTicksPerDay));
}

void vWriteJulian(std::ostream& out, const JULIANDATE& julian) {
    GPSTEMPS time;
    vJulianToGPS(julian, &time);
    out << time;
}

void vReadJulian(std::istream& in, JULIANDATE* julian) {
    VXCheckPtr(julian);
    GPSTEMPS time;
    // A failed read leaves julian as it was; the caller has to check the stream.
    if (in >> time)
        vGPSToJulian(time, julian);
}
