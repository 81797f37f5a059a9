#pragma once
// The age of an almanac in days at a given time: the reference of the first
// GPS record (slots 1-32) that has one; a week kept modulo 1024 is resolved
// by the one week rule first. Negative for an almanac issued ahead of `now`.

#include "indep/almanac/almanac/almanac.h"

inline constexpr int kAlmanacAgeWarningDays = 30;

int iAlmanacAgeDays(const VAlmanac& almanac, const GPSTEMPS& now);
