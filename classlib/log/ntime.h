#pragma once
// Time value of the log library: year, day of year and seconds of day, with
// GPS week, calendar and GLONASS-day conversions. Day number 1 is 1 January of
// year 1 (proleptic Gregorian); the GPS epoch is day number 722820.

#include "classlib/log/ndata.h"

class nTime {
public:
    static constexpr int kGpsEpochDay = 722820;
    static constexpr int kMaxDayNumber = 1185840;

    nTime(short year = 1, short dayOfYear = 1, double seconds = 0.0)
        : year_(year), dayOfYear_(dayOfYear), seconds_(seconds)
    {
    }

    // Any value other than the default (year 1, day 1, 0 s) counts as set.
    bool IsSet() const { return !(year_ == 1 && dayOfYear_ == 1 && seconds_ == 0.0); }

    short GetYear() const { return year_; }
    short GetDayOfYear() const { return dayOfYear_; }
    double GetSecondsOfDay() const { return seconds_; }
    int GetDayNumber() const;
    int GetMonth() const;
    int GetDayOfMonth() const;
    int GetGPSWeek() const;
    int GetGPSWeekMod1024() const;
    double GetGPSSecondsOfWeek() const;
    long double GetGPSSeconds() const;

    // Setters check their arguments and raise nTimeSetExcept (time unchanged).
    void SetYear(short year);
    void SetDayOfYear(short day);
    void SetSecondsOfDay(double seconds);
    void SetDayNumber(int n);
    void SetDate(int year, int month, int day);
    void SetTimeOfDay(int hour, int minute, double seconds);
    void SetGPSTime(int week, double seconds);
    // Week counted modulo 1024 plus `rollovers` periods of 1024 weeks; -1 resolves
    // the period against the time held before the call (weeks 0-1023 when unset).
    void SetGPSTimeRollover(int week, double seconds, short rollovers);
    // A 10-bit week resolved against a reference week (classlib/base/gpsweek.h):
    // nearest to it, or with notAfter the latest candidate not after it.
    void SetGPSTimeNear(int week, double seconds, const nTime& reference, bool notAfter);
    void SetSecondsOfWeek(double seconds);
    void SetGlonassDay(int n);
    void AddSeconds(double x);
    void SubtractSeconds(double x);

    // Today from the platform clock (reference of last resort for 10-bit weeks).
    static nTime Now();

    friend bool operator==(const nTime& a, const nTime& b)
    {
        return a.year_ == b.year_ && a.dayOfYear_ == b.dayOfYear_ && a.seconds_ == b.seconds_;
    }

private:
    static bool IsLeap(int year);
    static int DaysInYear(int year) { return IsLeap(year) ? 366 : 365; }
    // Year and day of year of a day number, without range check.
    static void FromDayNumber(long n, int& year, int& dayOfYear);
    // Day number and seconds of day of a GPS week and seconds (seconds checked).
    static void GpsToDay(long week, double seconds, long& dayNumber, double& sod);
    void AssignDay(long dayNumber, double sod);

    short year_;
    short dayOfYear_;
    double seconds_;
};

// (day number of a - day number of b) x 86400 + (seconds of a - seconds of b).
double operator-(const nTime& a, const nTime& b);

// The week rule of classlib/base/gpsweek.h for a 10-bit week: against the
// previous time of the same record when there is one, else a reference from
// elsewhere in the input or the computation span, else today.
nTime nResolveWeek(int week, double seconds, const nTime& previous, const nTime& reference);
