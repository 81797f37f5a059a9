#pragma once
// A position fix with the satellites used: an 85-byte record in files.

#include <cstdint>
#include <iosfwd>

#include "indep/convert/gpstemps.h"
#include "indep/orlatec/satset/satset.h"

struct GPSPOINT {
    GPSTEMPS time;
    double coordinates[3] = {0, 0, 0};
    float quality[2] = {0, 0};
    int32_t qualityCount = 0;
    float deviations[4] = {0, 0, 0, 0};
    double extra[2] = {0, 0};
    VSatelliteSet satellites;
    uint16_t status = 0;

    static constexpr int kBinarySize = 85;

    // Same time, same coordinates and same satellites; the rest is not compared.
    friend bool operator==(const GPSPOINT& a, const GPSPOINT& b);

    // Square roots of sums of squares.
    long double QualityNorm() const;  // both quality values
    long double DeviationNorm12() const;
    long double DeviationNorm123() const;
    long double DeviationNorm1234() const;
    long double DeviationNorm34() const;
};

std::ostream& operator<<(std::ostream& out, const GPSPOINT& point);
std::istream& operator>>(std::istream& in, GPSPOINT& point);
