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

// The models' rotation as the 3-D library draws them: about z, then y,
// then x; the eye looks from -z.
bool ScreenToWorld(int x, int y, int cx, int cy, int radius, const ViewAngles* angles, double world[3]) {
    const double vx = x - cx, vy = cy - y, r = radius;
    if (r <= 0 || vx * vx + vy * vy > r * r) return false;
    // The side of the globe facing the eye, scaled to world units.
    const double scale = kEarthRadius / r;
    double v[3] = {vx * scale, vy * scale, -std::sqrt(r * r - vx * vx - vy * vy) * scale};
    if (angles) {
        // The rotation undone in reverse order.
        const double cxa = std::cos(angles->a0), sxa = std::sin(angles->a0), cya = std::cos(angles->a1),
                     sya = std::sin(angles->a1), cza = std::cos(angles->a2), sza = std::sin(angles->a2);
        const double z1 = cxa * v[2] + sxa * v[1], y1 = cxa * v[1] - sxa * v[2];
        const double x1 = cya * v[0] + sya * z1, z0 = cya * z1 - sya * v[0];
        v[0] = cza * x1 + sza * y1;
        v[1] = cza * y1 - sza * x1;
        v[2] = z0;
    }
    world[0] = v[0];
    world[1] = v[1];
    world[2] = v[2];
    return true;
}

void RotateToView(const double world[3], const ViewAngles& angles, double view[3]) {
    const double cxa = std::cos(angles.a0), sxa = std::sin(angles.a0), cya = std::cos(angles.a1),
                 sya = std::sin(angles.a1), cza = std::cos(angles.a2), sza = std::sin(angles.a2);
    const double x1 = cza * world[0] - sza * world[1], y1 = sza * world[0] + cza * world[1];
    const double x2 = cya * x1 - sya * world[2], z1 = sya * x1 + cya * world[2];
    view[0] = x2;
    view[1] = sxa * z1 + cxa * y1;
    view[2] = cxa * z1 - sxa * y1;
}

bool WorldToScreen(const double world[3], const ViewAngles& angles, int cx, int cy, double zoom, double& sx,
                   double& sy) {
    double v[3];
    RotateToView(world, angles, v);
    sx = cx + zoom * v[0];
    sy = cy - zoom * v[1];
    return v[2] <= 0;
}

void WorldToGeodetic(const double world[3], double& latDeg, double& lonDeg) {
    const double p = std::hypot(world[0], world[1]);
    lonDeg = std::atan2(world[1], world[0]) * 180 / M_PI;
    latDeg = std::atan2(-world[2], (1 - kWorldE2) * p) * 180 / M_PI;
}

}  // namespace worldmap
