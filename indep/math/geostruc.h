#pragma once
// Earth geometry: satellite-receiver range with the earth's rotation during the
// signal's travel, earth-centred <-> geodetic coordinates, local vectors and
// angles, radii of curvature and degree-minute-second records. Radians and
// metres throughout.

#include <cstdint>
#include <string>

#include "classlib/base/orbexception.h"
#include "classlib/base/geoconst.h"

struct XYZPOINT {
    double x = 0, y = 0, z = 0;
};

struct PLHPOINT {
    double latitude = 0, longitude = 0, height = 0;
};

struct GEOMDIST {
    double dx = 0, dy = 0, dz = 0, range = 0;
};

// The sign of an angle sits on its degrees, or on its minutes and seconds
// when the degrees are 0.
struct DMSPOINT {
    int32_t latDegrees = 0, latMinutes = 0;
    double latSeconds = 0;
    int32_t lonDegrees = 0, lonMinutes = 0;
    double lonSeconds = 0;
    double height = 0;
};

// An iteration that did not converge; caught by its own type.
class VXNoConvergence : public OrbelleException {
public:
    VXNoConvergence(const char* routine, const char* sourceFile, int32_t iterations);
    std::string Describe() const override;
    const char* GetRoutine() const { return routine_; }
    const char* GetSourceFile() const { return sourceFile_; }
    int32_t GetIterations() const { return iterations_; }

private:
    char routine_[100];
    char sourceFile_[261];
    int32_t iterations_;
};

constexpr double kEarthRotationRate = geoconst::kEarthRotationRate;
constexpr double kSpeedOfLight = geoconst::kSpeedOfLight;
constexpr double kWGS84A = geoconst::kWgs84SemiMajorAxis;
constexpr double kWGS84B = geoconst::kWgs84SemiMinorAxisGeometry;
constexpr double kWGS84E2 = 0.006694380004260836;
constexpr double kWGS84AOneMinusE2 = 6335439.327202763;

void vGeomDist(const XYZPOINT& satellite, const XYZPOINT& receiver, GEOMDIST* out);
void vXYZToPLH(const XYZPOINT& p, PLHPOINT* out, const double& a, const double& b);
void vXYZToPLHDMS(const XYZPOINT& p, DMSPOINT* out, const double& a, const double& b);
void vPLHToXYZ(const PLHPOINT& g, XYZPOINT* out, const double& a, const double& b);
void vDMSPointToXYZ(const DMSPOINT& g, XYZPOINT* out, const double& a, const double& b);

// North, east, up components (in x, y, z) of an earth-centred vector at g.
void vECEFToNEU(const XYZPOINT& d, const PLHPOINT& g, XYZPOINT* out);
void vPLHToNEU(const PLHPOINT& target, const PLHPOINT& site, XYZPOINT* out);
double dElevationAngle(const XYZPOINT& neu);
// Clockwise from north, 0 to 2 pi.
double dAzimuthAngle(const XYZPOINT& neu);
double dAtan2(double y, double x);
double dZenithAngle(const PLHPOINT& p1, const PLHPOINT& p2, const double& a, const double& b);
double dNormalSectionAzimuth(const PLHPOINT& p1, const PLHPOINT& p2, const double& a, const double& b);
void vPLHToLocalOffsets(const PLHPOINT& p, const PLHPOINT& reference, double* north, double* east, double* up);
double dMeridianRadius(double latitude);
double dParallelRadius(double latitude);

double dDMSToRad(int32_t degrees, int32_t minutes, double seconds);
void vRadToDMS(double angle, int32_t* degrees, int32_t* minutes, double* seconds);
void vDMSPointToRad(const DMSPOINT& dms, PLHPOINT* out);
void vRadToDMSPoint(const PLHPOINT& p, DMSPOINT* out);
long double dDistance(const XYZPOINT& p, const XYZPOINT& q);
