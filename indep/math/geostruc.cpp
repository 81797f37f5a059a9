/*
 * Converts positions between earth-centred and geodetic form and derives ranges, local vectors,
 * angles and offsets from them. The degree-minute-second variants go through PLHPOINT in radians
 * and leave the geometry to vXYZToPLH and vPLHToXYZ. For a direction seen from a site, vPLHToNEU
 * subtracts two earth-centred points and has vECEFToNEU turn the difference into north, east and
 * up, which dElevationAngle and dAzimuthAngle then take. The two iterative routines give up with
 * VXNoConvergence, and no function keeps state between calls.
 */
#include "indep/math/geostruc.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "indep/except/pointer.h"

namespace {

constexpr double kPi = std::numbers::pi;
// Shared by vGeomDist and vXYZToPLH, and reported as the count in their exceptions.
constexpr int kMaxIterations = 50;

// Written as "inside the range" so that a NaN axis fails as well. Positive axes keep the divisions
// by a below from meeting zero.
void checkAxes(double a, double b) {
    auto valid = [](double axis) { return axis > 1e-7 && axis < 12756274 - 1e-7; };
    vAssert(valid(a) && valid(b));
}

// A full turn of longitude either way is allowed, so both the -pi to pi and the 0 to 2 pi
// conventions pass. The 1e-7 leaves room for rounding.
void checkAngles(const PLHPOINT& g) {
    vAssert(std::fabs(g.latitude) <= kPi + 1e-7 && std::fabs(g.longitude) <= 2 * kPi + 1e-7);
}

double squareEccentricity(double a, double b) { return (a * a - b * b) / (a * a); }

// Length of the ellipsoid's normal from the surface to the polar axis: a at the equator, a * a / b
// at a pole.
double primeVerticalRadius(double a, double e2, double sinLatitude) {
    return a / std::sqrt(1 - e2 * sinLatitude * sinLatitude);
}

// Null text becomes "", and longer text is cut to leave room for the NUL. The size must be at
// least 1, because size - 1 is unsigned and would wrap at 0.
void copyText(char* out, std::size_t size, const char* text) {
    std::size_t n = text ? std::strlen(text) : 0;
    if (n > size - 1)
        n = size - 1;
    if (n)
        std::memcpy(out, text, n);
    out[n] = '\0';
}

}  // namespace

VXNoConvergence::VXNoConvergence(const char* routine, const char* sourceFile, int32_t iterations)
    : OrbelleException(sourceFile, 0), iterations_(iterations) {
    copyText(routine_, 100, routine);
    copyText(sourceFile_, 100, sourceFile);
}

std::string VXNoConvergence::Describe() const {
    return std::string(routine_) + " did not converge in " + std::to_string(iterations_) + " iterations.";
}

// The range gives the travel time, the time gives the earth's turn theta, and the receiver moved
// by theta gives a new range, until two ranges agree within 0.1 mm. At 21000 km the signal travels
// about 0.07 s, theta is about 5.1e-6 rad, and a receiver on the equator moves about 33 m. The
// turn is applied to first order, which is enough for so small an angle.
void vGeomDist(const XYZPOINT& satellite, const XYZPOINT& receiver, GEOMDIST* out) {
    VXCheckPtr(out);
    double dx = satellite.x - receiver.x, dy = satellite.y - receiver.y, dz = satellite.z - receiver.z;
    double range = std::sqrt(dx * dx + dy * dy + dz * dz);
    double previous;
    int count = 0;
    do {
        previous = range;
        double theta = previous * kEarthRotationRate / kSpeedOfLight;
        dx = satellite.x - receiver.x + theta * receiver.y;
        dy = satellite.y - receiver.y - theta * receiver.x;
        dz = satellite.z - receiver.z;
        range = std::sqrt(dx * dx + dy * dy + dz * dz);
        ++count;
    } while (std::fabs(previous - range) > 1e-4 && count < kMaxIterations);
    // Thrown before *out is assigned, so a failure leaves the caller's record as it was.
    if (count >= kMaxIterations)
        throw VXNoConvergence("vGeomDist", __FILE__, kMaxIterations);
    *out = GEOMDIST{dx, dy, dz, range};
}

