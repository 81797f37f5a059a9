#pragma once
// Geodetic latitude, longitude and height to the 3-D library's earth-centred
// model space and back, and the latitude/longitude grid of the globe.
//
// Model space is in thousands of kilometres, and GeodeticToXYZ returns Z
// negated, so the northern hemisphere faces an eye on the negative z axis.
// XYZToGeodetic takes the usual sign: negate a model point's Z first.

#include <memory>
#include <string>

#include "classlib/graphics/3d/n3dmodel.h"

class N3DUtilities {
public:
    N3DUtilities(double a, double e2) : a(a), e2(e2) {}
    // a = 6.378137, e² = 0.00669438.
    static const N3DUtilities& Default();

    N3DPoint GeodeticToXYZ(double latitude, double longitude, double height) const;
    // Throws NCException code -1 when the iteration does not settle in 20 passes.
    N3DPoint XYZToGeodetic(double x, double y, double z) const;

private:
    double a;
    double e2;
};

class N3DLatLonGridBuilder {
public:
    // kind 0 the default ellipsoid, 1 a sphere of radius a, 2 (a, e²); the
    // points are computed on the default ellipsoid whatever the kind.
    std::unique_ptr<N3DOriginSphereModel> Build(const std::string& name, int32_t kind, double a, double e2,
                                                int32_t majorInterval, int32_t growth, int32_t minorStep,
                                                int32_t minorInterval);

private:
    // Visits every grid point; returns how many.
    template <class Visit>
    static int32_t Pass(int32_t majorInterval, int32_t growth, int32_t minorStep, int32_t minorInterval, Visit visit);

    double a = 6.378137;
    double e2 = 0.00669438;
};
