/*
 * Computes where a satellite is from its orbit record and how it stands in the sky of a site. A
 * site is first turned into a VSiteFrame, which holds its cartesian position and the sines and
 * cosines of its local axes. vSatellitePosition picks the GPS or GLONASS computation, and
 * vAzimuthElevation projects the result onto the frame. An all-zero satellite position is the
 * signal for "no position" between those two.
 */
#include "win/apps/trelvun/epoch/satpos.h"

#include <algorithm>
#include <cmath>

#include "classlib/base/geoconst.h"

#include "win/apps/trelvun/epoch/glopos.h"

namespace {

constexpr double kLightSpeed = geoconst::kSpeedOfLight;
constexpr double kWgs84A = geoconst::kWgs84SemiMajorAxis;
constexpr double kWgs84F = geoconst::kWgs84Flattening;
constexpr double kLiteralE2 = geoconst::kWgs84EccentricitySquaredEpoch;
constexpr double kLiteralOneMinusE2 = geoconst::kWgs84OneMinusEccentricitySquaredEpoch;
// The gravitational constant of the GPS interface document (IS-GPS-200), in
// which the almanac's mean motion is defined.
constexpr double kGpsGM = geoconst::kGpsGM;
constexpr double kGpsEarthRotation = geoconst::kEarthRotationRateEpoch;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kHalfPi = 1.5707963267948966;
// Both loops end within a few passes for points near the earth; the guards
// only stop a runaway on degenerate input.
constexpr int kMaxSiteIterations = 50;
constexpr int kMaxTravelTimePasses = 20;

// vSiteFrameAt works with this pair, while vGeodeticToCartesian takes the two literal constants;
// changing one pair alone alters only one direction of the conversion.
constexpr double kE2 = (2.0 - kWgs84F) * kWgs84F;
constexpr double kOneMinusE2 = 1.0 - kE2;

void gpsPosition(const GPSTEMPS& time, const VOrbitRecord& r, const double site[3], double out[3]) {
    // Seconds from the record's reference time, with the time of week counted in hundredths. One
    // week on, at 10000 (100 s), against a reference of 604000 s, this gives 604800 + 100 - 604000
    // = 900 s.
    const double tk = static_cast<double>(iWeekOf(time) - r.referenceWeek) * 604800.0 +
                      (static_cast<double>(lTimeOfWeekOf(time)) / 100.0 - r.referenceTimeOfWeek);
    const double A = r.semiMajorAxis;
    const double e = r.eccentricity;
    const double n = std::sqrt(kGpsGM / (A * A * A));
    const double M = r.meanAnomaly + n * tk;

    // Kepler's equation M = E - e sin E has no closed solution, so a series guess is refined by
    // Newton steps, at most ten. The large starting dE only lets the loop begin.
    double E = M + e * std::sin(M) + e * std::sin(2.0 * M);
    double dE = 999999.0;
    for (int corrections = 0; corrections < 10 && std::fabs(dE) > 1e-10; ++corrections) {
        dE = (M - (E - e * std::sin(E))) / (1.0 - e * std::cos(E));
        E += dE;
    }

    const double sqrtOneMinusE2 = std::sqrt(1.0 - e * e);
    const double nu = std::atan2(sqrtOneMinusE2 * std::sin(E), std::cos(E) - e);
    const double u0 = nu + r.argumentOfPerigee;
    const double radius = A * (1.0 - e * std::cos(E));
    const double oneMinusECosE = 1.0 - e * std::cos(E);
    // Rate of the true anomaly, which lets the travel-time loop step the satellite back along its
    // orbit without solving Kepler's equation again.
    const double nuDot = n * sqrtOneMinusE2 / (oneMinusECosE * oneMinusECosE);
    const double cosI = std::cos(r.inclination), sinI = std::sin(r.inclination);

    // With tau at 0, the first pass places the satellite at the requested time itself. A distance
    // of 21,000 km then gives a tau of about 0.07 s, and the next pass uses the satellite's place
    // that much earlier.
    double tau = 0.0, delta = 9999.0;
    double X = 0, Y = 0, Z = 0;
    // The result is the position of the last pass, computed with the travel
    // time of the pass before it.
    for (int pass = 0; delta > 1e-12 && pass < kMaxTravelTimePasses; ++pass) {
        const double u = u0 - tau * nuDot;
        // Longitude of the ascending node in the earth-fixed frame: subtracting the earth's
        // rotation here makes X, Y and Z earth-fixed coordinates.
        const double omega = (r.rateOfRightAscension - kGpsEarthRotation) * (tk - tau) + r.rightAscension -
                             kGpsEarthRotation * r.referenceTimeOfWeek;
        const double xp = radius * std::cos(u), yp = radius * std::sin(u);
        const double cosO = std::cos(omega), sinO = std::sin(omega);
        X = xp * cosO - yp * cosI * sinO;
        Y = xp * sinO + yp * cosI * cosO;
        Z = yp * sinI;
        const double theta = kGpsEarthRotation * tau;
        const double sx = site[0] * std::cos(theta) + site[1] * std::sin(theta);
        const double sy = site[1] * std::cos(theta) - site[0] * std::sin(theta);
        const double rho = std::sqrt((X - sx) * (X - sx) + (Y - sy) * (Y - sy) + (Z - site[2]) * (Z - site[2]));
        const double newTau = rho / kLightSpeed;
        delta = newTau - tau;
        tau = newTau;
    }
    out[0] = X;
    out[1] = Y;
    out[2] = Z;
}

}  // namespace