// Latitude and height depend on each other, so each pass takes the radius n from the last
// latitude, a height from n, and a new latitude from both. Longitude comes straight from x and y
// and needs no iteration.
void vXYZToPLH(const XYZPOINT& p, PLHPOINT* out, const double& a, const double& b) {
    checkAxes(a, b);
    VXCheckPtr(out);
    const double e2 = squareEccentricity(a, b);
    const double longitude = std::atan2(p.y, p.x);
    // Zero here also covers the earth's centre, which comes out as latitude pi/2 and height -b.
    const double horizontal = std::hypot(p.x, p.y);
    // On the polar axis the latitude is known and no iteration is needed.
    if (horizontal == 0) {
        *out = PLHPOINT{p.z >= 0 ? kPi / 2 : -kPi / 2, longitude, std::fabs(p.z) - b};
        return;
    }
    const double radius = std::sqrt(horizontal * horizontal + p.z * p.z);
    // The first guess treats the earth as a sphere with the geometric mean of the axes as radius,
    // and uses a in place of n for the latitude.
    double height = radius - std::sqrt(a * b);
    double latitude = std::atan2(p.z, horizontal * (1 - e2 * a / (a + height)));
    for (int count = 1; count <= kMaxIterations; ++count) {
        const double sinLat = std::sin(latitude), cosLat = std::cos(latitude);
        const double n = primeVerticalRadius(a, e2, sinLat);
        // This form of the height stays exact near the poles, where p / cos(lat) does not.
        const double newHeight = horizontal * cosLat + p.z * sinLat - a * a / n;
        const double newLatitude = std::atan2(p.z, horizontal * (1 - e2 * n / (n + newHeight)));
        const bool done = std::fabs(newLatitude - latitude) <= 1e-10 || std::fabs(newHeight - height) <= a * 1e-10;
        latitude = newLatitude;
        height = newHeight;
        if (done) {
            *out = PLHPOINT{latitude, longitude, height};
            return;
        }
    }
    throw VXNoConvergence("vXYZToPLH", __FILE__, kMaxIterations);
}

void vXYZToPLHDMS(const XYZPOINT& p, DMSPOINT* out, const double& a, const double& b) {
    PLHPOINT g;
    vXYZToPLH(p, &g, a, b);
    vRadToDMSPoint(g, out);
}

// The normal does not pass through the centre, so z needs n shortened by b * b / (a * a). At a
// pole n is a * a / b, which leaves z = b + height.
void vPLHToXYZ(const PLHPOINT& g, XYZPOINT* out, const double& a, const double& b) {
    checkAxes(a, b);
    checkAngles(g);
    VXCheckPtr(out);
    const double e2 = squareEccentricity(a, b);
    const double sinLat = std::sin(g.latitude), cosLat = std::cos(g.latitude);
    const double n = primeVerticalRadius(a, e2, sinLat);
    out->x = (n + g.height) * cosLat * std::cos(g.longitude);
    out->y = (n + g.height) * cosLat * std::sin(g.longitude);
    out->z = (n * b * b / (a * a) + g.height) * sinLat;
}

void vDMSPointToXYZ(const DMSPOINT& g, XYZPOINT* out, const double& a, const double& b) {
    PLHPOINT p;
    vDMSPointToRad(g, &p);
    vPLHToXYZ(p, out, a, b);
}

