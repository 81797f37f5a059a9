/*
 * Decides whether sessions fit together and converts their times for display and entry. Times
 * count 6000 ticks a minute. The overlap test lays each session out as spans of ticks on one week
 * and compares the spans of different sessions. Reading a shown time subtracts the local offset
 * and may leave the day; iDayShift then tells the direction and vShiftWeekdays moves the day flags
 * to match.
 */
#include "win/apps/dunmoth/quintabe/editors/schedrules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "win/apps/dunmoth/quintabe/editors/edittexts.h"

namespace {

struct Span {
    int64_t first, last;  // ticks from the start of the week, ends included
};

// The remainder of a negative number is negative in C++, so a day is added: -360000, an hour
// before midnight, becomes 8280000, which is 23:00.
int64_t TimeOfDay(const GPSTEMPS& t) {
    const int64_t ticks = t.Ticks() % kTicksPerDay;
    return ticks < 0 ? ticks + kTicksPerDay : ticks;
}

// A session's moments on the week, cut where the week begins again.
void AddSpans(const VSessionTiming& s, std::vector<Span>& out) {
    const int64_t start = TimeOfDay(s.start);
    int64_t length = s.stop.Ticks() - s.start.Ticks();
    // A plain difference serves while it lies within a day. Otherwise the times of day decide,
    // with a day added when the stop is earlier: 23:00 to 01:00 gives 360000 - 8280000 + 8640000 =
    // 720000, two hours.
    if (length < 0 || length >= kTicksPerDay)
        length = TimeOfDay(s.stop) - start + (TimeOfDay(s.stop) < start ? kTicksPerDay : 0);
    for (int day = 0; day < 7; ++day) {
        if (!s.days[static_cast<size_t>(day)])
            continue;
        const int64_t first = day * int64_t{kTicksPerDay} + start;
        const int64_t last = first + length;
        // Saturday 23:00 to 01:00 runs from 60120000 to 60840000, past the week's 60480000, and is
        // cut into 60120000 to 60479999 and 0 to 360000. The length is under a day, so one cut is
        // enough.
        if (last < kTicksPerWeek) {
            out.push_back({first, last});
        } else {
            out.push_back({first, kTicksPerWeek - 1});
            out.push_back({0, last - kTicksPerWeek});
        }
    }
}

// Touching ends count: a session that stops at 10:00 overlaps one that starts at 10:00.
bool Intersect(const Span& a, const Span& b) { return a.first <= b.last && b.first <= a.last; }

}  // namespace

bool boSessionsOverlap(const std::vector<VSessionTiming>& sessions) {
    std::vector<std::vector<Span>> spans(sessions.size());
    for (size_t i = 0; i < sessions.size(); ++i)
        AddSpans(sessions[i], spans[i]);
    // Each pair is compared once, and a session is never compared with itself.
    for (size_t i = 0; i < sessions.size(); ++i)
        for (size_t j = i + 1; j < sessions.size(); ++j)
            for (const Span& a : spans[i])
                for (const Span& b : spans[j])
                    if (Intersect(a, b))
                        return true;
    return false;
}

bool boTooManyGroups(const std::vector<std::string>& names) {
    if (static_cast<int>(names.size()) <= kMaxScheduleGroups)
        return false;
    // The set drops repeated names: eleven sessions of which two share a configuration count as
    // ten and pass.
    return static_cast<int>(std::set<std::string>(names.begin(), names.end()).size()) > kMaxScheduleGroups;
}

unsigned uCheckSessionTimes(const GPSTEMPS& start, const GPSTEMPS& stop) {
    if (stop < start)
        return kTextStartAfterStop;
    // Exactly five minutes passes, 08:00 to 08:05; equal times are too short.
    if (stop < start + kMinSessionTicks)
        return kTextSessionTooShort;
    return 0;
}

VWeekdays vShiftWeekdays(const VWeekdays& days, int direction) {
    VWeekdays shifted{};
    // The added 7 keeps the index from going negative: Sunday moved back is (0 - 1 + 7) % 7 = 6,
    // Saturday.
    for (int d = 0; d < 7; ++d)
        shifted[static_cast<size_t>((d + direction + 7) % 7)] = days[static_cast<size_t>(d)];
    return shifted;
}

int iDayShift(const GPSTEMPS& time) {
    if (time.Ticks() < 0)
        return -1;
    return time.Ticks() >= kTicksPerDay ? 1 : 0;
}

int32_t iLocalOffsetTicks(double zoneHours, bool daylight) {
    // Rounding to minutes comes before the scaling: 5.75 hours give 345 minutes and 2070000 ticks.
    return static_cast<int32_t>(std::lround((zoneHours + (daylight ? 1 : 0)) * 60)) * 6000;
}

std::string sWeekdayLetters(const VWeekdays& days, int shift) {
    static constexpr char kLetters[] = "UMTWRFS";
    std::string letters;
    for (int d = 0; d < 7; ++d)
        if (days[static_cast<size_t>(d)])
            letters += kLetters[(d + shift + 7) % 7];
    return letters;
}

std::string sTimeOfDayText(const GPSTEMPS& time, int32_t offset) {
    // Wraps into the day and drops the seconds, so 08:05:59 shows as 08:05.
    const int64_t minutes = TimeOfDay(time + offset) / 6000;
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
    return text;
}

bool boReadTimeOfDay(const std::string& text, int32_t offset, GPSTEMPS& time) {
    int hours = 0, minutes = 0;
    char end = 0;
    // The extra %c catches anything after the minutes: "12:30x" reads three items and is refused.
    // time is left alone on failure.
    if (std::sscanf(text.c_str(), "%2d:%2d%c", &hours, &minutes, &end) != 2 || hours < 0 || hours > 23 ||
        minutes < 0 || minutes > 59)
        return false;
    time = GPSTEMPS(0, (hours * 60 + minutes) * 6000 - offset);
    return true;
}
