/*
 * Does the arithmetic of GPS instants on one 64-bit count of ticks since the epoch, then splits
 * the result into week and time of week again in SetTicks. Values built by the two-argument
 * constructor or read from a stream stay as given until Normalize or an arithmetic operator brings
 * them into range. Intervals build on the comparison of these counts.
 */
#include "indep/convert/gpstemps.h"

#include <chrono>
#include <cmath>
#include <istream>
#include <ostream>

#include "indep/convert/timecnvt.h"
#include "indep/math/intdiv.h"
#include "classlib/base/bytefield.h"
#include "platform/os/clock.h"

const GPSTEMPS kNullGPSTime(0, 0);
const GPSTEMPS kLatestGPSTime(32767, 60479900);

void GPSTEMPS::SetTicks(int64_t ticks) {
    // Floor division keeps the time of week from going negative: -1 tick becomes week -1 and
    // 60479999. The week is then narrowed to 16 bits.
    int64_t week = lFloorDiv(ticks, kTicksPerWeek);
    week_ = static_cast<int16_t>(week);
    timeOfWeek_ = static_cast<int32_t>(ticks - week * kTicksPerWeek);
}

void GPSTEMPS::Set(uint16_t week, int32_t timeOfWeek) {
    // Weeks above 32767 turn negative here: 65535 becomes -1.
    week_ = static_cast<int16_t>(week);
    timeOfWeek_ = timeOfWeek;
    Normalize();
}

void GPSTEMPS::Normalize() { SetTicks(Ticks()); }

GPSTEMPS& GPSTEMPS::operator+=(int32_t ticks) {
    SetTicks(Ticks() + ticks);
    return *this;
}

GPSTEMPS& GPSTEMPS::operator-=(int32_t ticks) {
    SetTicks(Ticks() - ticks);
    return *this;
}

GPSTEMPS GPSTEMPS::operator+(const GPSTEMPS& other) const {
    GPSTEMPS sum;
    sum.SetTicks(Ticks() + other.Ticks());
    return sum;
}

GPSTEMPS GPSTEMPS::operator-(const GPSTEMPS& other) const {
    GPSTEMPS difference;
    difference.SetTicks(Ticks() - other.Ticks());
    return difference;
}

GPSTEMPS GPSTEMPS::Abs() const { return *this < kNullGPSTime ? kNullGPSTime - *this : *this; }

// Works on the time of week as held, so the instant must be normalised: 20000000 gives 17280000,
// the start of the third day.
GPSTEMPS GPSTEMPS::GetDay() const { return GPSTEMPS(week_, timeOfWeek_ - timeOfWeek_ % kTicksPerDay); }

GPSTEMPS GPSTEMPS::GetTimeOfDay() const { return GPSTEMPS(0, timeOfWeek_ % kTicksPerDay); }

long double GPSTEMPS::GetSeconds() const {
    return static_cast<long double>(week_) * kSecondsPerWeek + static_cast<long double>(timeOfWeek_) / kTicksPerSecond;
}

void GPSTEMPS::SetSeconds(double seconds) {
    // The half tick rounds positive values to the nearest tick: 1.239 s gives 124.4 and is cut to
    // 124.
    double ticks = seconds * kTicksPerSecond + 0.5;
    week_ = static_cast<int16_t>(std::trunc(ticks / kTicksPerWeek));
    timeOfWeek_ = static_cast<int32_t>(std::fmod(ticks, kTicksPerWeek));
    Normalize();
}

void GPSTEMPS::SetCurrentTime() {
    using namespace std::chrono;
    auto since = duration_cast<milliseconds>(os::CurrentClock().Now().time_since_epoch()).count();
    JULIANDATE now;
    // 1970-01-01 is Julian day 2440588.
    now.day = static_cast<int32_t>(2440588 + lFloorDiv(since, 86400000));
    now.timeOfDay = static_cast<uint32_t>((since - lFloorDiv(since, 86400000) * 86400000) / 10);
    vJulianToGPS(now, this);
}

std::ostream& operator<<(std::ostream& out, const GPSTEMPS& time) {
    vWriteLE<int16_t>(out, time.GetWeek());
    vWriteLE<int32_t>(out, time.GetTimeOfWeek());
    return out;
}

std::istream& operator>>(std::istream& in, GPSTEMPS& time) {
    int16_t week;
    int32_t timeOfWeek;
    // A failed read leaves time as it was.
    if (boReadLE(in, week) && boReadLE(in, timeOfWeek))
        time = GPSTEMPS(week, timeOfWeek);
    return in;
}

int iCurrentGPSWeek() {
    GPSTEMPS now;
    now.SetCurrentTime();
    return now.GetWeek();
}

GPSINTERVAL::GPSINTERVAL(const GPSTEMPS& a, const GPSTEMPS& b) : begin(a < b ? a : b), end(a < b ? b : a) {}

GPSINTERVAL GPSINTERVAL::Intersection(const GPSINTERVAL& a, const GPSINTERVAL& b) {
    // The ends are set one by one, as the two-ended constructor would swap them and make separate
    // intervals look as if they overlapped.
    GPSINTERVAL result;
    result.begin = a.begin < b.begin ? b.begin : a.begin;
    result.end = a.end < b.end ? a.end : b.end;
    return result;
}

// Intervals that share a single instant count as intersecting.
bool GPSINTERVAL::Intersects(const GPSINTERVAL& a, const GPSINTERVAL& b) { return Intersection(a, b).IsValid(); }
