/*
 * Converts positions and covariances between WGS84 Cartesian and the representations of a system.
 * Going out, ToKind undoes the datum transformation with FromWGS84 and then finds latitude,
 * longitude and height on the datum's ellipsoid; FromKind takes the opposite path and ends in
 * ToWGS84. Covariances turn with the same datum rotation and, for GEOGD, with the north, east and
 * up axes at the position. Both directions read the datum and the unit scale, so changing either
 * alters later conversions for whatever shares the system.
 */
#include "classlib/position/nccorsys.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <numbers>

#include "classlib/base/geoconst.h"

namespace {
constexpr double kDeg = std::numbers::pi / 180.0;

// The 3 by 3 products behind positions and covariances, on the stack: a
// position log converts several per message. Sums run in the order of
// NCMatrix's, so results are the same to the bit.
using Mat3 = std::array<std::array<double, 3>, 3>;

// Row i of a times column j of b, summed from 0.0 term by term. Written
// out, as loops this small cost more in the bounds they test than in the
// sums (the fuzz builds trace every test).
double rowTimesColumn(const Mat3& a, size_t i, const Mat3& b, size_t j)
{
    // The start value shows in the bits: if the three products are -0.0, adding them to 0.0 gives
    // 0.0, while starting from the first product would give -0.0.
    double s = 0.0;
    s += a[i][0] * b[0][j];
    s += a[i][1] * b[1][j];
    s += a[i][2] * b[2][j];
    return s;
}

Mat3 mat3Product(const Mat3& a, const Mat3& b)
{
    return {{{rowTimesColumn(a, 0, b, 0), rowTimesColumn(a, 0, b, 1), rowTimesColumn(a, 0, b, 2)},
             {rowTimesColumn(a, 1, b, 0), rowTimesColumn(a, 1, b, 1), rowTimesColumn(a, 1, b, 2)},
             {rowTimesColumn(a, 2, b, 0), rowTimesColumn(a, 2, b, 1), rowTimesColumn(a, 2, b, 2)}}};
}

Mat3 mat3Transposed(const Mat3& m)
{
    return {{{m[0][0], m[1][0], m[2][0]}, {m[0][1], m[1][1], m[2][1]}, {m[0][2], m[1][2], m[2][2]}}};
}

// m times v (three elements, else NXMath as for an NCMatrix), each result
// element times factor.
NCVector mat3Apply(const Mat3& m, const NCVector& v, double factor)
{
    if (v.Size() != 3)
        NC_THROW(NXMath, NXMath::kSizes);
    const Mat3 column = {{{v[0], 0.0, 0.0}, {v[1], 0.0, 0.0}, {v[2], 0.0, 0.0}}};
    // The factor multiplies the finished sum, not the operands, so the rounding is that of a
    // scalar times the whole product.
    return NCVector(3, rowTimesColumn(m, 0, column, 0) * factor, rowTimesColumn(m, 1, column, 0) * factor,
                    rowTimesColumn(m, 2, column, 0) * factor);
}

NCMatrix toNCMatrix(const Mat3& m)
{
    NCMatrix r(3, 3);
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j)
            r[static_cast<int>(i)][static_cast<int>(j)] = m[i][j];
    return r;
}

// Turns local axes into WGS84 axes. The matrix is orthogonal, so its transpose is its inverse, and
// the conversions out of WGS84 rely on that. With 3600 arc-seconds about Z alone the angle is one
// degree and the first row is (cos 1, sin 1, 0), so a positive angle adds part of Y to X.
Mat3 datumRotation(const NCDatum& datum)
{
    auto rad = [](double arcsec) { return NCCoordSys::DmsToDegrees('N', 0, 0, arcsec) * kDeg; };
    const double rx = rad(datum.rotations[0]), ry = rad(datum.rotations[1]), rz = rad(datum.rotations[2]);
    const double sx = std::sin(rx), cx = std::cos(rx), sy = std::sin(ry), cy = std::cos(ry),
                 sz = std::sin(rz), cz = std::cos(rz);
    Mat3 r{};
    r[0][0] = cy * cz;
    r[0][1] = cy * sz;
    r[0][2] = -sy;
    r[1][0] = -sz * cx + sx * sy * cz;
    r[1][1] = cx * cz + sx * sy * sz;
    r[1][2] = cy * sx;
    r[2][0] = sx * sz + cx * sy * cz;
    r[2][1] = -sx * cz + cx * sy * sz;
    r[2][2] = cx * cy;
    return r;
}

