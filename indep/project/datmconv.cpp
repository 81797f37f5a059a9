/*
 * Moves a geographic coordinate from one datum to another. The factory picks a converter that
 * leaves the coordinate alone when the datums are equivalent; otherwise the point becomes
 * earth-centred X, Y, Z on the source ellipsoid, goes through the source datum's parameters into
 * the common frame, back out through the destination's, and is solved for longitude, latitude and
 * height. Both datums need an ellipsoid before the Cartesian converter is built, because axes and
 * rotation matrices are fixed there, while shifts and scales are read from the datums at each
 * conversion.
 */
#include "indep/project/datmconv.h"

#include <cmath>

#include "indep/project/fpguard.h"
#include "indep/project/projassert.h"
#include "indep/project/projerr.h"

namespace {

constexpr int kMaxEarthCentredSteps = 50;

// M(rx, ry, rz), or its transpose when `transpose`.
void rotationMatrix(double rx, double ry, double rz, bool transpose, double out[3][3]) {
    const double c1 = std::cos(rx), s1 = std::sin(rx);
    const double c2 = std::cos(ry), s2 = std::sin(ry);
    const double c3 = std::cos(rz), s3 = std::sin(rz);
    const double m[3][3] = {
        {c2 * c3, c2 * s3, -s2},
        {-c1 * s3 + s1 * s2 * c3, c1 * c3 + s1 * s2 * s3, s1 * c2},
        {s1 * s3 + c1 * s2 * c3, -s1 * c3 + c1 * s2 * s3, c1 * c2},
    };
    // The transpose of a rotation is its inverse, so the destination's rotation is undone without
    // inverting a matrix.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] = transpose ? m[j][i] : m[i][j];
}

// V = M V.
void rotate(const double m[3][3], double v[3]) {
    // Collected apart from v, because each row needs all three old components.
    double out[3];
    for (int i = 0; i < 3; ++i) {
        out[i] = 0.0;
        for (int j = 0; j < 3; ++j) out[i] += m[i][j] * v[j];
    }
    for (int i = 0; i < 3; ++i) v[i] = out[i];
}

}  // namespace

void geographicToEarthCentred(double a, double b, double e2, VCoordinate* c) {
    const double lam = c->x, phi = c->y, h = c->z;
    const double sinphi = std::sin(phi);
    const double w = std::sqrt(1.0 - e2 * sinphi * sinphi);
    // With b above 0, w does not fall below b / a, its value at the poles.
    PROJ_ASSERT(w != 0.0, "datmconv");
    const double n = a / w;
    c->x = (n + h) * std::cos(phi) * std::cos(lam);
    c->y = (n + h) * std::cos(phi) * std::sin(lam);
    // b * b / (a * w) equals n * (1 - e2). At the north pole w is b / a, so the term is b and z
    // becomes b + h.
    c->z = (b * b / (a * w) + h) * sinphi;
}

bool earthCentredToGeographic(double a, double b, double e2, VCoordinate* c) {
    const double X = c->x, Y = c->y, Z = c->z;
    const double lam = std::atan2(Y, X);
    const double p = std::sqrt(X * X + Y * Y);
    if (p == 0.0) {
        // On the polar axis the iteration has no value; the pole is exact.
        c->x = lam;
        // The sign of Z picks the pole: Z = b + 100 gives latitude pi / 2 and height 100. The
        // earth's centre, Z = 0, counts as north with height -b.
        c->y = Z >= 0.0 ? M_PI / 2.0 : -M_PI / 2.0;
        c->z = std::fabs(Z) - b;
        return true;
    }
    // The fixed-point iteration phi <- atan(Z / (p (1 - e2 n / (n + h)))),
    // carried in tan(phi) so that a step takes square roots instead of
    // trigonometry. Started from Bowring's estimate it has settled after one
    // step near the earth; the height is then taken at the settled latitude.
    const double tanU = Z * a / (p * b);
    const double cosU = 1.0 / std::sqrt(1.0 + tanU * tanU), sinU = tanU * cosU;
    const double ep2 = (a * a - b * b) / (b * b);
    double t = (Z + ep2 * b * sinU * sinU * sinU) / (p - e2 * a * cosU * cosU * cosU);
    // A vanishing denominator in the estimate leaves t infinite or NaN; this start is exact for a
    // point at height 0.
    if (!std::isfinite(t)) t = Z / (p * (1.0 - e2));
    for (int step = 0; step < kMaxEarthCentredSteps; ++step) {
        const double cosphi = 1.0 / std::sqrt(1.0 + t * t), sinphi = t * cosphi;
        const double w2 = 1.0 - e2 * sinphi * sinphi;
        const double n = a / std::sqrt(w2);
        const double h = p / cosphi - n;
        const double t2 = Z / (p * (1.0 - e2 * n / (n + h)));
        // The change of latitude, by the tangent of the difference.
        const double dphi = (t2 - t) / (1.0 + t * t2);
        t = t2;
        // A NaN step fails this test too, so the loop runs to its cap and the function returns
        // false.
        if (std::fabs(dphi) <= 5e-11) {
            // The height at the settled latitude, to first order in a step
            // below 5e-11 (the second-order term is below a micrometre).
            const double slope = p * sinphi / (cosphi * cosphi) - n * e2 * sinphi * cosphi / w2;
            c->x = lam;
            c->y = std::atan(t);
            c->z = h + slope * dphi;
            return true;
        }
    }
    // The caller's coordinate is still the earth-centred input here.
    return false;
}

