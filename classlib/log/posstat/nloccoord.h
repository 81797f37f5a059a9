#pragma once
// The position of a position log with its standard deviations, kept in the
// representation the log gave it (geographic degrees or earth-centred
// cartesian metres, WGS84) and converted on request. Geographic standard
// deviations are north, east and up in metres.

#include <array>
#include <string>

class nLocCoordinate {
public:
    enum Kind { kGeogDms = 0, kGeogDm = 1, kGeogD = 2, kCart = 3, kGrid = 4, kUndefined = 5 };
    using Triple = std::array<double, 3>;

    // Latitude, longitude (degrees) and ellipsoidal height, or X, Y, Z.
    void SetPosition(double a, double b, double c, int kind);
    void SetXYZ(double x, double y, double z) { SetPosition(x, y, z, kCart); }
    // Standard deviations in kind (geographic: north, east, up in metres).
    void SetStdDev(double sa, double sb, double sc, int kind);
    void SetStdDevXYZ(double sx, double sy, double sz) { SetStdDev(sx, sy, sz, kCart); }

    // Geographic kinds 0-2 give degrees. A geographic position outside the
    // latitude and longitude ranges converts to cartesian as NaN.
    Triple GetPosition(int kind) const;
    // Standard deviations rotated into kind at the current position.
    Triple GetStdDev(int kind) const;
    int PositionKind() const { return positionKind_; }
    int StdDevKind() const { return stdDevKind_; }

    // Geoid of the coordinate and its separation from the ellipsoid, m.
    std::string geoidCode = "FIXED";
    double geoidSeparation = 0.0;

private:
    static bool IsGeographic(int kind) { return kind >= kGeogDms && kind <= kGeogD; }

    Triple position_{0.0, 0.0, 0.0};
    Triple stdDev_{0.0, 0.0, 0.0};
    int positionKind_ = kUndefined;
    int stdDevKind_ = kUndefined;
};
