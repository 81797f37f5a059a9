#pragma once
// GPS time as the conversion library compares it: the shared NGPSTime with a
// wider tolerance (0.02 s) and week-first comparisons. Weeks are full weeks:
// readers resolve weeks that a format carries in 10 bits when they read them,
// so times 1024 weeks apart are different times here.

#include "classlib/base/ngpstime.h"

namespace kestrova {

class NGPSTime : public ::NGPSTime {
public:
    static constexpr float kTolerance = 0.02f;

    NGPSTime() = default;
    NGPSTime(int week, double seconds) : ::NGPSTime(week, seconds) {}
    NGPSTime(const ::NGPSTime& t) : ::NGPSTime(t) {}

    // Every comparison is false when the right operand is not a valid time;
    // the week decides first, the seconds (within the tolerance) only in the
    // same week.
    bool operator>(const NGPSTime& b) const;
    bool operator>=(const NGPSTime& b) const;
    bool operator<(const NGPSTime& b) const;
    bool operator<=(const NGPSTime& b) const;
    bool operator==(const NGPSTime& b) const;
    bool operator!=(const NGPSTime& b) const = delete;
};

// A - B in seconds.
double operator-(const NGPSTime& a, const NGPSTime& b);
NGPSTime operator+(const NGPSTime& t, double seconds);

// A validity window of two times.
struct NGPSTimeWindow {
    NGPSTime begin;
    NGPSTime end;
};

}  // namespace kestrova
