#pragma once
// The rules of a receiver schedule as the schedule dialogs apply them: no
// two sessions share a moment of the week, at most ten configurations, at
// least five minutes a session, the weekdays of a session that local time
// moves across midnight, and the texts of a session's row.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "indep/convert/gpstemps.h"

// Sunday first, as the schedule file keeps them.
using VWeekdays = std::array<uint8_t, 7>;

struct VSessionTiming {
    GPSTEMPS start, stop;  // times of day; a stop before the start ends on the next day
    VWeekdays days{};
};

inline constexpr int kMaxSessions = 35;
inline constexpr int kMaxScheduleGroups = 10;
inline constexpr int32_t kMinSessionTicks = 30000;  // five minutes

// Whether any two sessions share a moment on a weekday (ends included); a
// session that passes midnight goes on into the next day, Saturday's into
// Sunday's.
bool boSessionsOverlap(const std::vector<VSessionTiming>& sessions);

// Whether the sessions name more than ten configurations (exact names).
bool boTooManyGroups(const std::vector<std::string>& names);

// The session editor's check of a start and stop: 0 or its message.
unsigned uCheckSessionTimes(const GPSTEMPS& start, const GPSTEMPS& stop);

// Each flag moved one day back (-1: Sunday's to Saturday) or on (+1).
VWeekdays vShiftWeekdays(const VWeekdays& days, int direction);

// The day a time of day falls on, from a local time taken to UTC: -1 when it
// fell into the day before, +1 into the day after, else 0.
int iDayShift(const GPSTEMPS& time);

// The local offset in ticks: the zone's hours and one hour for daylight saving, to whole minutes.
int32_t iLocalOffsetTicks(double zoneHours, bool daylight);

// The Timing column: the letters of the session's days (U M T W R F S),
// Sunday first; shift moves each letter to the day before (-1) or after (+1).
std::string sWeekdayLetters(const VWeekdays& days, int shift = 0);

// A time of day as the schedule shows it ("hh:mm"), `offset` ticks (local
// time) after the time stored.
std::string sTimeOfDayText(const GPSTEMPS& time, int32_t offset);
// The stored time of a shown "hh:mm": week 0, the time of day less the
// offset (before the day or after it when the offset moves it there); false
// when the text is no time of day.
bool boReadTimeOfDay(const std::string& text, int32_t offset, GPSTEMPS& time);
