/*
 * Compares position fixes, takes norms of their quality and deviation values, and writes and reads
 * them as little-endian records. Both stream operators go through the fields in the same order,
 * which is the file format, so a change to one needs the same change in the other.
 */
#include "indep/orlatec/satset/gpspoint.h"

#include <cmath>
#include <initializer_list>
#include <istream>
#include <ostream>

#include "classlib/base/bytefield.h"

namespace {

long double norm(std::initializer_list<float> values) {
    long double sum = 0;
    for (float v : values)
        sum += static_cast<long double>(v) * v;
    return std::sqrt(sum);
}

}  // namespace

// Coordinates are compared exactly, without a tolerance, so a NaN makes a fix unequal even to
// itself.
bool operator==(const GPSPOINT& a, const GPSPOINT& b) {
    return a.time == b.time && a.coordinates[0] == b.coordinates[0] && a.coordinates[1] == b.coordinates[1] &&
           a.coordinates[2] == b.coordinates[2] && a.satellites == b.satellites;
}

long double GPSPOINT::QualityNorm() const { return norm({quality[0], quality[1]}); }
long double GPSPOINT::DeviationNorm12() const { return norm({deviations[0], deviations[1]}); }
long double GPSPOINT::DeviationNorm123() const { return norm({deviations[0], deviations[1], deviations[2]}); }
long double GPSPOINT::DeviationNorm1234() const {
    return norm({deviations[0], deviations[1], deviations[2], deviations[3]});
}
long double GPSPOINT::DeviationNorm34() const { return norm({deviations[2], deviations[3]}); }

std::ostream& operator<<(std::ostream& out, const GPSPOINT& point) {
    out << point.time;
    for (double c : point.coordinates)
        vWriteLE(out, c);
    for (float q : point.quality)
        vWriteLE(out, q);
    // The parts after the time take 24 + 8 + 4 + 16 + 16 + 9 + 2 = 79 bytes, which leaves 6 of the
    // 85 for the time.
    vWriteLE(out, point.qualityCount);
    for (float d : point.deviations)
        vWriteLE(out, d);
    for (double e : point.extra)
        vWriteLE(out, e);
    out << point.satellites;
    vWriteLE(out, point.status);
    return out;
}

std::istream& operator>>(std::istream& in, GPSPOINT& point) {
    // Filled separately so that a record cut short leaves the caller's point unchanged.
    GPSPOINT read;
    in >> read.time;
    for (double& c : read.coordinates)
        boReadLE(in, c);
    for (float& q : read.quality)
        boReadLE(in, q);
    boReadLE(in, read.qualityCount);
    for (float& d : read.deviations)
        boReadLE(in, d);
    for (double& e : read.extra)
        boReadLE(in, e);
    in >> read.satellites;
    boReadLE(in, read.status);
    if (in)
        point = read;
    return in;
}
