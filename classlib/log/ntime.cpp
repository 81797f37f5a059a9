/*
 * Conversions meet in one running day count: the week getters turn year and day of year into it,
 * while the week and day-count setters go back through AssignDay, which checks the range and
 * stores year, day and seconds together. Calendar and GLONASS setters work on year and day of year
 * directly. A week known only modulo 1024 first gets its period from a reference, then takes the
 * same path as a full week.
 */
#include "classlib/log/ntime.h"

#include "classlib/base/calendar.h"
#include "classlib/base/gpsweek.h"

#include "platform/os/clock.h"

#include <chrono>
#include <cmath>

namespace {
// Entry m is the last day of year of month m; the leading 0 lets January use the same cum[month -
// 1] subtraction as the other months.
constexpr int kCumCommon[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int kCumLeap[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
constexpr double kWeek = 604800.0;
constexpr double kDay = 86400.0;
// Day number 0 (31 December of year 0) as a day count of the calendar.
constexpr int64_t kDayZero = calendar::DaysFromCivil(1, 1, 1) - 1;

[[noreturn]] void raise(int code, const char* format, long value)
{
    throw nTimeSetExcept(code, nFormat(format, value));
}
}  // namespace

bool nTime::IsLeap(int year)
{
    return calendar::IsLeapYear(year);
}

int nTime::GetDayNumber() const
{
    return static_cast<int>(calendar::DaysFromCivil(year_, 1, 1) + dayOfYear_ - 1 - kDayZero);
}

int nTime::GetMonth() const
{
    const int* cum = IsLeap(year_) ? kCumLeap : kCumCommon;
    // The first month whose end reaches the day holds it: day 60 is past 59 in a common year, so
    // March, but within 60 in a leap year, so February.
    for (int m = 1; m <= 12; ++m)
        if (cum[m] >= dayOfYear_)
            return m;
    return 12;
}

int nTime::GetDayOfMonth() const
{
    const int* cum = IsLeap(year_) ? kCumLeap : kCumCommon;
    return dayOfYear_ - cum[GetMonth() - 1];
}

int nTime::GetGPSWeek() const
{
    return (GetDayNumber() - kGpsEpochDay) / 7;
}

int nTime::GetGPSWeekMod1024() const
{
    return GetGPSWeek() % 1024;
}

double nTime::GetGPSSecondsOfWeek() const
{
    int d = GetDayNumber() - kGpsEpochDay;
    int dow = d % 7;
    // C++ remainders take the sign of the dividend, so the day before the epoch gives -1 and
    // becomes 6, the last day of a week.
    if (dow < 0)
        dow += 7;
    return dow * kDay + seconds_;
}

long double nTime::GetGPSSeconds() const
{
    return static_cast<long double>(GetDayNumber() - kGpsEpochDay) * 86400.0L + seconds_;
}

double operator-(const nTime& a, const nTime& b)
{
    return static_cast<double>(a.GetDayNumber() - b.GetDayNumber()) * kDay +
           (a.GetSecondsOfDay() - b.GetSecondsOfDay());
}

void nTime::SetYear(short year)
{
    if (year > 3240)
        raise(0, "year of %ld", year);
    year_ = year;
}

void nTime::SetDayOfYear(short day)
{
    if (day > 366)
        raise(6, "day of %ld", day);
    dayOfYear_ = day;
}

void nTime::SetSecondsOfDay(double seconds)
{
    // Written as a negated range so that NaN, which fails every comparison, is refused too; the
    // finite test keeps NaN and infinity out of the cast to long, which is undefined for them.
    if (!(seconds >= 0.0 && seconds < kDay))
        raise(12, "day seconds of %ld", std::isfinite(seconds) ? static_cast<long>(seconds) : 0L);
    seconds_ = seconds;
}

void nTime::FromDayNumber(long n, int& year, int& dayOfYear)
{
    const calendar::Date date = calendar::CivilFromDays(kDayZero + n);
    year = static_cast<int>(date.year);
    dayOfYear = static_cast<int>(kDayZero + n - calendar::DaysFromCivil(date.year, 1, 1) + 1);
}

void nTime::AssignDay(long dayNumber, double sod)
{
    if (dayNumber > kMaxDayNumber || dayNumber < 1)
        raise(2, "day of %ld", dayNumber);
    int y, d;
    FromDayNumber(dayNumber, y, d);
    year_ = static_cast<short>(y);
    dayOfYear_ = static_cast<short>(d);
    seconds_ = sod;
}

void nTime::SetDayNumber(int n)
{
    AssignDay(n, seconds_);
}

void nTime::SetDate(int year, int month, int day)
{
    if (year <= 0)
        raise(0, "year of %ld", year);
    if (month < 1 || month > 12)
        raise(1, "month of %ld", month);
    // The month must have been checked by now, as it indexes the table. 1 March of a leap year is
    // within the 91 - 60 = 31 days allowed and becomes day 60 + 1 = 61.
    const int* cum = IsLeap(year) ? kCumLeap : kCumCommon;
    if (day < 1 || day > cum[month] - cum[month - 1])
        raise(2, "day of %ld", day);
    if (year > 32767)
        raise(0, "year of %ld", year);
    year_ = static_cast<short>(year);
    SetDayOfYear(static_cast<short>(cum[month - 1] + day));
}

void nTime::SetTimeOfDay(int hour, int minute, double seconds)
{
    if (hour < 0 || hour > 23)
        raise(3, "hour of %ld", hour);
    if (minute < 0 || minute > 59)
        raise(4, "minute of %ld", minute);
    if (!(seconds >= 0.0 && seconds < 60.0))
        raise(5, "seconds of %ld", std::isfinite(seconds) ? static_cast<long>(seconds) : 0L);
    SetSecondsOfDay(hour * 3600.0 + minute * 60.0 + seconds);
}

void nTime::GpsToDay(long week, double seconds, long& dayNumber, double& sod)
{
    if (!(seconds >= 0.0 && seconds < kWeek))
        throw nTimeSetExcept(11, "week seconds");
    long d = static_cast<long>(seconds / kDay);
    dayNumber = kGpsEpochDay + 7 * week + d;
    sod = seconds - kDay * static_cast<double>(d);
    if (sod >= kDay) {
        sod -= kDay;
        ++dayNumber;
    }
}

void nTime::SetGPSTime(int week, double seconds)
{
    long dn;
    double sod;
    GpsToDay(week, seconds, dn, sod);
    AssignDay(dn, sod);
}

void nTime::SetGPSTimeRollover(int week, double seconds, short rollovers)
{
    if (rollovers == -1 && IsSet()) {
        SetGPSTimeNear(week, seconds, *this, false);
        return;
    }
    const long k = rollovers == -1 ? 0 : rollovers;
    SetGPSTime(static_cast<int>(gpsweek::kPeriod * k + week), seconds);
}

void nTime::SetGPSTimeNear(int week, double seconds, const nTime& reference, bool notAfter)
{
    // Read before SetGPSTime writes, because the reference may be this very object, as in
    // SetGPSTimeRollover.
    const int referenceWeek = reference.GetGPSWeek();
    SetGPSTime(notAfter ? gpsweek::NotAfter(week, referenceWeek) : gpsweek::Nearest(week, referenceWeek), seconds);
}

nTime nResolveWeek(int week, double seconds, const nTime& previous, const nTime& reference)
{
    nTime t = previous;
    // The platform clock is read only when neither time is set, so the result depends on today's
    // date in that case alone.
    if (previous.IsSet())
        t.SetGPSTimeNear(week, seconds, previous, false);
    else if (reference.IsSet())
        t.SetGPSTimeNear(week, seconds, reference, false);
    else
        t.SetGPSTime(gpsweek::Resolve(week, gpsweek::kNoReference, nTime::Now().GetGPSWeek()), seconds);
    return t;
}

void nTime::SetSecondsOfWeek(double seconds)
{
    if (!(seconds >= 0.0 && seconds < kWeek))
        throw nTimeSetExcept(11, "week seconds");
    long d = static_cast<long>(seconds / kDay);
    double sod = seconds - kDay * static_cast<double>(d);
    if (sod >= kDay) {
        sod -= kDay;
        ++d;
    }
    // Works because the epoch day 722820 is a multiple of 7, so rounding the day number down to a
    // multiple of 7 lands on the first day of the GPS week: 722828 goes back to 722827 before d is
    // added.
    AssignDay(7L * (GetDayNumber() / 7) + d, sod);
}

void nTime::SetGlonassDay(int n)
{
    if (!IsSet())
        throw nTimeSetExcept(16, "time not set");
    // The day counts through a four-year block that starts at the year divisible by 4. With 2023
    // held, the block starts in 2020 and day 800 lies beyond 366 + 365 = 731, so it is day 69 of
    // 2022.
    int y0 = year_ - (year_ % 4);
    int l0 = IsLeap(y0) ? 366 : 365;
    if (n < 1 || n > l0 + 1095)
        throw nTimeSetExcept(10, nFormat("Glonass Day of %ul", static_cast<unsigned>(n)));
    int year, day;
    if (n <= l0) {
        year = y0;
        day = n;
    } else if (n <= l0 + 365) {
        year = y0 + 1;
        day = n - l0;
    } else if (n <= l0 + 730) {
        year = y0 + 2;
        day = n - l0 - 365;
    } else {
        year = y0 + 3;
        day = n - l0 - 730;
    }
    SetYear(static_cast<short>(year));
    SetDayOfYear(static_cast<short>(day));
}

void nTime::AddSeconds(double x)
{
    if (x < 0) {
        SubtractSeconds(-x);
        return;
    }
    double s = seconds_ + x;
    if (s < kDay) {
        seconds_ = s;
        return;
    }
    double days = std::floor(s / kDay);
    s -= days * kDay;
    int y, d;
    FromDayNumber(GetDayNumber() + static_cast<long>(days), y, d);
    year_ = static_cast<short>(y);
    dayOfYear_ = static_cast<short>(d);
    seconds_ = s;
}

void nTime::SubtractSeconds(double x)
{
    if (x < 0) {
        AddSeconds(-x);
        return;
    }
    double s = seconds_ - x;
    if (s >= 0.0) {
        seconds_ = s;
        return;
    }
    // Rounded up so that enough days are borrowed: 100 s less 200 s is -100 s, which borrows one
    // day and leaves 86300 s.
    double days = std::ceil(-s / kDay);
    s += days * kDay;
    // A deficit as small as 1e-13 s vanishes when 86400 is added, which would leave a full day of
    // seconds; giving the day back keeps the seconds below 86400.
    if (s >= kDay) {
        s -= kDay;
        days -= 1;
    }
    int y, d;
    FromDayNumber(GetDayNumber() - static_cast<long>(days), y, d);
    year_ = static_cast<short>(y);
    dayOfYear_ = static_cast<short>(d);
    seconds_ = s;
}

nTime nTime::Now()
{
    using namespace std::chrono;
    auto secs = duration_cast<seconds>(os::CurrentClock().Now().time_since_epoch()).count();
    // Unix day 0 (1970-01-01) is day number 719163.
    long days = static_cast<long>(secs / 86400);
    nTime t;
    t.AssignDay(719163 + days, static_cast<double>(secs % 86400));
    return t;
}