// out must not point at d, since out->x is written before d.x is read for east and up. At latitude
// 0 and longitude 0 the vector (1, 0, 0) gives north 0, east 0, up 1.
void vECEFToNEU(const XYZPOINT& d, const PLHPOINT& g, XYZPOINT* out) {
    VXCheckPtr(out);
    // A vector this short is mostly rounding noise; exact zeros make the angle functions return 0
    // rather than a random direction.
    if (std::fabs(d.x) <= 1e-7 && std::fabs(d.y) <= 1e-7 && std::fabs(d.z) <= 1e-7) {
        *out = XYZPOINT{};
        return;
    }
    const double sinLat = std::sin(g.latitude), cosLat = std::cos(g.latitude);
    const double sinLon = std::sin(g.longitude), cosLon = std::cos(g.longitude);
    out->x = -sinLat * cosLon * d.x - sinLat * sinLon * d.y + cosLat * d.z;
    out->y = -sinLon * d.x + cosLon * d.y;
    out->z = cosLat * cosLon * d.x + cosLat * sinLon * d.y + sinLat * d.z;
}

// The axes are those at site, not at target. A target 100 m straight above the site gives (0, 0,
// 100), apart from rounding.
void vPLHToNEU(const PLHPOINT& target, const PLHPOINT& site, XYZPOINT* out) {
    XYZPOINT t, s;
    vPLHToXYZ(target, &t, kWGS84A, kWGS84B);
    vPLHToXYZ(site, &s, kWGS84A, kWGS84B);
    vECEFToNEU(XYZPOINT{t.x - s.x, t.y - s.y, t.z - s.z}, site, out);
}

double dElevationAngle(const XYZPOINT& neu) { return dAtan2(neu.z, std::hypot(neu.x, neu.y)); }

// East goes first and north second, which makes the angle run clockwise from north. Due west, (0,
// -1), gives -pi/2 and is lifted to 3 pi/2.
double dAzimuthAngle(const XYZPOINT& neu) {
    double azimuth = dAtan2(neu.y, neu.x);
    return azimuth < 0 ? azimuth + 2 * kPi : azimuth;
}

// atan(y) in place of atan2 near x = 0 would lose the quadrant of y < 0.
double dAtan2(double y, double x) { return std::atan2(y, x); }

// The upward direction at p1 is found by raising p1 by 10000 m and subtracting; only its direction
// matters, because the length is divided out below.
double dZenithAngle(const PLHPOINT& p1, const PLHPOINT& p2, const double& a, const double& b) {
    XYZPOINT x1, x2, raised;
    vPLHToXYZ(p1, &x1, a, b);
    vPLHToXYZ(p2, &x2, a, b);
    vPLHToXYZ(PLHPOINT{p1.latitude, p1.longitude, p1.height + 10000}, &raised, a, b);
    const XYZPOINT normal{raised.x - x1.x, raised.y - x1.y, raised.z - x1.z};
    const XYZPOINT to{x2.x - x1.x, x2.y - x1.y, x2.z - x1.z};
    const double toLength = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
    // Coincident points have no direction, and dividing by their distance would give NaN.
    if (toLength <= 1e-12)
        return 0;
    const double normalLength = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    double cosine = (normal.x * to.x + normal.y * to.y + normal.z * to.z) / (normalLength * toLength);
    // Rounding can push the cosine just past 1 or -1, where acos returns NaN.
    return std::acos(std::fmin(1.0, std::fmax(-1.0, cosine)));
}

double dNormalSectionAzimuth(const PLHPOINT& p1, const PLHPOINT& p2, const double& a, const double& b) {
    checkAxes(a, b);
    checkAngles(p1);
    checkAngles(p2);
    const double e2 = squareEccentricity(a, b);
    const double deltaLon = p2.longitude - p1.longitude;
    // With equal latitudes the same sine and cosine serve both points, so the e2 term of north
    // cancels to exactly 0 instead of leaving rounding noise.
    const bool sameLatitude = std::fabs(p2.latitude - p1.latitude) <= 1e-12;
    const double sin2 = std::sin(p2.latitude), cos2 = std::cos(p2.latitude);
    const double sin1 = sameLatitude ? sin2 : std::sin(p1.latitude);
    const double cos1 = sameLatitude ? cos2 : std::cos(p1.latitude);
    const double n1 = primeVerticalRadius(a, e2, sin1), n2 = primeVerticalRadius(a, e2, sin2);
    // The azimuth's sine and cosine directions, so atan2 places it in its quadrant.
    const double east = cos2 * std::sin(deltaLon);
    // With e2 = 0 this is the bearing formula of a sphere. From the equator to a point due south,
    // east is 0 and north is negative, so the azimuth is pi.
    const double north = sin2 * cos1 - cos2 * sin1 * std::cos(deltaLon) + e2 * cos1 * (n1 * sin1 - n2 * sin2) / n2;
    if (std::fabs(east) <= 1e-12 && std::fabs(north) <= 1e-12)
        return 0;
    const double azimuth = std::atan2(east, north);
    return azimuth < 0 ? azimuth + 2 * kPi : azimuth;
}

