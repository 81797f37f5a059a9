#include "classlib/log/ntime.h"

#include "platform/os/clock.h"

#include <chrono>
#include <cmath>

namespace {
constexpr int kCumCommon[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int kCumLeap[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
constexpr double kWeek = 604800.0;
constexpr double kDay = 86400.0;

[[noreturn]] void raise(int code, const char* format, long value)
{
    throw nTimeSetExcept(code, nFormat(format, value));
}
}  // namespace

bool nTime::IsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int nTime::GetDayNumber() const
{
    int y = year_ - 1;
    return dayOfYear_ + 365 * y + y / 4 - y / 100 + y / 400;
}

int nTime::GetMonth() const
{
    const int* cum = IsLeap(year_) ? kCumLeap : kCumCommon;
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
    if (!(seconds >= 0.0 && seconds < kDay))
        raise(12, "day seconds of %ld", std::isfinite(seconds) ? static_cast<long>(seconds) : 0L);
    seconds_ = seconds;
}

void nTime::FromDayNumber(long n, int& year, int& dayOfYear)
{
    long q400 = n / 146097, r = n % 146097;
    long q100 = r / 36524;
    r %= 36524;
    long q4 = r / 1461;
    r %= 1461;
    long q1 = r / 365, d = r % 365;
    if (q100 == 4) {
        q100 = 3;
        q4 = 24;
        q1 = 3;
        d = 365;
    } else if (q1 == 4) {
        q1 = 3;
        d = 365;
    }
    long y = 400 * q400 + 100 * q100 + 4 * q4 + q1 + 1;
    if (d == 0) {
        --y;
        d = IsLeap(static_cast<int>(y)) ? 366 : 365;
    }
    year = static_cast<int>(y);
    dayOfYear = static_cast<int>(d);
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
    const nTime previous = *this;
    long dn;
    double sod;
    long k = rollovers == -1 ? 0 : rollovers;
    GpsToDay(1024 * k + week, seconds, dn, sod);
    if (rollovers == -1 && previous.IsSet()) {
        // Nearest candidate to the previous time from below by at most half a
        // period; a later candidate is kept as computed.
        const long period = 7 * 1024;
        long prevDay = previous.GetDayNumber();
        while ((prevDay - dn) * kDay + (previous.seconds_ - sod) > 309657600.0)
            dn += period;
    }
    AssignDay(dn, sod);
}

void nTime::SetGPSTimeNear(int week, double seconds, const nTime& reference, bool notAfter)
{
    long dn;
    double sod;
    GpsToDay(week % 1024, seconds, dn, sod);
    const long period = 7 * 1024;
    long refDay = reference.GetDayNumber();
    auto diff = [&](long day) { return (refDay - day) * kDay + (reference.seconds_ - sod); };
    if (notAfter) {
        while (diff(dn + period) >= 0.0)
            dn += period;
    } else {
        while (diff(dn) > 309657600.0)
            dn += period;
    }
    AssignDay(dn, sod);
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
    AssignDay(7L * (GetDayNumber() / 7) + d, sod);
}

void nTime::SetGlonassDay(int n)
{
    if (!IsSet())
        throw nTimeSetExcept(16, "time not set");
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
    double days = std::ceil(-s / kDay);
    s += days * kDay;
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
