/*
 * Orders and subtracts GPS times for the conversion library. The comparisons vet only the right
 * operand, let differing weeks decide, and compare seconds within kTol in the same week, so 100.00
 * and 100.01 are equal and neither is greater. The arithmetic applies no tolerance.
 */
#include "classlib/gnss/ngpstime.h"

namespace kestrova {

namespace {
constexpr double kTol = static_cast<double>(NGPSTime::kTolerance);

bool valid(const NGPSTime& t)
{
    return ::NGPSTime::IsValid(t.Week(), t.Seconds());
}
}  // namespace

bool NGPSTime::operator>(const NGPSTime& b) const
{
    if (!valid(b))
        return false;
    if (Week() != b.Week())
        return Week() > b.Week();
    return Seconds() > b.Seconds() + kTol;
}

bool NGPSTime::operator>=(const NGPSTime& b) const
{
    if (!valid(b))
        return false;
    if (Week() != b.Week())
        return Week() > b.Week();
    return Seconds() + kTol >= b.Seconds();
}

bool NGPSTime::operator<(const NGPSTime& b) const
{
    // A zero right operand is refused here, so no time counts as earlier than a zero time.
    if (!valid(b) || b.IsZero())
        return false;
    if (Week() != b.Week())
        return Week() < b.Week();
    return Seconds() + kTol < b.Seconds();
}

bool NGPSTime::operator<=(const NGPSTime& b) const
{
    if (!valid(b))
        return false;
    // Against a zero time IsZero() decides alone, without week or tolerance.
    if (b.IsZero())
        return IsZero();
    if (Week() != b.Week())
        return Week() < b.Week();
    return Seconds() <= b.Seconds() + kTol;
}

bool NGPSTime::operator==(const NGPSTime& b) const
{
    if (!valid(b))
        return false;
    if (b.IsZero())
        return IsZero();
    if (Week() != b.Week())
        return false;
    return Seconds() >= b.Seconds() - kTol && Seconds() <= b.Seconds() + kTol;
}

double operator-(const NGPSTime& a, const NGPSTime& b)
{
    double weeks = static_cast<double>(a.Week()) - static_cast<double>(b.Week());
    // One week ahead, 10 s against 604790 s gives 604800 - 604780 = 20 s.
    return weeks * ::NGPSTime::kSecondsPerWeek + (a.Seconds() - b.Seconds());
}

NGPSTime operator+(const NGPSTime& t, double seconds)
{
    NGPSTime r = t;
    r += seconds;
    return r;
}

}  // namespace kestrova