// Angles are in radians, and height is measured along the ellipsoid's normal. N is the length of
// that normal down to the polar axis.
void vGeodeticToCartesian(double latitude, double longitude, double height, double& x, double& y, double& z) {
    const double sinPhi = std::sin(latitude);
    const double N = kWgs84A / std::sqrt(1.0 - kLiteralE2 * sinPhi * sinPhi);
    x = (N + height) * std::cos(latitude) * std::cos(longitude);
    y = (N + height) * std::cos(latitude) * std::sin(longitude);
    z = (kLiteralOneMinusE2 * N + height) * sinPhi;
}

// Recovers latitude and height by alternating between them, since each formula needs the other,
// then stores the east, north and up axes as products of sines and cosines.
VSiteFrame vSiteFrameAt(double x, double y, double z) {
    const double lambda = std::atan2(y, x);
    const double p = std::sqrt(x * x + y * y);
    double phi = 0, h = 0;
    if (p < 1e-3) {
        // On the polar axis the iteration below divides by p: the closed form.
        phi = z >= 0 ? kHalfPi : -kHalfPi;
        h = std::fabs(z) - kWgs84A * std::sqrt(kOneMinusE2);
    } else {
        const double t = z / p;
        // This start is the exact latitude for a point on the ellipsoid (h = 0), so sites near the
        // surface need few passes.
        phi = std::atan2(t, kOneMinusE2);
        for (int k = 0; k < kMaxSiteIterations; ++k) {
            const double sinPhi = std::sin(phi);
            const double N = kWgs84A / std::sqrt(1.0 - kE2 * sinPhi * sinPhi);
            const double previous = h;
            h = p / std::cos(phi) - N;
            phi = std::atan2((N + h) * t, kOneMinusE2 * N + h);
            // The latitude has already been updated with the new height when this test ends the
            // loop, so a height change of up to 0.2 leaves only a tiny error in the angle.
            if (std::fabs(h - previous) <= 0.2) break;
        }
    }
    VSiteFrame s;
    s.x = x;
    s.y = y;
    s.z = z;
    s.geodetic = {phi, lambda, h};
    const double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
    const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
    s.cosPhi = cosPhi;
    s.minusSinLambda = -sinLambda;
    s.cosLambda = cosLambda;
    s.minusSinPhiCosLambda = -sinPhi * cosLambda;
    s.minusSinPhiSinLambda = -sinPhi * sinLambda;
    s.cosPhiCosLambda = cosPhi * cosLambda;
    s.cosPhiSinLambda = cosPhi * sinLambda;
    s.sinPhi = sinPhi;
    return s;
}

// Goes through cartesian coordinates, so the frame's geodetic values are the recomputed ones and
// can differ slightly from those in site.
VSiteFrame vSiteFrame(const VSitePosition& site) {
    double x, y, z;
    vGeodeticToCartesian(site.latitude, site.longitude, site.height, x, y, z);
    return vSiteFrameAt(x, y, z);
}

void vSatellitePosition(const GPSTEMPS& time, const VOrbitRecord& record, const double site[3], double satellite[3]) {
    // Zeroed first, so a GLONASS record whose number lies outside 38 to 61 returns the "no
    // position" value.
    satellite[0] = satellite[1] = satellite[2] = 0.0;
    if (!boIsGlonassRecord(record)) {
        gpsPosition(time, record, site, satellite);
        return;
    }
    // Health is not a reason to leave a GLONASS position out: whether an
    // unhealthy satellite counts is decided where DOP is computed.
    if (record.glonassNumber < 38 || record.glonassNumber > 61) return;
    // Only the record and the time go in here; the site matters to the GPS branch alone, for its
    // travel time.
    CGLO_Alm_Pos glonass;
    glonass.Load(record, time);
    glonass.ComputePosition();
    satellite[0] = glonass.x;
    satellite[1] = glonass.y;
    satellite[2] = glonass.z;
}

// Both angles come out in degrees. A satellite within 1 of the origin on all three axes counts as
// having no position and gets 0 for both.
void vAzimuthElevation(const VSiteFrame& s, const double satellite[3], double& azimuth, double& elevation) {
    if (std::fabs(satellite[0]) < 1.0 && std::fabs(satellite[1]) < 1.0 && std::fabs(satellite[2]) < 1.0) {
        azimuth = elevation = 0.0;
        return;
    }
    double dx = satellite[0] - s.x, dy = satellite[1] - s.y, dz = satellite[2] - s.z;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    dx /= length;
    dy /= length;
    dz /= length;
    const double east = s.minusSinLambda * dx + s.cosLambda * dy;
    const double north = s.minusSinPhiCosLambda * dx + s.minusSinPhiSinLambda * dy + s.cosPhi * dz;
    const double up = s.cosPhiCosLambda * dx + s.cosPhiSinLambda * dy + s.sinPhi * dz;
    // Rounding can push the up component of a unit vector just past 1, where asin would return
    // NaN; the clamp prevents that.
    elevation = std::asin(std::clamp(up, -1.0, 1.0)) * kDegreesPerRadian;
    // Measured clockwise from north: due east gives 90, and due west gives -90, which the wrap
    // below turns into 270.
    azimuth = std::atan2(east, north) * kDegreesPerRadian;
    while (azimuth < 0.0) azimuth += 360.0;
    while (azimuth > 360.0) azimuth -= 360.0;
}
