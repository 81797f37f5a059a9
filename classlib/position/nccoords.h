#pragma once
// A position with its accuracy: earth-centred WGS84 metres and a covariance,
// shown and taken in other representations through a shared coordinate system.

#include "classlib/position/nccorsys.h"

class NCCoordinate {
public:
    // Zero position and covariance, a new default system; also allows
    // standard deviations to be asked in any kind from now on.
    NCCoordinate();
    NCCoordinate(const NCCoordinate& other);  // shares the system
    NCCoordinate& operator=(const NCCoordinate& other);  // keeps its own system
    virtual ~NCCoordinate();

    NCVector GetPosition(int kind) const;
    NCVector GetStdDev(int kind) const;
    void SetXYZ(double x, double y, double z);
    void SetStdDevXYZ(double sx, double sy, double sz);
    void SetPosition(double a, double b, double c, int kind);
    void SetStdDev(double sa, double sb, double sc, int kind);

    const NCVector& Covariance() const { return covariance_; }
    int AccuracyKind() const { return accuracyKind_; }
    NCCoordSys& CoordSys() { return *system_; }
    const NCCoordSys& CoordSys() const { return *system_; }

    static bool ConversionAllowed() { return conversionAllowed_; }

    double undulation = 0.0;  // geoid separation as the source gave it, m

private:
    NCVector Wgs84() const { return NCVector(3, x_, y_, z_); }

    double x_ = 0.0, y_ = 0.0, z_ = 0.0;
    NCVector covariance_;  // var X, Y, Z, cov XY, XZ, YZ
    int accuracyKind_ = 6;
    NCCoordSys* system_;
    static bool conversionAllowed_;
};
