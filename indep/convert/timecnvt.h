#pragma once
// Conversions between GPS time, Julian day numbers with a time of day and the
// Gregorian calendar, and their texts. Calendar dates are UTC: GPS time runs
// ahead by the leap seconds in force (leapsec.h).
//
// Null result pointers and impossible requests are assertions (VXAssert).
// Texts are written into caller buffers of outSize bytes; a text that does not
// fit is an assertion, never an overflow.

#include <cstdint>
#include <iosfwd>

#include "indep/convert/gpstemps.h"

struct JULIANDATE {
    int32_t day = 0;         // Julian day number
    uint32_t timeOfDay = 0;  // ticks since midnight
    friend bool operator==(const JULIANDATE&, const JULIANDATE&) = default;
};

struct GREGORIANDATE {
    int32_t year = 0;
    uint8_t month = 0;    // 1..12
    uint8_t day = 0;      // 1..31
    uint8_t weekday = 0;  // 0 Monday .. 6 Sunday
};

int32_t lJulianDayNumber(int year, int month, int day);

bool boIsLeapYear(int year);
int iJulianWeekday(long day);
int iGPSWeekday(long day);

void vGregorianToJulian(const GREGORIANDATE& date, JULIANDATE* julian);
void vJulianToGregorian(const JULIANDATE& julian, GREGORIANDATE* date, long* timeOfDay);
void vJulianToGPS(const JULIANDATE& julian, GPSTEMPS* time);
void vGPSToJulian(const GPSTEMPS& time, JULIANDATE* julian);
void vGregorianToGPS(const GREGORIANDATE& date, GPSTEMPS* time);
void vGregorianTimeToGPS(const GREGORIANDATE& date, int hours, int minutes, int seconds, int hundredths,
                         GPSTEMPS* time);
void vGPSToGregorian(const GPSTEMPS& time, GREGORIANDATE* date);

void vSplitDayTime(long ticks, int* hours, int* minutes, float* seconds);
// Reads "h:m:s"; fields that are missing stay 0. Returns the fields read.
int iTimeTextToTicks(const char* text, unsigned long* ticks);
void vDateTextToJulian(JULIANDATE* julian, const char* text);
void vTimeTextToJulian(JULIANDATE* julian, const char* text);
void vDateTimeTextToJulian(JULIANDATE* julian, const char* text);
void vDateAndTimeTextToJulian(JULIANDATE* julian, const char* date, const char* time);

void vRealToJulian(JULIANDATE* julian, long double days);
void vGPSSecondsToJulian(JULIANDATE* julian, double seconds);
void vWeekSecondsToJulian(JULIANDATE* julian, int week, double secondsOfWeek);
long double dJulianToReal(const JULIANDATE& julian);
long double dJulianToGPSSeconds(const JULIANDATE& julian);
long double dJulianToSecondsOfWeek(const JULIANDATE& julian);
int iJulianToGPSWeek(const JULIANDATE& julian);

// "yyyy/mm/dd".
char* lpszJulianDateText(const JULIANDATE& julian, char* out, int outSize);
// "hh:mm:ss" with the given decimals on the seconds.
char* lpszJulianTimeText(const JULIANDATE& julian, char* out, int outSize, int decimals);
char* lpszJulianDateTimeText(const JULIANDATE& julian, char* out, int outSize, int decimals);
// "[-]hh:mm:ss" of a span, hours not limited to a day.
void vFormatElapsedTime(const GPSTEMPS& span, char* out, int outSize);

void vAddJulian(JULIANDATE* julian, const JULIANDATE& other);
void vSubtractJulian(JULIANDATE* julian, const JULIANDATE& other);

// The 6-byte GPSTEMPS form of the instant.
void vWriteJulian(std::ostream& out, const JULIANDATE& julian);
void vReadJulian(std::istream& in, JULIANDATE* julian);
