#pragma once
// A point as three doubles. Geographic: x longitude, y latitude (radians),
// z ellipsoidal height; grid: x easting, y northing, z height; earth-centred
// inside the datum converter: X, Y, Z in metres. It does not carry its
// coordinate system.

class VCoordinate {
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    VCoordinate() = default;
    VCoordinate(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    VCoordinate(const VCoordinate&) = default;
    VCoordinate& operator=(const VCoordinate&) = default;
    virtual ~VCoordinate() = default;

    // Equal when each component differs by at most 1e-14 (absolute).
    bool operator==(const VCoordinate& other) const;
    bool operator!=(const VCoordinate& other) const { return !(*this == other); }
};
