#pragma once
// Ellipsoid and physical constants: the one home for every layer. Where the
// system's own descriptions give one quantity different values, each value
// keeps a name that says whose it is. They are deliberately not merged:
// stored results, and tests against outside tools, rest on each of them.

namespace geoconst {

// WGS 84.
constexpr double kWgs84SemiMajorAxis = 6378137.0;
constexpr double kWgs84Flattening = 0.0033528106647474805;  // 1 / 298.257223563

// The semi-minor axis, in the three values the system uses:
// computed from a and f (the class library's ellipse, the epoch engine),
constexpr double kWgs84SemiMinorAxisFromFlattening = kWgs84SemiMajorAxis * (1.0 - kWgs84Flattening);
// as the earth-geometry routines give it (indep/math),
constexpr double kWgs84SemiMinorAxisGeometry = 6356752.3142;
// as the projection engine's built-in "GRS 1984/WGS84" ellipsoid gives it.
constexpr double kWgs84SemiMinorAxisProjection = 6356752.31414;
// The epoch engine's first eccentricity squared and 1 - e², as it writes them
// for geodetic to earth-centred coordinates.
constexpr double kWgs84EccentricitySquaredEpoch = 0.00669437999;
constexpr double kWgs84OneMinusEccentricitySquaredEpoch = 0.99330562001;

constexpr double kSpeedOfLight = 299792458.0;  // m/s

// The earth's gravitational constant (m³/s²): of the GPS interface document,
// in which almanac and ephemeris elements are defined, and of PZ-90 (GLONASS).
constexpr double kGpsGM = 3.986005e14;
constexpr double kGlonassGM = 3.9860044e14;

// The earth's rotation rate (rad/s): WGS 84 (GPS ephemerides, earth
// geometry); the epoch engine's GPS almanac algorithm as it writes it; PZ-90.
constexpr double kEarthRotationRate = 7.2921151467e-5;
constexpr double kEarthRotationRateEpoch = 7.292115147e-5;
constexpr double kGlonassEarthRotationRate = 7.292115e-5;

}  // namespace geoconst
