#pragma once
// The world map's arithmetic without drawing: level of detail by zoom, the
// zoom step, the drag increments, and the orthographic view between screen
// pixels and world coordinates (10^6 m, Z negated, on the world ellipsoid).

#include <cstdint>

namespace worldmap {

inline constexpr double kEarthRadius = 6.378137;  // world units
inline constexpr double kWorldE2 = 0.00669438;
inline constexpr double kNearFarZoom = 500;
inline constexpr double kMinZoom = 1.0, kMaxZoom = 60000.0;
inline constexpr double kDragSensitivity = 200.0;

// Decimation steps of the tiled shorelines (far) and the rough ones (near).
int FarDecimationStep(double zoom);
int NearDecimationStep(double zoom);

struct LevelOfDetail {
    bool detailed = false;       // tiles in use, rough coastlines and lakes unloaded
    int coastlineStep = 0;       // the rough coastlines' step (not detailed)
    int tiledStep = 0;           // the tiled shorelines' step (detailed)
    uint32_t water = 0;          // COLORREF of the ocean disc and the lakes
    uint32_t coastline = 0;      // COLORREF of the rough coastlines (not detailed)
    bool majorCities = false;
};
LevelOfDetail LevelFor(double zoom);

// Zoom ×2 (in) or ×0.5 (out), within 1 and 60000.
double ZoomStep(double zoom, bool in);

// Radians about x and about z that a drag of (dx, dy) pixels adds.
void DragIncrement(int dx, int dy, double zoom, double& aboutX, double& aboutZ);

struct ViewAngles {
    double a0 = 0, a1 = 0, a2 = 0;  // about x, y and z
};

// A screen pixel on the globe's disc (radius R pixels around (cx, cy)) to
// the world point under it; false off the disc. With angles, the view's
// rotation is undone, giving the point on the earth.
bool ScreenToWorld(int x, int y, int cx, int cy, int radius, const ViewAngles* angles, double world[3]);

// The view's rotation applied to a world point, as the models are drawn;
// z < 0 faces the viewer (the eye looks from -z).
void RotateToView(const double world[3], const ViewAngles& angles, double view[3]);
// Orthographic projection: false for a point on the far side of the globe.
bool WorldToScreen(const double world[3], const ViewAngles& angles, int cx, int cy, double zoom, double& sx,
                   double& sy);

// World point (Z negated) to latitude and longitude in degrees.
void WorldToGeodetic(const double world[3], double& latDeg, double& lonDeg);

}  // namespace worldmap