VDatumConverterAbstract::VDatumConverterAbstract(VDatum* source, VDatum* destination, bool ownsSource,
                                                 bool ownsDestination)
    : source_(source), destination_(destination), ownsSource_(ownsSource), ownsDestination_(ownsDestination) {
    PROJ_ASSERT(source != nullptr, "datmconv");
    PROJ_ASSERT(destination != nullptr, "datmconv");
}

// A datum passed as both source and destination may be owned through one flag at the most, or it
// would be deleted twice.
VDatumConverterAbstract::~VDatumConverterAbstract() {
    if (ownsSource_) delete source_;
    if (ownsDestination_) delete destination_;
}

void VDatumConverterAbstract::Convert(VCoordinate*) {}

VDatumConverterCarto::VDatumConverterCarto(VDatum* source, VDatum* destination, bool ownsSource,
                                           bool ownsDestination)
    : VDatumConverterAbstract(source, destination, ownsSource, ownsDestination) {
    PROJ_ASSERT(source->GetEllipsoid() != nullptr, "datmconv");
    PROJ_ASSERT(destination->GetEllipsoid() != nullptr, "datmconv");
    sourceA_ = source->GetEllipsoid()->a;
    sourceB_ = source->GetEllipsoid()->b;
    destinationA_ = destination->GetEllipsoid()->a;
    destinationB_ = destination->GetEllipsoid()->b;
    // Keeps both squared eccentricities at 0 or above and below 1, which the square roots in the
    // conversions need. NaN axes fail as well.
    PROJ_ASSERT(sourceA_ > 0 && sourceA_ >= sourceB_ && sourceB_ > 0, "datmconv");
    PROJ_ASSERT(destinationA_ > 0 && destinationA_ >= destinationB_ && destinationB_ > 0, "datmconv");
    sourceE2_ = (sourceA_ * sourceA_ - sourceB_ * sourceB_) / (sourceA_ * sourceA_);
    destinationE2_ = (destinationA_ * destinationA_ - destinationB_ * destinationB_) / (destinationA_ * destinationA_);
    rotationMatrix(source->rx, source->ry, source->rz, false, sourceRotation_);
    rotationMatrix(destination->rx, destination->ry, destination->rz, true, destinationRotation_);
}

void VDatumConverterCarto::Convert(VCoordinate* c) {
    PROJ_ASSERT(c != nullptr, "datmconv");
    // All steps work on a copy, so the caller's coordinate is unchanged when the conversion
    // throws.
    VCoordinate w = *c;
    FpFaultGuard guard;
    geographicToEarthCentred(sourceA_, sourceB_, sourceE2_, &w);
    double v[3] = {w.x, w.y, w.z};
    const VDatum& s = *source_;
    // Into the common frame the order is rotate, scale, shift. The destination's steps below run
    // in the reverse order, unshift, unscale, rotate back; swapping any of them would apply the
    // shift in the wrong axes or at the wrong scale.
    rotate(sourceRotation_, v);
    for (double& e : v) e *= s.scale;
    v[0] += s.dx;
    v[1] += s.dy;
    v[2] += s.dz;
    const VDatum& d = *destination_;
    v[0] -= d.dx;
    v[1] -= d.dy;
    v[2] -= d.dz;
    for (double& e : v) e /= d.scale;
    rotate(destinationRotation_, v);
    w = VCoordinate(v[0], v[1], v[2]);
    const bool settled = earthCentredToGeographic(destinationA_, destinationB_, destinationE2_, &w);
    if (!settled || guard.Faulted() || !allFinite(w.x, w.y, w.z)) throw VXProjection(5);
    *c = w;
}

VDatumConverterAbstract* CreateDatumConverter(VDatum* source, VDatum* destination, bool ownsSource,
                                              bool ownsDestination) {
    PROJ_ASSERT(source != nullptr && destination != nullptr, "datmconv");
    // The null converter also takes over the ownership flags, so the caller hands over its datums
    // the same way in either case.
    if (source->IsEquivalent(*destination))
        return new VDatumConverterNull(source, destination, ownsSource, ownsDestination);
    return new VDatumConverterCarto(source, destination, ownsSource, ownsDestination);
}