Mat3 localJacobian(const NCCoordSys& system, double lat, double lon, double h)
{
    const NCEllipse& e = system.GetDatum().ellipse;
    const double a = e.a, e2 = e.e2;
    const double sl = std::sin(lat), cl = std::cos(lat), so = std::sin(lon), co = std::cos(lon);
    const double n = system.PrimeVerticalRadius(lat), m = system.MeridianRadius(lat);
    const double w = 1 - e2 * sl * sl;
    // Derivative of the prime vertical radius by latitude. The test keeps pow from a base that is
    // zero or negative, matching the 0.0 that PrimeVerticalRadius returns there.
    const double dn = w > 0 ? a * e2 * cl * sl / std::pow(w, 1.5) : 0.0;
    Mat3 j{};
    // The first column is the derivative of the Cartesian position by latitude, whose length is m
    // + h, so the division makes it a unit vector. At latitude and longitude 0, dn is 0 and n is
    // a, which leaves north (0, 0, 1), east (0, 1, 0) and up (1, 0, 0).
    j[0][0] = (dn * cl * co - (n + h) * sl * co) / (m + h);
    j[1][0] = (dn * cl * so - (n + h) * sl * so) / (m + h);
    j[2][0] = ((1 - e2) * dn * sl + ((1 - e2) * n + h) * cl) / (m + h);
    j[0][1] = -so;
    j[1][1] = co;
    j[2][1] = 0;
    j[0][2] = cl * co;
    j[1][2] = cl * so;
    j[2][2] = sl;
    return j;
}

// Variances X, Y, Z and covariances XY, XZ, YZ as a symmetric matrix; and back.
Mat3 unpackCovariance(const NCVector& c)
{
    Mat3 m{};
    m[0][0] = c[0];
    m[1][1] = c[1];
    m[2][2] = c[2];
    m[0][1] = m[1][0] = c[3];
    m[0][2] = m[2][0] = c[4];
    m[1][2] = m[2][1] = c[5];
    return m;
}

NCVector packCovariance(const Mat3& m)
{
    return NCVector(6, m[0][0], m[1][1], m[2][2], m[0][1], m[0][2], m[1][2]);
}
}  // namespace

NCEllipse::NCEllipse()
    : NCEllipse(geoconst::kWgs84SemiMajorAxis, geoconst::kWgs84Flattening, "World Geodetic System of 1984", "WGS84")
{
}

NCEllipse::NCEllipse(double a_, double f_, const char* name_, const char* code_)
    : a(a_), f(f_), e2(2 * f_ - f_ * f_), name(name_), code(code_)
{
}

NCDatum::NCDatum()
    : name("World Geodetic System of 1984"), code("WGS84"), translations(3, 0.0, 0.0, 0.0),
      rotations(3, 0.0, 0.0, 0.0), scale(1.0)
{
}

NCCoordSys::NCCoordSys() : geoid_(new NCGeoid("Fixed", "FIXED")) {}

NCCoordSys::~NCCoordSys()
{
    delete geoid_;
}

void NCCoordSys::SetGeoid(NCGeoid* geoid)
{
    // A geoid is held at all times, as GetGeoidCode reads through the pointer unchecked, so null
    // is ignored. Passing the geoid already held must not delete it either.
    if (!geoid || geoid == geoid_)
        return;
    delete geoid_;
    geoid_ = geoid;
}

// The sign comes from the hemisphere letter, and letters other than W and S leave the sum as it
// is. 'S', 10, 30, 36 gives -(10 + 0.5 + 0.01) = -10.51. Degrees should not be negative
// themselves: -10 with 30 minutes adds up to -9.5.
double NCCoordSys::DmsToDegrees(char hemisphere, double degrees, double minutes, double seconds)
{
    double v = degrees + minutes / 60.0 + seconds / 3600.0;
    // The cast to unsigned char is needed because toupper is undefined for negative char values
    // other than EOF.
    char h = static_cast<char>(std::toupper(static_cast<unsigned char>(hemisphere)));
    return (h == 'W' || h == 'S') ? -v : v;
}

NCVector NCCoordSys::PositionFromDms(char latH, double latD, double latM, double latS, char lonH,
                                     double lonD, double lonM, double lonS, double height) const
{
    return ToWGS84(GeodeticToCartesian(DmsToDegrees(latH, latD, latM, latS),
                                       DmsToDegrees(lonH, lonD, lonM, lonS), height, true));
}

