#include "indep/worldmap/worldview.h"

#include <algorithm>
#include <cmath>

namespace worldmap {

namespace {

uint32_t Blend(uint32_t nearColour, uint32_t farColour, double t) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double a = (nearColour >> shift) & 0xFF, b = (farColour >> shift) & 0xFF;
        out |= static_cast<uint32_t>(a + t * (b - a)) << shift;
    }
    return out;
}

}  // namespace

int FarDecimationStep(double zoom) {
    return zoom > 8000 ? 2 : static_cast<int>(2 + (zoom - 8000) * (zoom - 8000) / 3500000);
}

int NearDecimationStep(double zoom) {
    return zoom > 500 ? 2 : static_cast<int>(2 + (zoom - 500) * (zoom - 500) / 8900);
}

LevelOfDetail LevelFor(double zoom) {
    LevelOfDetail lod;
    lod.detailed = zoom > kNearFarZoom;
    if (lod.detailed)
        lod.tiledStep = FarDecimationStep(zoom);
    else
        lod.coastlineStep = NearDecimationStep(zoom);
    const double t = zoom * 0.002;
    lod.water = t > 1 ? 0xFF8080 : Blend(0x904000, 0xFF8080, t);
    if (!lod.detailed) lod.coastline = Blend(0x00AC00, 0x40FF00, std::min(t, 1.0));
    lod.majorCities = zoom > 150 && zoom < 2000;
    return lod;
}

double ZoomStep(double zoom, bool in) { return in ? std::min(zoom * 2, kMaxZoom) : std::max(zoom * 0.5, kMinZoom); }

void DragIncrement(int dx, int dy, double zoom, double& aboutX, double& aboutZ) {
    aboutZ = (dx * 50) / (zoom * kDragSensitivity);
    aboutX = (dy * 50) / (zoom * kDragSensitivity);
}

bool ScreenToWorld(int x, int y, int cx, int cy, int radius, const ViewAngles* angles, double world[3]) {
    double vx = x - cx, vy = cy - y;
    const double r = radius;
    if (vx * vx + vy * vy > r * r) return false;
    double vz = std::sqrt(r * r - vx * vx - vy * vy);
    const double scale = kEarthRadius / r;
    vx *= scale;
    vy *= scale;
    vz *= scale;
    if (angles) {
        const double a = angles->a0, b = -angles->a1, c = -angles->a2;
        double ny = vy * std::cos(a) + vz * std::sin(a);
        double nz = vz * std::cos(a) - vy * std::sin(a);
        vy = ny;
        vz = nz;
        nz = vz * std::cos(b) + vx * std::sin(b);
        double nx = vx * std::cos(b) - vz * std::sin(b);
        vz = nz;
        vx = nx;
        ny = vy * std::cos(c) + vx * std::sin(c);
        nx = vx * std::cos(c) - vy * std::sin(c);
        vy = ny;
        vx = nx;
    }
    world[0] = vx;
    world[1] = vy;
    world[2] = vz;
    return true;
}

void RotateToView(const double world[3], const ViewAngles& angles, double view[3]) {
    // The inverse of ScreenToWorld's steps, in reverse order.
    double x = world[0], y = world[1], z = world[2];
    const double c = angles.a2, b = angles.a1, a = -angles.a0;
    double ny = y * std::cos(c) + x * std::sin(c);
    double nx = x * std::cos(c) - y * std::sin(c);
    x = nx;
    y = ny;
    double nz = z * std::cos(b) + x * std::sin(b);
    nx = x * std::cos(b) - z * std::sin(b);
    z = nz;
    x = nx;
    ny = y * std::cos(a) + z * std::sin(a);
    nz = z * std::cos(a) - y * std::sin(a);
    view[0] = x;
    view[1] = ny;
    view[2] = nz;
}

bool WorldToScreen(const double world[3], const ViewAngles& angles, int cx, int cy, double zoom, double& sx,
                   double& sy) {
    double v[3];
    RotateToView(world, angles, v);
    sx = cx + zoom * v[0];
    sy = cy - zoom * v[1];
    return v[2] >= 0;
}

void WorldToGeodetic(const double world[3], double& latDeg, double& lonDeg) {
    const double p = std::hypot(world[0], world[1]);
    lonDeg = std::atan2(world[1], world[0]) * 180 / M_PI;
    latDeg = std::atan2(-world[2], (1 - kWorldE2) * p) * 180 / M_PI;
}

}  // namespace worldmap
