#pragma once
// GPS time as week and time of week in hundredths of a second, and the time
// span between two such instants.
//
// Weeks are full weeks since 1980-01-06. Formats that carry a week in 10 bits
// resolve it by the one week rule (classlib/base/gpsweek.h) before building a
// GPSTEMPS, so that data from either side of the 1999 and 2019 rollovers
// comes out right.

#include <compare>
#include <cstdint>
#include <iosfwd>

constexpr int32_t kTicksPerSecond = 100;
constexpr int32_t kTicksPerDay = 8640000;
constexpr int32_t kTicksPerWeek = 60480000;
constexpr int32_t kSecondsPerWeek = 604800;
constexpr int32_t kGPSEpochJulianDay = 2444245;

class GPSTEMPS {
public:
    GPSTEMPS() = default;
    // As given, not normalised.
    GPSTEMPS(int16_t week, int32_t timeOfWeek) : week_(week), timeOfWeek_(timeOfWeek) {}

    int16_t GetWeek() const { return week_; }
    int32_t GetTimeOfWeek() const { return timeOfWeek_; }

    void Set(uint16_t week, int32_t timeOfWeek);
    // Brings the time of week into 0..60479999, carrying whole weeks.
    void Normalize();

    // Instants compare by their place in time, so equal instants written
    // differently compare equal and the order is a strict weak order.
    friend bool operator==(const GPSTEMPS& a, const GPSTEMPS& b) { return a.Ticks() == b.Ticks(); }
    friend auto operator<=>(const GPSTEMPS& a, const GPSTEMPS& b) { return a.Ticks() <=> b.Ticks(); }

    GPSTEMPS& operator+=(int32_t ticks);
    GPSTEMPS& operator-=(int32_t ticks);
    GPSTEMPS operator+(int32_t ticks) const { return GPSTEMPS(*this) += ticks; }
    GPSTEMPS operator-(int32_t ticks) const { return GPSTEMPS(*this) -= ticks; }
    GPSTEMPS operator+(const GPSTEMPS& other) const;
    GPSTEMPS operator-(const GPSTEMPS& other) const;

    GPSTEMPS Abs() const;
    GPSTEMPS GetDay() const;
    GPSTEMPS GetTimeOfDay() const;
    // Seconds since the GPS epoch.
    long double GetSeconds() const;
    void SetSeconds(double seconds);
    // The clock's UTC time converted to GPS time.
    void SetCurrentTime();

    // Ticks since the GPS epoch.
    int64_t Ticks() const { return int64_t{week_} * kTicksPerWeek + timeOfWeek_; }

private:
    void SetTicks(int64_t ticks);

    int16_t week_ = 0;
    int32_t timeOfWeek_ = 0;
};

extern const GPSTEMPS kNullGPSTime;    // (0, 0)
extern const GPSTEMPS kLatestGPSTime;  // (32767, 60479900)

// The 6-byte binary form: week as 16-bit, time of week as 32-bit, little-endian.
std::ostream& operator<<(std::ostream& out, const GPSTEMPS& time);
std::istream& operator>>(std::istream& in, GPSTEMPS& time);

// The GPS week of the clock now, the reference of last resort.
int iCurrentGPSWeek();

class GPSINTERVAL {
public:
    GPSINTERVAL() = default;
    // Orders the two ends.
    GPSINTERVAL(const GPSTEMPS& a, const GPSTEMPS& b);

    friend bool operator==(const GPSINTERVAL&, const GPSINTERVAL&) = default;

    // Later begin and earlier end; may come out not valid.
    static GPSINTERVAL Intersection(const GPSINTERVAL& a, const GPSINTERVAL& b);
    static bool Intersects(const GPSINTERVAL& a, const GPSINTERVAL& b);
    bool IsValid() const { return begin <= end; }
    bool Contains(const GPSINTERVAL& other) const { return begin <= other.begin && other.end <= end; }

    GPSTEMPS begin;
    GPSTEMPS end;
};
