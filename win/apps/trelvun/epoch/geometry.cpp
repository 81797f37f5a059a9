/*
 * Adapts the foundation's geodesy calls to callers that keep points as plain arrays of three
 * doubles, packing the inputs and unpacking the results.
 */
#include "win/apps/trelvun/epoch/geometry.h"

#include "indep/math/geostruc.h"

double dGeometricRange(const double satellite[3], const double site[3], double difference[3]) {
    GEOMDIST range;
    vGeomDist({satellite[0], satellite[1], satellite[2]}, {site[0], site[1], site[2]}, &range);
    // The vector is written on every call, so difference needs room for three values.
    difference[0] = range.dx;
    difference[1] = range.dy;
    difference[2] = range.dz;
    return range.range;
}

void vSiteLatitudeLongitude(const double site[3], double& latitude, double& longitude) {
    PLHPOINT plh;
    vXYZToPLH({site[0], site[1], site[2]}, &plh, kWGS84A, kWGS84B);
    latitude = plh.latitude;
    longitude = plh.longitude;
}