int NCCoordSys::DatumIdFromName(const char* name)
{
    // The id is the index plus one, so the order of the entries is part of the result: WGS84 at
    // index 60 gives 61. An entry put in the middle would shift the ids after it.
    static const char* const kNames[] = {
        "ADIND", "ARC50",  "ARC60",  "AGD66", "AGD84",  "BUKIT", "ASTRO", "CHATM", "CARTH",
        "CAPE",  "DJAKA",  "EGYPT",  "ED50",  "ED79",   "GUNSG", "GEO49", "GRB36", "GUAM",
        "HAWAII", "KAUAI", "MAUI",   "OAHU",  "HERAT",  "HJORS", "HONGK", "HUTZU", "INDIA",
        "IRE65", "KERTA",  "KANDA",  "LIBER", "LUZON",  "MINDA", "MERCH", "NAHR",  "NAD83",
        "CANADA", "ALASKA", "NAD27", "CARIBB", "MEXICO", "CAMER", "MINNA", "OMAN", "PUERTO",
        "QORNO", "ROME",   "CHUA",   "SAM56", "SAM69",  "CAMPO", "SACOR", "YACAR", "TANAN",
        "TIMBA", "TOKYO",  "TRIST",  "VITI",  "WAK60",  "WGS72", "WGS84", "ZANDE", "USER"};
    if (!name)
        return 255;
    NString upper(name);
    upper.ToUpper();
    for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i)
        if (std::strcmp(upper.Chars(), kNames[i]) == 0)
            return i + 1;
    return 255;
}

double NCCoordSys::PrimeVerticalRadius(double lat) const
{
    const NCEllipse& e = datum_.ellipse;
    double s = std::sin(lat);
    // On WGS84 this runs from 1 at the equator, where the radius is a, down to 1 - e2 at the
    // poles, where it is about 6399594 m.
    double r = 1 - e.e2 * s * s;
    return r > 0 ? e.a / std::sqrt(r) : 0.0;
}

double NCCoordSys::MeridianRadius(double lat) const
{
    const NCEllipse& e = datum_.ellipse;
    double s = std::sin(lat);
    // On WGS84 about 6335439 m at the equator; at the poles it meets the prime vertical radius.
    return e.a * (1 - e.e2) / std::pow(1 - e.e2 * s * s, 1.5);
}

double NCCoordSys::SemiMinorAxis() const
{
    return datum_.ellipse.a * (1 - datum_.ellipse.f);
}

NCVector NCCoordSys::GeodeticToCartesian(double lat, double lon, double h, bool degrees) const
{
    if (degrees) {
        lat *= kDeg;
        lon *= kDeg;
    }
    // The scale is units per metre and the radii are in metres, so the height is brought to metres
    // first: at scale 0.5 a height of 100 becomes 200 m.
    h /= scale_;
    const double n = PrimeVerticalRadius(lat);
    const double e2 = datum_.ellipse.e2;
    return NCVector(3, (n + h) * std::cos(lat) * std::cos(lon), (n + h) * std::cos(lat) * std::sin(lon),
                    ((1 - e2) * n + h) * std::sin(lat));
}

NCVector NCCoordSys::CartesianToGeodetic(double x, double y, double z, bool degrees) const
{
    constexpr double kZero = 1e-6;
    const double a = datum_.ellipse.a;
    const double e2 = datum_.ellipse.e2;
    const bool zx = std::fabs(x) < kZero, zy = std::fabs(y) < kZero, zz = std::fabs(z) < kZero;
    double lat, lon, h;
    if (zx && zy && zz) {
        lat = 0;
        lon = 0;
        h = -a;
    } else if (zx && zy) {
        // On the polar axis p would be 0 and cos(lat) close to 0, so the general branch cannot be
        // used. The height is measured from the pole: z = 6400000 gives about 43247.686 m.
        lat = z > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
        lon = std::atan2(y, x);
        h = std::fabs(z) - SemiMinorAxis();
    } else if (zx && zz) {
        lat = 0;
        lon = y > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
        h = std::fabs(y) - a;
    } else if (zy && zz) {
        lat = 0;
        lon = x >= 0 ? 0 : std::numbers::pi;
        h = std::fabs(x) - a;
    } else {
        lon = std::atan2(y, x);
        const double p = std::sqrt(x * x + y * y);
        // Exact for a point on the ellipsoid, where the height is 0, and a close start for points
        // near it.
        lat = std::atan(z / ((1 - e2) * p));
        h = std::sqrt(p * p + z * z) - a;
        for (int i = 0;; ++i) {
            // Each pass takes the height from the latitude and then the latitude from the new
            // height, until the height moves by 0.0001 m or less. A NaN coordinate never meets
            // that test, so this limit also ends the loop for it.
            if (i >= 20)
                NC_THROW(NXCoord, NXCoord::kNoConvergence);
            const double n = PrimeVerticalRadius(lat);
            const double previous = h;
            h = p / std::cos(lat) - n;
            lat = std::atan(z / p / (1 - e2 * n / (n + h)));
            if (std::fabs(h - previous) <= 0.0001)
                break;
        }
    }
    // Scaled only now, as the iteration and its tolerance work in metres.
    h *= scale_;
    if (degrees) {
        lat /= kDeg;
        lon /= kDeg;
    }
    return NCVector(3, lat, lon, h);
}

