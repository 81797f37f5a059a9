#pragma once
// GPS time as the epoch computation uses it. Spans, grids and table indexes
// are worked in full ticks since the GPS epoch, so spans of a week or more
// come out right.

#include <cstdint>

#include "indep/convert/gpstemps.h"
#include "indep/orlatec/satset/satset.h"

inline int iWeekOf(const GPSTEMPS& t) { return t.GetWeek(); }
inline int32_t lTimeOfWeekOf(const GPSTEMPS& t) { return t.GetTimeOfWeek(); }
inline int64_t llTicksOf(const GPSTEMPS& t) { return t.Ticks(); }

inline GPSTEMPS tTicksToGPSTEMPS(int64_t ticks) {
    int64_t week = ticks / kTicksPerWeek;
    int64_t tow = ticks % kTicksPerWeek;
    if (tow < 0) {
        tow += kTicksPerWeek;
        --week;
    }
    return GPSTEMPS(static_cast<int16_t>(week), static_cast<int32_t>(tow));
}

// Seconds since the GPS epoch, the time axis of the plots.
inline double dSecondsOf(const GPSTEMPS& t) { return static_cast<double>(t.Ticks()) / kTicksPerSecond; }
