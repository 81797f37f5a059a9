/*
 * Componentwise arithmetic on a plain triple of doubles. The compound operators change the point
 * in place and return it, += and -= through Offset, while binary minus works on a copy.
 */
#pragma once
// A point or vector of the 3-D library: x, y, z (for geographic use latitude,
// longitude, height).

#include <cmath>
#include <iosfwd>

struct N3DPoint {
    double x = 0, y = 0, z = 0;

    N3DPoint() = default;
    // Explicit, so a bare number does not silently become a point with three equal coordinates.
    explicit N3DPoint(double v) : x(v), y(v), z(v) {}
    N3DPoint(double x, double y, double z) : x(x), y(y), z(z) {}

    void Set(double v) { x = y = z = v; }
    void Set(double nx, double ny, double nz) { x = nx, y = ny, z = nz; }
    N3DPoint& Offset(double v) { return Offset(v, v, v); }
    N3DPoint& Offset(double dx, double dy, double dz) {
        x += dx, y += dy, z += dz;
        return *this;
    }
    // Offset takes its amounts by value, so p += p doubles p although p is both source and target.
    N3DPoint& operator+=(const N3DPoint& p) { return Offset(p.x, p.y, p.z); }
    N3DPoint& operator-=(const N3DPoint& p) { return Offset(-p.x, -p.y, -p.z); }
    N3DPoint operator-(const N3DPoint& p) const { return N3DPoint(*this) -= p; }
    N3DPoint& operator*=(double k) {
        x *= k, y *= k, z *= k;
        return *this;
    }
    N3DPoint& operator/=(double k) {
        x /= k, y /= k, z /= k;
        return *this;
    }
    N3DPoint Product(const N3DPoint& p) const { return {x * p.x, y * p.y, z * p.z}; }
    double Dot(const N3DPoint& p) const { return x * p.x + y * p.y + z * p.z; }
    double Length() const { return std::sqrt(x * x + y * y + z * z); }
    // Compares exactly, without tolerance; a NaN coordinate makes a point unequal even to itself.
    friend bool operator==(const N3DPoint&, const N3DPoint&) = default;
};

// "[x,y,z]" with the stream's number format; input is three numbers.
std::ostream& operator<<(std::ostream& out, const N3DPoint& p);
std::istream& operator>>(std::istream& in, N3DPoint& p);