// A linear approximation with the radii at the reference, meant for small differences. At the
// equator 1e-6 rad gives about 6.335 m north or 6.378 m east.
void vPLHToLocalOffsets(const PLHPOINT& p, const PLHPOINT& reference, double* north, double* east, double* up) {
    VXCheckPtr(north);
    VXCheckPtr(east);
    VXCheckPtr(up);
    vAssert(reference.latitude >= -1e-7 && reference.latitude <= kPi / 2 + 1e-7);
    *north = (p.latitude - reference.latitude) * dMeridianRadius(reference.latitude);
    *east = (p.longitude - reference.longitude) * dParallelRadius(reference.latitude);
    *up = p.height - reference.height;
}

double dMeridianRadius(double latitude) {
    const double s = std::sin(latitude);
    return kWGS84AOneMinusE2 * std::pow(1 - kWGS84E2 * s * s, -1.5);
}

double dParallelRadius(double latitude) {
    const double s = std::sin(latitude);
    return kWGS84A * std::cos(latitude) / std::sqrt(1 - kWGS84E2 * s * s);
}

// Degrees below 0 negate the whole sum, so minutes and seconds must then be positive: -5, 30, 0 is
// -5.5 degrees. With 0 degrees they bring their own sign, and 0, -30, 0 is -0.5 degrees.
double dDMSToRad(int32_t degrees, int32_t minutes, double seconds) {
    const double sign = degrees >= 0 ? 1.0 : -1.0;
    return sign * (std::abs(degrees) + minutes / 60.0 + seconds / 3600.0) * kPi / 180.0;
}

// Splits the absolute value first, because truncating is only simple for positive numbers, and
// puts the sign back afterwards: -5.5 degrees becomes -5, 30, 0.
void vRadToDMS(double angle, int32_t* degrees, int32_t* minutes, double* seconds) {
    VXCheckPtr(degrees);
    VXCheckPtr(minutes);
    VXCheckPtr(seconds);
    const double value = std::fabs(angle) * 180.0 / kPi;
    int32_t d = static_cast<int32_t>(value);
    int32_t m = static_cast<int32_t>((value - d) * 60.0);
    double s = (value - d - m / 60.0) * 3600.0;
    // With 0 degrees the minutes and seconds carry the sign, which dDMSToRad reads back.
    if (angle < 0) {
        if (d != 0) {
            d = -d;
        } else {
            m = -m;
            s = -s;
        }
    }
    *degrees = d;
    *minutes = m;
    *seconds = s;
}

void vDMSPointToRad(const DMSPOINT& dms, PLHPOINT* out) {
    VXCheckPtr(out);
    out->latitude = dDMSToRad(dms.latDegrees, dms.latMinutes, dms.latSeconds);
    out->longitude = dDMSToRad(dms.lonDegrees, dms.lonMinutes, dms.lonSeconds);
    out->height = dms.height;
}

void vRadToDMSPoint(const PLHPOINT& p, DMSPOINT* out) {
    VXCheckPtr(out);
    vRadToDMS(p.latitude, &out->latDegrees, &out->latMinutes, &out->latSeconds);
    vRadToDMS(p.longitude, &out->lonDegrees, &out->lonMinutes, &out->lonSeconds);
    out->height = p.height;
}

// The differences are formed in double; only the squares, the sum and the root use the wider type.
long double dDistance(const XYZPOINT& p, const XYZPOINT& q) {
    const long double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
