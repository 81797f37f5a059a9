#pragma once
// GPS time as a full week number (counted from 1980-01-06, not folded at 1024)
// and seconds of week. A pair outside weeks 0-32767 or seconds 0-604800 is
// stored as week 0, 0 s, which also stands for a time not set.
//
// Times compare on a grid of kTolerance (0.01 s): two times are equal when
// they round to the same hundredth of a second counted from the GPS epoch.
// That absorbs the rounding noise of repeated additions and, unlike a
// tolerance band, keeps < a strict weak order, so times sort and key maps.
// Weeks are compared in full: a week that an input carries in 10 bits is
// resolved to a full week where it is read, never here.

#include <cstdint>

class NGPSTime {
public:
    static constexpr int32_t kMaxWeek = 32767;
    static constexpr double kSecondsPerWeek = 604800.0;
    static constexpr float kTolerance = 0.01f;

    NGPSTime() = default;
    NGPSTime(int week, double seconds);
    virtual ~NGPSTime() = default;
    NGPSTime(const NGPSTime&) = default;
    NGPSTime& operator=(const NGPSTime&) = default;

    void Set(int week, double seconds);
    static bool IsValid(int week, double seconds);

    int32_t Week() const { return week_; }
    double Seconds() const { return seconds_; }
    bool IsZero() const { return week_ == 0 && seconds_ == 0.0; }

    NGPSTime& operator+=(double seconds);

    // Two-digit years: below 80 are 20xx, 80-99 are 19xx. A date before
    // 1980-01-06 or a month outside 1-12 gives week 0, 0 s.
    void SetDate(int year, int month, int day);
    void SetDateTime(int year, int month, int day, int hour, int minute, double seconds);
    void GetDate(int* year, int* month, int* day) const;
    void GetDateTime(int* year, int* month, int* day, int* hour, int* minute,
                     double* seconds) const;
    int DayOfYear() const;
    double JulianDate() const;
    int DaysSinceJ2000() const;
    // "YYYY-MM-DD hh:mm:ss.sss, GPS Week= wwww Sec= ssssss.sss" on standard output.
    void Print() const;

    // Hundredths of a second since the GPS epoch: the key all comparisons use.
    int64_t Ticks() const;

private:
    int32_t week_ = 0;
    double seconds_ = 0.0;
};

NGPSTime operator+(const NGPSTime& time, double seconds);

inline bool operator==(const NGPSTime& a, const NGPSTime& b) { return a.Ticks() == b.Ticks(); }
inline bool operator!=(const NGPSTime& a, const NGPSTime& b) { return !(a == b); }
inline bool operator<(const NGPSTime& a, const NGPSTime& b) { return a.Ticks() < b.Ticks(); }
inline bool operator>(const NGPSTime& a, const NGPSTime& b) { return b < a; }
inline bool operator<=(const NGPSTime& a, const NGPSTime& b) { return !(b < a); }
inline bool operator>=(const NGPSTime& a, const NGPSTime& b) { return !(a < b); }
