/*
 * Converts between GPS week with seconds of week and calendar date, day of year and Julian date.
 * Dates pass through a day count from the GPS epoch, which division by 7 splits into week and
 * weekday. Changes to a time end in Set, which turns a pair out of range into week 0, 0 s; the
 * code uses Set(-1, 0.0) on purpose to get that unset state. No leap seconds are applied.
 */
#include "classlib/base/ngpstime.h"

#include <cmath>
#include <cstdio>

#include "classlib/base/calendar.h"
#include "classlib/base/clocale.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;

constexpr int64_t kGpsEpochDay = calendar::DaysFromCivil(1980, 1, 6);

// Days from 1980-01-06; false for a month outside 1-12 or a date outside the
// GPS weeks (before the epoch or after week 32767).
bool gpsDayCount(int year, int month, int day, int64_t* count)
{
    if (year >= 0 && year < 80)
        year += 2000;
    else if (year >= 80 && year < 100)
        year += 1900;
    if (month < 1 || month > 12 || year < 1980 || year > 2700)
        return false;
    *count = calendar::DaysFromCivil(year, month, day) - kGpsEpochDay;
    // The sign needs its own test because -5 / 7 truncates to 0: 1980-01-01 would otherwise pass
    // as week 0.
    return *count >= 0 && *count / 7 <= NGPSTime::kMaxWeek;
}

}  // namespace

NGPSTime::NGPSTime(int week, double seconds) { Set(week, seconds); }

bool NGPSTime::IsValid(int week, double seconds)
{
    // A NaN fails these comparisons and so is invalid; exactly 604800 is accepted.
    return week >= 0 && week <= kMaxWeek && seconds >= 0.0 && seconds <= kSecondsPerWeek;
}

void NGPSTime::Set(int week, double seconds)
{
    if (IsValid(week, seconds)) {
        week_ = week;
        seconds_ = seconds;
    } else {
        week_ = 0;
        seconds_ = 0.0;
    }
}

NGPSTime& NGPSTime::operator+=(double seconds)
{
    double sum = seconds_ + seconds;
    if (!std::isfinite(sum)) {
        Set(-1, 0.0);
        return *this;
    }
    // Whole weeks by division: a large offset costs no more than a small one.
    const double weeks = std::floor(sum / kSecondsPerWeek);
    // Stays a double until the range is checked, since converting a huge value to int is
    // undefined.
    const double week = week_ + weeks;
    if (week < 0.0 || week > kMaxWeek) {
        Set(-1, 0.0);
        return *this;
    }
    // Week 100 at 604000 s plus 2000 s gives 606000: one week is carried, leaving week 101 at 1200
    // s. A negative sum of -10 floors to -1 week and leaves 604790 s.
    sum -= weeks * kSecondsPerWeek;
    int w = static_cast<int>(week);
    if (sum >= kSecondsPerWeek) {  // rounding of the subtraction
        sum -= kSecondsPerWeek;
        ++w;
    }
    if (sum < 0.0)
        sum = 0.0;
    Set(w, sum);
    return *this;
}

NGPSTime operator+(const NGPSTime& time, double seconds)
{
    NGPSTime result(time);
    result += seconds;
    return result;
}

int64_t NGPSTime::Ticks() const
{
    // A week is 60480000 ticks, so week 0 at 604800 s equals week 1 at 0 s.
    return static_cast<int64_t>(week_) * 60480000 + std::llround(seconds_ * 100.0);
}

void NGPSTime::SetDate(int year, int month, int day)
{
    int64_t count = 0;
    if (!gpsDayCount(year, month, day, &count)) {
        Set(-1, 0.0);
        return;
    }
    Set(static_cast<int>(count / 7), static_cast<double>((count % 7) * kSecondsPerDay));
}

void NGPSTime::SetDateTime(int year, int month, int day, int hour, int minute, double seconds)
{
    int64_t count = 0;
    if (!gpsDayCount(year, month, day, &count)) {
        Set(-1, 0.0);  // not a GPS date: unset, not some time in week 0
        return;
    }
    // Midnight is stored first and the time of day added by +=, which carries over a week's end:
    // Saturday at hour 24 becomes second 0 of the next week.
    Set(static_cast<int>(count / 7), static_cast<double>((count % 7) * kSecondsPerDay));
    *this += hour * 3600.0 + minute * 60.0 + seconds;
}

void NGPSTime::GetDateTime(int* year, int* month, int* day, int* hour, int* minute,
                           double* seconds) const
{
    // The product needs 64 bits: 32767 weeks are about 2e10 seconds.
    const int64_t total =
        static_cast<int64_t>(week_) * 604800 + static_cast<int64_t>(std::floor(seconds_));
    const int64_t days = total / kSecondsPerDay;
    const int64_t rest = total % kSecondsPerDay;
    const calendar::Date date = calendar::CivilFromDays(kGpsEpochDay + days);
    if (year) *year = static_cast<int>(date.year);
    if (month) *month = date.month;
    if (day) *day = date.day;
    if (hour) *hour = static_cast<int>(rest / 3600);
    if (minute) *minute = static_cast<int>(rest % 3600 / 60);
    if (seconds) *seconds = seconds_ - 60.0 * std::floor(seconds_ / 60.0);
}

void NGPSTime::GetDate(int* year, int* month, int* day) const
{
    GetDateTime(year, month, day, nullptr, nullptr, nullptr);
}

int NGPSTime::DayOfYear() const
{
    // Days before each month in a leap year; 1 March is 60 + 1 = 61, less one in a common year.
    static constexpr int kCumulative[12] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
    int y, m, d;
    GetDate(&y, &m, &d);
    int n = kCumulative[m - 1] + d;
    if (!calendar::IsLeapYear(y) && m > 2)
        --n;
    return n;
}

double NGPSTime::JulianDate() const { return week_ * 7.0 + 2444244.5 + seconds_ / 86400.0; }

int NGPSTime::DaysSinceJ2000() const
{
    // Truncation is toward zero, so times less than a day before or after noon of 2000-01-01 all
    // give 0.
    return static_cast<int>(std::trunc(JulianDate() - 2400000.5 - 51544.5));
}

void NGPSTime::Print() const
{
    int y, mo, d, h, mi;
    double s;
    GetDateTime(&y, &mo, &d, &h, &mi, &s);
    NCLocaleScope c;
    std::printf("%04d-%02d-%02d %02d:%02d:%06.3lf, GPS Week= %04d Sec= %10.3lf\n", y, mo, d, h,
                mi, s, week_, seconds_);
}