NCMatrix NCCoordSys::RotationMatrix() const
{
    return toNCMatrix(datumRotation(datum_));
}

NCVector NCCoordSys::ToWGS84(const NCVector& local) const
{
    return mat3Apply(datumRotation(datum_), local, datum_.scale) + datum_.translations;
}

NCVector NCCoordSys::FromWGS84(const NCVector& wgs84) const
{
    // Undoes ToWGS84 in reverse order: the translation comes off first, then the transposed matrix
    // turns the axes back, and the reciprocal removes the scale.
    return mat3Apply(mat3Transposed(datumRotation(datum_)), wgs84 - datum_.translations, 1.0 / datum_.scale);
}

NCVector NCCoordSys::ToKind(const NCVector& wgs84, int kind) const
{
    NCVector local = FromWGS84(wgs84);
    switch (kind) {
    case GEOGDMS:
    case GEOGDM:
    case GEOGD:
        return CartesianToGeodetic(local[0], local[1], local[2], true);
    case CART:
        // Here the unit scale applies to X, Y and Z alike, while the geographic kinds scale only
        // the height.
        return scale_ * local;
    case GEOGRAD:
        return CartesianToGeodetic(local[0], local[1], local[2], false);
    default:
        NC_THROW(NXCoord, NXCoord::kUnsupportedKind);
    }
}

NCVector NCCoordSys::FromKind(const NCVector& v, int kind) const
{
    // Takes fewer kinds than ToKind: GEOGDMS and GEOGDM can be shown but not read.
    switch (kind) {
    case GEOGD:
        return ToWGS84(GeodeticToCartesian(v[0], v[1], v[2], true));
    case GEOGRAD:
        return ToWGS84(GeodeticToCartesian(v[0], v[1], v[2], false));
    case CART:
        return ToWGS84((1.0 / scale_) * v);
    default:
        // A position in a kind that cannot be read is refused, never stored
        // as the earth's centre.
        NC_THROW(NXCoord, NXCoord::kUnsupportedKind);
    }
}

NCMatrix NCCoordSys::LocalToCartesianJacobian(double lat, double lon, double h) const
{
    return toNCMatrix(localJacobian(*this, lat, lon, h));
}

NCVector NCCoordSys::CovarianceFromKind(const NCVector& wgs84, const NCVector& covariance,
                                        int kind) const
{
    if (kind != GEOGD && kind != CART)
        NC_THROW(NXCoord, NXCoord::kUnsupportedKind);
    const double unscale = 1.0 / scale_;
    Mat3 c = unpackCovariance(covariance);
    for (auto& row : c)
        for (double& e : row)
            e = std::fabs(e * unscale);
    const Mat3 r = datumRotation(datum_);
    if (kind == GEOGD) {
        // The north, east and up axes belong to the datum's own ellipsoid, so the position has to
        // leave WGS84 before its latitude and longitude are found.
        const NCVector local = FromWGS84(wgs84);
        const NCVector g = CartesianToGeodetic(local[0], local[1], local[2], false);
        const Mat3 j = localJacobian(*this, g[0], g[1], g[2]);
        // J C J^T takes north, east and up to the datum's X, Y and Z. At latitude and longitude 0,
        // variances of 1, 4 and 9 become 9, 4 and 1. The datum rotation must follow, since it
        // expects Cartesian axes.
        c = mat3Product(mat3Product(j, c), mat3Transposed(j));
    }
    c = mat3Product(mat3Product(r, c), mat3Transposed(r));
    return packCovariance(c);
}

NCVector NCCoordSys::CovarianceToKind(const NCVector& wgs84, const NCVector& covariance,
                                      int kind) const
{
    if (kind != GEOGD && kind != CART)
        NC_THROW(NXCoord, NXCoord::kUnsupportedKind);
    const Mat3 r = datumRotation(datum_);
    // The mirror of CovarianceFromKind: the datum rotation is undone first, then the local frame.
    // Translations play no part, as a shift does not change a spread.
    Mat3 c = mat3Product(mat3Product(mat3Transposed(r), unpackCovariance(covariance)), r);
    if (kind == GEOGD) {
        const NCVector local = FromWGS84(wgs84);
        const NCVector g = CartesianToGeodetic(local[0], local[1], local[2], false);
        const Mat3 j = localJacobian(*this, g[0], g[1], g[2]);
        c = mat3Product(mat3Product(mat3Transposed(j), c), j);
    }
    NCVector packed = packCovariance(c);
    packed *= scale_;
    return packed;
}
