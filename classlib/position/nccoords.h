#pragma once
// A position with its accuracy: earth-centred WGS84 metres and a covariance,
// shown and taken in other representations through a shared coordinate system.

#include "classlib/position/nccorsys.h"

class NCCoordinate {
public:
    // Zero position and covariance in the default system; also allows
    // standard deviations to be asked in any kind from now on.
    NCCoordinate();
    NCCoordinate(const NCCoordinate& other);  // shares the system, making other's if it has none yet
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
    // The coordinate's own system, made on the first call: a position log
    // decoder makes a coordinate per message and most never change their
    // system, so until then they read through one shared default system.
    NCCoordSys& CoordSys() { return OwnSystem(); }
    const NCCoordSys& CoordSys() const { return ReadSystem(); }

    static bool ConversionAllowed() { return conversionAllowed_; }

    double undulation = 0.0;  // geoid separation as the source gave it, m

private:
    NCVector Wgs84() const { return NCVector(3, x_, y_, z_); }
    NCCoordSys& OwnSystem() const;
    const NCCoordSys& ReadSystem() const { return system_ ? *system_ : DefaultSystem(); }
    // A system as new, never changed and never destroyed (coordinates in
    // static storage may outlive any other).
    static const NCCoordSys& DefaultSystem();

    double x_ = 0.0, y_ = 0.0, z_ = 0.0;
    NCVector covariance_;  // var X, Y, Z, cov XY, XZ, YZ
    int accuracyKind_ = 6;
    mutable NCCoordSys* system_ = nullptr;  // none: reads the default system
    static bool conversionAllowed_;
};
