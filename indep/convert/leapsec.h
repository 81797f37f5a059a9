#pragma once
// Leap seconds: how far GPS time runs ahead of UTC. Calendar dates and times of
// day are UTC, so every calendar conversion takes the count in force at its
// instant from a table. A fixed count can be set in place of the table.

#include <cstdint>
#include <optional>

struct JULIANDATE;
class GPSTEMPS;

// Adds a step to the table: from 00:00 UTC of that day, GPS - UTC = count s.
// Announced leap seconds are added here without a new release.
void vAddLeapSecond(int year, int month, int day, int count);

// Uses count everywhere instead of the table; nullopt goes back to the table.
void vSetFixedLeapSeconds(std::optional<int> count);
std::optional<int> GetFixedLeapSeconds();

int iLeapSecondsAtUTC(const JULIANDATE& utc);
int iLeapSecondsAtGPS(const GPSTEMPS& gps);
