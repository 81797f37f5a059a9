#pragma once
// The almanac user algorithm of the public GPS interface document
// (IS-GPS-200, table 20-IV with the almanac parameters), written for the tests
// as an independent reference, with its own signal travel-time solution.

#include <array>
#include <cmath>

#include "win/apps/trelvun/epoch/tests/reference/yumatext.h"

namespace reference {

using Vec3 = std::array<double, 3>;

inline constexpr double kMuGps = 3.986005e14;
inline constexpr double kOmegaEarthGps = 7.2921151467e-5;
inline constexpr double kLightSpeed = 299792458.0;

// Earth-fixed position at `tk` seconds after the reference time toa.
inline Vec3 gpsAlmanacPosition(const YumaEntry& a, double tk) {
    const double A = a.sqrtA * a.sqrtA;
    const double n0 = std::sqrt(kMuGps / (A * A * A));
    const double M = a.m0 + n0 * tk;
    double E = M;
    for (int k = 0; k < 50; ++k) {
        const double next = M + a.e * std::sin(E);
        if (std::fabs(next - E) < 1e-15) { E = next; break; }
        E = next;
    }
    const double nu = std::atan2(std::sqrt(1 - a.e * a.e) * std::sin(E), std::cos(E) - a.e);
    const double phi = nu + a.w;
    const double r = A * (1 - a.e * std::cos(E));
    const double omega = a.omega0 + (a.omegaDot - kOmegaEarthGps) * tk - kOmegaEarthGps * a.toa;
    const double xp = r * std::cos(phi), yp = r * std::sin(phi);
    return {xp * std::cos(omega) - yp * std::cos(a.i0) * std::sin(omega),
            xp * std::sin(omega) + yp * std::cos(a.i0) * std::cos(omega), yp * std::sin(a.i0)};
}

// Position at the time of transmission of a signal received at tk by `site`,
// in the earth-fixed frame of that transmission time.
inline Vec3 gpsAlmanacPositionAtTransmission(const YumaEntry& a, double tk, const Vec3& site) {
    double tau = 0.07;
    Vec3 s{};
    for (int k = 0; k < 20; ++k) {
        s = gpsAlmanacPosition(a, tk - tau);
        const double th = kOmegaEarthGps * tau;  // earth turns while the signal travels
        const double rx = std::cos(th) * s[0] - std::sin(th) * s[1];
        const double ry = std::sin(th) * s[0] + std::cos(th) * s[1];
        const double d = std::hypot(rx - site[0], ry - site[1], s[2] - site[2]);
        tau = d / kLightSpeed;
    }
    return gpsAlmanacPosition(a, tk - tau);
}

// WGS 84 geodetic to earth-centred coordinates.
inline Vec3 wgs84ToEcef(double lat, double lon, double h) {
    const double a = 6378137.0, f = 1 / 298.257223563, e2 = f * (2 - f);
    const double N = a / std::sqrt(1 - e2 * std::sin(lat) * std::sin(lat));
    return {(N + h) * std::cos(lat) * std::cos(lon), (N + h) * std::cos(lat) * std::sin(lon),
            (N * (1 - e2) + h) * std::sin(lat)};
}

// Azimuth and elevation (degrees) of `sat` seen from a site given geodetically.
inline std::array<double, 2> azimuthElevation(double lat, double lon, const Vec3& site, const Vec3& sat) {
    const double dx = sat[0] - site[0], dy = sat[1] - site[1], dz = sat[2] - site[2];
    const double e = -std::sin(lon) * dx + std::cos(lon) * dy;
    const double n = -std::sin(lat) * std::cos(lon) * dx - std::sin(lat) * std::sin(lon) * dy + std::cos(lat) * dz;
    const double u = std::cos(lat) * std::cos(lon) * dx + std::cos(lat) * std::sin(lon) * dy + std::sin(lat) * dz;
    double az = std::atan2(e, n) * 180 / M_PI;
    if (az < 0) az += 360;
    return {az, std::atan2(u, std::hypot(e, n)) * 180 / M_PI};
}

}  // namespace reference
