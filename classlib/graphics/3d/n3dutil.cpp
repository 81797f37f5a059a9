/*
 * Converts between geodetic degrees and earth-centred coordinates, and fills a model with a
 * latitude/longitude grid. The forward conversion is a closed formula, while the way back
 * alternates between height and latitude until the height settles. The grid builder runs one pass
 * twice with the same arguments, first to count the points and then to add them.
 */
#include "classlib/graphics/3d/n3dutil.h"

#include <cmath>
#include <cstdlib>

#include "classlib/graphics/3d/n3dexcept.h"

const N3DUtilities& N3DUtilities::Default() {
    static const N3DUtilities utilities(6.378137, 0.00669438);
    return utilities;
}

N3DPoint N3DUtilities::GeodeticToXYZ(double latitude, double longitude, double h) const {
    double phi = latitude * 0.017453292519943295, lambda = longitude * 0.017453292519943295;
    double t = 1 - e2 * std::sin(phi) * std::sin(phi);
    if (t <= 0)
        return {};
    // The radius of curvature at this latitude; (n + h) * cos(phi) is the distance from the axis.
    // At latitude 0, longitude 0 and height 0, t is 1 and x equals a.
    double n = a / std::sqrt(t);
    return {std::cos(phi) * (n + h) * std::cos(lambda), std::cos(phi) * (n + h) * std::sin(lambda),
            -((1 - e2) * n + h) * std::sin(phi)};
}

N3DPoint N3DUtilities::XYZToGeodetic(double x, double y, double z) const {
    double lambda = std::atan2(y, x), h = 0, phi;
    double p = std::sqrt(x * x + y * y);
    // The loop below divides by p and by cos(phi), so points this close to the axis are solved
    // directly. A z of exactly 0 counts as south here.
    if (p < 0.0001) {
        // On the axis: the height above the pole, measured from the semi-minor axis.
        phi = z > 0 ? M_PI / 2 : -M_PI / 2;
        h = std::abs(z) - a * std::sqrt(1 - e2);
    } else {
        // Exact for a point on the ellipsoid, where h is 0; the loop then only has to correct for
        // height.
        phi = std::atan(z / ((1 - e2) * p));
        double h0;
        int iterations = 0;
        do {
            h0 = h;
            double t = 1 - e2 * std::sin(phi) * std::sin(phi);
            if (t <= 0)
                return {};
            double n = a / std::sqrt(t);
            h = p / std::cos(phi) - n;
            phi = std::atan((z / p) / (1 - e2 * n / (n + h)));
            // Tested before the convergence check, so the 21st pass throws even if its height has
            // settled.
            if (++iterations > 20)
                NC_THROW(NCException, -1);
        } while (std::abs(h - h0) > 0.0001);
    }
    return {phi * 180 * 0.3183098861837907, lambda * 57.29577951308232, h};
}

template <class Visit>
int32_t N3DLatLonGridBuilder::Pass(int32_t major, int32_t growth, int32_t minorStep, int32_t minor, Visit visit) {
    int32_t count = 0, accumulator = 0;
    for (int32_t latitude = 89; latitude >= -89; --latitude) {
        // Makes the accumulator growth * (90 - |latitude|): it rises up to the equator and falls
        // after it. With growth 1 it is 30 at latitude 60, giving step 12 and 30 points.
        accumulator += latitude >= 0 ? growth : -growth;
        if (latitude % major == 0) {
            if (accumulator <= 0)
                continue;  // no points on a row of no length
            // Integer division gives 0 once the accumulator exceeds 360, and a step of 0 would
            // loop forever.
            int32_t step = std::max(1, 360 / accumulator);
            for (int32_t longitude = 0; longitude < 360; longitude += step, ++count)
                visit(latitude, longitude);
        } else if (latitude % minor == 0) {
            for (int32_t longitude = 0; longitude < 360; longitude += minorStep, ++count)
                visit(latitude, longitude);
        }
    }
    return count;
}

std::unique_ptr<N3DOriginSphereModel> N3DLatLonGridBuilder::Build(const std::string&, int32_t kind, double givenA,
                                                                  double givenE2, int32_t major, int32_t growth,
                                                                  int32_t minorStep, int32_t minor) {
    if (kind == 0)
        a = 6.378137, e2 = 0.00669438;
    else if (kind == 1)
        a = givenA, e2 = 0;
    else if (kind == 2)
        a = givenA, e2 = givenE2;
    // Intervals and steps divide: zero or negative ones build nothing.
    if (major <= 0 || minor <= 0 || minorStep <= 0)
        NC_THROW(NX3DModel, 19200);
    // Counts only; the model gets this capacity plus two for the poles, so the second pass must
    // visit the same points.
    int32_t count = Pass(major, growth, minorStep, minor, [](int32_t, int32_t) {});
    if (count <= 0)
        NC_THROW(NX3DModel, 19200);
    auto model = std::make_unique<N3DOriginSphereModel>(count + 2, 0, 0, "Lat Lon Grid Model");
    const N3DUtilities& u = N3DUtilities::Default();
    model->AddVertex(u.GeodeticToXYZ(90, 0, 0));
    Pass(major, growth, minorStep, minor,
         [&](int32_t latitude, int32_t longitude) { model->AddVertex(u.GeodeticToXYZ(latitude, longitude, 0)); });
    model->AddVertex(u.GeodeticToXYZ(-90, 0, 0));
    return model;
}
