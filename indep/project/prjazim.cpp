// Azimuthal and oblique formulas: polar stereographic, the spherical
// stereographic, Lambert azimuthal equal-area and azimuthal equidistant,
// Hotine oblique Mercator (two points or azimuth) and Alaska conformal.

#include <algorithm>
#include <cmath>
#include <limits>

#include "indep/project/prjgctp.h"
#include "indep/project/prjmath.h"

using namespace prjmath;

namespace {

// Constants of the polar stereographic. `ind` chooses between two scalings: 1 uses mc and tc for a
// true-scale latitude away from the pole, 0 uses k0 and e4. `fac` is -1 for the south, which is
// computed as a mirrored north.
struct PsRecord {
    double a, b, k0, es, e, e4, lon0, latc, fac, ind, mc, tc, fn, fe;
};

struct AzimRecord {  // stereographic and azimuthal equidistant
    double r, lon0, lat0, fn, fe, sinlat0, coslat0;
};

struct LamazRecord {
    double lon0, lat0, r, sinlat0, coslat0, fe, fn;
};

struct HomRecord {
    double alpha, gammac, a, b, k0, lonOrigin, lat0, e, es, fn, fe, sinlat0, coslat0, bb, aa, d, ee, singam,
        cosgam, sinalf, cosalf;
    double aaOverBb;  // kept for every point, where a division costs most
};

struct AlaskaRecord {
    double a, b, lon0, lat0, fe, fn, acoef[6], bcoef[6], sinchi0, coschi0, e;
    int32_t n;
};

// Squared eccentricity from the two half axes, 0 for a sphere. The callers take its square root,
// so b must not exceed a.
double azimEccSquared(double a, double b) { return 1.0 - (b / a) * (b / a); }

// Inverse longitude of the spherical azimuthal family, from the latitude step
// on (the sine of the latitude found).
double azimuthalInverseLongitude(double x, double y, double rho, double sinz, double cosz, double lon0,
                                 double lat0, double sinlat0, double coslat0, double sinlat) {
    // With the centre on a pole coslat0 vanishes and the general formula loses its numerator, so
    // the longitude comes from the plane direction alone.
    if (std::fabs(std::fabs(lat0) - kHalfPi) <= kEpsilon) {
        if (lat0 >= 0.0) return AdjustLongitude(lon0 + std::atan2(x, -y));
        return AdjustLongitude(lon0 - std::atan2(-x, y));
    }
    // What remains is cos(lat0) * cos(lat) * cos(dlon). The numerator x * sinz * coslat0 / rho is
    // the same product with sin(dlon), so atan2 yields dlon in the right quadrant. The callers
    // have already dealt with rho near zero.
    const double con = cosz - sinlat0 * sinlat;
    // Both arguments would be close to zero here and the angle would be mere rounding noise.
    if (std::fabs(con) < kEpsilon && std::fabs(x) < kEpsilon) return lon0;
    return AdjustLongitude(lon0 + std::atan2(x * sinz * coslat0, con * rho));
}

// The parameters are longitude and latitude of the centre in radians, then the offsets of x and y.
// One radius serves for the whole figure, a sphere.
void initAzim(AzimRecord* r, double a, const double* p) {
    r->r = a;
    r->lon0 = p[0];
    r->lat0 = p[1];
    r->fe = p[2];
    r->fn = p[3];
    SinCos(r->lat0, &r->sinlat0, &r->coslat0);
}

}  // namespace

// Returns 1 when no record can be allocated and sets `*rec` only on success. The scale factor p[7]
// matters just when the true-scale latitude is a pole.
int PsInit(double a, double b, double* p, void** rec) {
    auto* r = allocRecord<PsRecord>();
    if (!r) return 1;
    r->a = a;
    r->b = b;
    r->k0 = p[7];
    r->es = azimEccSquared(a, b);
    r->e = std::sqrt(r->es);
    r->e4 = PolarScaleFactor(r->e);
    r->lon0 = p[0];
    r->latc = p[1];
    r->fe = p[2];
    r->fn = p[3];
    r->fac = r->latc < 0 ? -1.0 : 1.0;
    // Within kEpsilon of a pole, mc and tc would both tend to zero and their quotient would be
    // useless, so the scale factor form takes over.
    r->ind = std::fabs(std::fabs(r->latc) - kHalfPi) > kEpsilon ? 1.0 : 0.0;
    r->mc = 0.0;
    r->tc = 0.0;
    if (r->ind != 0.0) {
        // Folds a southern latitude to the north, as PsForward does with each point, so that ts
        // and tc are comparable.
        const double con1 = r->fac * r->latc;
        double s, c;
        SinCos(con1, &s, &c);
        r->mc = ConeRadiusFactor(r->e, s, c);
        r->tc = ConformalTangent(r->e, s, c);
    }
    *rec = r;
    return 0;
}

int PsForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec) {
    const auto* r = static_cast<const PsRecord*>(rec);
    // Longitude difference and latitude both change sign for the south; multiplying the results by
    // `fac` again mirrors them back.
    const double con1 = r->fac * AdjustLongitude(lon - r->lon0);
    const double con2 = r->fac * lat;
    const double ts = ConformalTangentOf(r->e, con2);
    // On the true-scale parallel ts equals tc and rho becomes a * mc, the parallel's own radius.
    // Otherwise the distance scales with k0.
    const double rho = r->ind != 0.0 ? r->a * r->mc * ts / r->tc : 2.0 * r->a * r->k0 * ts / r->e4;
    *x = r->fac * rho * std::sin(con1) + r->fe;
    *y = -r->fac * rho * std::cos(con1) + r->fn;
    setNeutralOutputs(conv, scale);
    return 0;
}

int PsInverse(double x, double y, double* lon, double* lat, const void* rec) {
    const auto* r = static_cast<const PsRecord*>(rec);
    // Multiplying by `fac` undoes the mirroring, because its square is 1.
    x = (x - r->fe) * r->fac;
    y = (y - r->fn) * r->fac;
    const double rho = std::sqrt(x * x + y * y);
    // The two branches solve the expressions in PsForward for ts; both must change together.
    const double ts = r->ind != 0.0 ? rho * r->tc / (r->a * r->mc) : rho * r->e4 / (r->a * 2.0 * r->k0);
    int flag = 0;
    const double phi = LatitudeFromConformalTangent(r->e, ts, &flag);
    // If the latitude iteration fails, its code is passed on before either output is written.
    if (flag != 0) return flag;
    *lat = r->fac * phi;
    if (rho == 0.0)
        *lon = r->fac * r->lon0;
    else
        *lon = AdjustLongitude(r->fac * std::atan2(x, -y) + r->lon0);
    return 0;
}

// Uses a as the radius of a sphere; the second axis is ignored.
int StereoInit(double a, double, double* p, void** rec) {
    auto* r = allocRecord<AzimRecord>();
    if (!r) return 1;
    initAzim(r, a, p);
    *rec = r;
    return 0;
}

// The azimuthal equidistant keeps the same constants as the stereographic.
int AzmeqdInit(double a, double b, double* p, void** rec) { return StereoInit(a, b, p, rec); }

int StereoForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec) {
    const auto* r = static_cast<const AzimRecord*>(rec);
    const double dlon = AdjustLongitude(lon - r->lon0);
    double sinphi, cosphi;
    SinCos(lat, &sinphi, &cosphi);
    const double coslon = std::cos(dlon);
    // Cosine of the angular distance from the centre: 1 at the centre, -1 at the opposite point.
    const double g = r->sinlat0 * sinphi + r->coslat0 * cosphi * coslon;
    // The opposite point lies at infinity, where 1 + g is zero.
    if (std::fabs(g + 1.0) <= kEpsilon) return 103;
    // At 90 degrees from the centre g is 0, so ksp = 2 and the point lands at distance 2r.
    // StereoInverse then finds h = 1, sinz = 1 and cosz = 0, the same 90 degrees.
    const double ksp = 2.0 / (1.0 + g);
    *x = r->fe + r->r * ksp * cosphi * std::sin(dlon);
    *y = r->fn + r->r * ksp * (r->coslat0 * sinphi - r->sinlat0 * cosphi * coslon);
    setNeutralOutputs(conv, scale);
    return 0;
}

int StereoInverse(double x, double y, double* lon, double* lat, const void* rec) {
    const auto* r = static_cast<const AzimRecord*>(rec);
    x -= r->fe;
    y -= r->fn;
    const double rho = std::sqrt(x * x + y * y);
    // The centre has no direction, and the lines below divide by rho.
    if (std::fabs(rho) <= kEpsilon) {
        *lon = r->lon0;
        *lat = r->lat0;
        return 0;
    }
    // z = 2 atan(h): its sine and cosine are rational in h.
    const double h = rho / (2.0 * r->r), h2 = h * h;
    const double sinz = 2.0 * h / (1.0 + h2), cosz = (1.0 - h2) / (1.0 + h2);
    const double sinphi = cosz * r->sinlat0 + y * sinz * r->coslat0 / rho;
    *lat = std::asin(sinphi);
    *lon = azimuthalInverseLongitude(x, y, rho, sinz, cosz, r->lon0, r->lat0, r->sinlat0, r->coslat0, sinphi);
    return 0;
}

int LamazInit(double a, double, double* p, void** rec) {
    auto* r = allocRecord<LamazRecord>();
    if (!r) return 1;
    r->lon0 = p[0];
    r->lat0 = p[1];
    r->r = a;
    SinCos(r->lat0, &r->sinlat0, &r->coslat0);
    r->fe = p[2];
    r->fn = p[3];
    *rec = r;
    return 0;
}

int LamazForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec) {
    const auto* r = static_cast<const LamazRecord*>(rec);
    const double dlon = AdjustLongitude(lon - r->lon0);
    double sinlat, coslat, sindl, cosdl;
    SinCos(lat, &sinlat, &coslat);
    SinCos(dlon, &sindl, &cosdl);
    const double g = r->sinlat0 * sinlat + r->coslat0 * coslat * cosdl;
    // The opposite point would spread over the whole outer circle and divide by zero, so it gets
    // an error code.
    if (g == -1.0) return 113;
    // Keeps areas true: at 90 degrees from the centre ksp is 1.414r, and LamazInverse gets temp =
    // 0.707 and cosz = 0 back.
    const double ksp = r->r * std::sqrt(2.0 / (1.0 + g));
    *x = ksp * coslat * sindl + r->fe;
    *y = ksp * (r->coslat0 * sinlat - r->sinlat0 * coslat * cosdl) + r->fn;
    setNeutralOutputs(conv, scale);
    return 0;
}

int LamazInverse(double x, double y, double* lon, double* lat, const void* rec) {
    const auto* r = static_cast<const LamazRecord*>(rec);
    x -= r->fe;
    y -= r->fn;
    const double rho = std::sqrt(x * x + y * y);
    const double temp = rho / (2.0 * r->r);
    // The whole sphere fits in a circle of radius 2r; beyond it there is no point, and the square
    // root below would be negative.
    if (temp > 1.0) return 115;
    *lon = r->lon0;
    if (std::fabs(rho) <= kEpsilon) {
        *lat = r->lat0;
        return 0;
    }
    // z = 2 asin(temp): its sine and cosine without the arc sine.
    const double sinz = 2.0 * temp * std::sqrt((1.0 - temp) * (1.0 + temp)), cosz = 1.0 - 2.0 * temp * temp;
    // Rounding can push the sum slightly past 1, for which asin returns NaN.
    const double sinphi = std::clamp(r->sinlat0 * cosz + r->coslat0 * sinz * y / rho, -1.0, 1.0);
    *lat = std::asin(sinphi);
    if (std::fabs(std::fabs(r->lat0) - kHalfPi) > kEpsilon) {
        const double c = cosz - r->sinlat0 * sinphi;
        if (c != 0.0) *lon = AdjustLongitude(r->lon0 + std::atan2(x * sinz * r->coslat0, c * rho));
    } else if (r->lat0 < 0.0) {
        *lon = AdjustLongitude(r->lon0 - std::atan2(-x, y));
    } else {
        *lon = AdjustLongitude(r->lon0 + std::atan2(x, -y));
    }
    return 0;
}

int AzmeqdForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec) {
    const auto* r = static_cast<const AzimRecord*>(rec);
    const double dlon = AdjustLongitude(lon - r->lon0);
    double sinphi, cosphi;
    SinCos(lat, &sinphi, &cosphi);
    const double coslon = std::cos(dlon);
    const double g = r->sinlat0 * sinphi + r->coslat0 * cosphi * coslon;
    double ksp;
    // The quotient acos(g) / sin(acos(g)) becomes 0 / 0 at the centre, where its limit is 1. At
    // the opposite point it has no limit, and 123 is returned. At 90 degrees it is 1.571, so the
    // plane distance is the arc length r * 1.571.
    if (std::fabs(std::fabs(g) - 1.0) < kEpsilon) {
        ksp = 1.0;
        if (g < 0.0) return 123;
    } else {
        // sin(acos g) = sqrt(1 - g²)
        ksp = std::acos(g) / std::sqrt((1.0 - g) * (1.0 + g));
    }
    *x = r->fe + r->r * ksp * cosphi * std::sin(dlon);
    *y = r->fn + r->r * ksp * (r->coslat0 * sinphi - r->sinlat0 * cosphi * coslon);
    setNeutralOutputs(conv, scale);
    return 0;
}

int AzmeqdInverse(double x, double y, double* lon, double* lat, const void* rec) {
    const auto* r = static_cast<const AzimRecord*>(rec);
    x -= r->fe;
    y -= r->fn;
    const double rho = std::sqrt(x * x + y * y);
    // No point is farther from the centre than half the circumference.
    if (rho > kPi * r->r) return 125;
    // Distances are true along rays from the centre, so the arc angle is a plain quotient.
    const double z = rho / r->r;
    double sinz, cosz;
    SinCos(z, &sinz, &cosz);
    if (std::fabs(rho) <= kEpsilon) {
        *lon = r->lon0;
        *lat = r->lat0;
        return 0;
    }
    const double sinphi = std::clamp(cosz * r->sinlat0 + y * sinz * r->coslat0 / rho, -1.0, 1.0);
    *lat = std::asin(sinphi);
    *lon = azimuthalInverseLongitude(x, y, rho, sinz, cosz, r->lon0, r->lat0, r->sinlat0, r->coslat0, sinphi);
    return 0;
}

// Fills one record for both ways of giving the oblique line: mode 0 takes two points, p[8] to
// p[11], any other mode an azimuth p[12] at the centre. Each route has to supply gamma0, alpha,
// gammac and lonOrigin; the rest is shared. The record is allocated last, so the error returns
// leave nothing to free.
int HomInit(double a, double b, double* p, void** rec, int mode) {
    HomRecord h{};
    h.a = a;
    h.b = b;
    h.k0 = p[7];
    h.lat0 = p[1];
    h.fe = p[2];
    h.fn = p[3];
    h.es = azimEccSquared(a, b);
    h.e = std::sqrt(h.es);
    SinCos(h.lat0, &h.sinlat0, &h.coslat0);
    const double con = 1.0 - h.es * h.sinlat0 * h.sinlat0;
    const double com = std::sqrt(1.0 - h.es);
    h.bb = std::sqrt(1.0 + h.es * std::pow(h.coslat0, 4.0) / (1.0 - h.es));
    h.aa = a * h.bb * h.k0 * com / con;
    double f = 1.0;
    // On the equator these constants reduce to 1: bb * com is 1 there and so is the conformal
    // tangent. Setting them directly avoids rounding.
    if (std::fabs(h.lat0) < kEpsilon) {
        h.d = 1.0;
        h.ee = 1.0;
    } else {
        const double ts = ConformalTangent(h.e, h.sinlat0, h.coslat0);
        h.d = h.bb * com / (h.coslat0 * std::sqrt(con));
        // Rounding can bring d² - 1 to or below zero, and the root must not see a negative number.
        // The sign before it follows the hemisphere, which makes the southern f the reciprocal of
        // the northern one.
        if (h.d * h.d - 1.0 > 0.0)
            f = h.lat0 >= 0.0 ? h.d + std::sqrt(h.d * h.d - 1.0) : h.d - std::sqrt(h.d * h.d - 1.0);
        else
            f = h.d;
        h.ee = f * std::pow(ts, h.bb);
    }
    double gamma0;
    if (mode != 0) {
        const double con2 = std::fabs(h.lat0);
        // A centre on the equator or at a pole is refused with 201 for the azimuth form.
        if (con2 <= kEpsilon || std::fabs(con2 - kHalfPi) <= kEpsilon) return 201;
        h.alpha = p[12];
        // The angle that turns the output axes is read separately from the azimuth, so the two may
        // differ.
        h.gammac = p[4];
        const double g = 0.5 * (f - 1.0 / f);
        gamma0 = SafeAsin(std::sin(h.alpha) / h.d);
        // Moves from the centre's longitude to the one from which HomForward counts dlon.
        h.lonOrigin = p[0] - SafeAsin(g * std::tan(gamma0)) / h.bb;
    } else {
        const double lon1 = p[8], lat1 = p[9], lat2 = p[11];
        double lon2 = p[10];
        // Equal latitudes make l equal hh, so pp would be zero and divide the formula for
        // lonOrigin.
        if (std::fabs(lat1 - lat2) <= kEpsilon) return 202;
        if (std::fabs(lat1) <= kEpsilon || std::fabs(std::fabs(lat1) - kHalfPi) <= kEpsilon) return 202;
        if (std::fabs(std::fabs(h.lat0) - kHalfPi) <= kEpsilon) return 202;
        const double t1 = ConformalTangentOf(h.e, lat1);
        const double t2 = ConformalTangentOf(h.e, lat2);
        const double hh = std::pow(t1, h.bb);
        const double l = std::pow(t2, h.bb);
        const double ff = h.ee / hh;
        const double g = 0.5 * (ff - 1.0 / ff);
        const double j = (h.ee * h.ee - l * hh) / (h.ee * h.ee + l * hh);
        const double pp = (l - hh) / (l + hh);
        double dlon = lon1 - lon2;
        // Brings the two longitudes to the same side of the date line. For 170 and -170 degrees
        // the difference is 340, so lon2 becomes 190 and the mean 180 instead of 0. The difference
        // must then be taken again.
        if (dlon < -kPi) lon2 -= kTwoPi;
        if (dlon > kPi) lon2 += kTwoPi;
        dlon = lon1 - lon2;
        h.lonOrigin = 0.5 * (lon1 + lon2) - std::atan(j * std::tan(0.5 * h.bb * dlon) / pp) / h.bb;
        dlon = AdjustLongitude(lon1 - h.lonOrigin);
        // Gets the angle at the origin from the first point; the azimuth at the centre follows
        // from it, in the reverse of the order used for mode 1.
        gamma0 = std::atan(std::sin(h.bb * dlon) / g);
        h.alpha = SafeAsin(h.d * std::sin(gamma0));
        h.gammac = h.alpha;
    }
    // Two different rotations: gamma0 tilts the sphere onto the oblique line, gammac turns the
    // plane axes afterwards.
    SinCos(gamma0, &h.singam, &h.cosgam);
    SinCos(h.gammac, &h.sinalf, &h.cosalf);
    h.aaOverBb = h.aa / h.bb;
    auto* r = allocRecord<HomRecord>();
    if (!r) return 1;
    *r = h;
    *rec = r;
    return 0;
}

int HomAInit(double a, double b, double* p, void** rec) { return HomInit(a, b, p, rec, 0); }
int HomBInit(double a, double b, double* p, void** rec) { return HomInit(a, b, p, rec, 1); }

int HomForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec) {
    const auto* r = static_cast<const HomRecord*>(rec);
    const double dlon = AdjustLongitude(lon - r->lonOrigin);
    double vl, c;
    SinCos(r->bb * dlon, &vl, &c);
    double ul, us;
    // At a pole the conformal tangent is zero or infinite and its logarithm useless, so poles take
    // closed forms below.
    if (std::fabs(std::fabs(lat) - kHalfPi) > kEpsilon) {
        double sinphi, cosphi;
        SinCos(lat, &sinphi, &cosphi);
        // Equals ee / t^bb for the conformal tangent t, with the power taken through its
        // logarithm.
        const double q = r->ee * std::exp(-r->bb * LogConformalTangent(r->e, sinphi, cosphi));
        const double invq = 1.0 / q;
        const double s = 0.5 * (q - invq);
        const double t = 0.5 * (q + invq);
        ul = (s * r->singam - vl * r->cosgam) / t;
        if (std::fabs(c) < 1.0e-7) {
            us = r->aa * r->bb * dlon;
        } else {
            us = r->aaOverBb * std::atan((s * r->cosgam + vl * r->singam) / c);
            // atan covers half a turn only; a negative cosine means the other half, which lies pi
            // * aa / bb further along the line.
            if (c < 0) us += kPi * r->aaOverBb;
        }
    } else {
        ul = lat >= 0 ? r->singam : -r->singam;
        us = r->aaOverBb * lat;
    }
    // At |ul| = 1 the logarithm below is infinite: the point is a pole of the oblique system.
    if (std::fabs(std::fabs(ul) - 1.0) <= kEpsilon) return 205;
    const double vs = 0.5 * r->aaOverBb * std::log((1.0 - ul) / (1.0 + ul));
    *x = vs * r->cosalf + us * r->sinalf + r->fe;
    *y = us * r->cosalf - vs * r->sinalf + r->fn;
    setNeutralOutputs(conv, scale);
    return 0;
}

int HomInverse(double x, double y, double* lon, double* lat, const void* rec) {
    const auto* r = static_cast<const HomRecord*>(rec);
    x -= r->fe;
    y -= r->fn;
    // Turns the axes back by gammac, the transpose of the rotation that ends HomForward.
    const double vs = x * r->cosalf - y * r->sinalf;
    const double us = y * r->cosalf + x * r->sinalf;
    const double q = std::exp(-r->bb * vs / r->aa);
    const double s = 0.5 * (q - 1.0 / q);
    const double t = 0.5 * (q + 1.0 / q);
    const double vl = std::sin(r->bb * us / r->aa);
    const double ul = (vl * r->cosgam + s * r->singam) / t;
    // This is a geographic pole, where any longitude would do; the origin's is returned and the
    // call succeeds. It also protects the division by 1 - ul.
    if (std::fabs(std::fabs(ul) - 1.0) <= kEpsilon) {
        *lon = r->lonOrigin;
        *lat = ul >= 0.0 ? kHalfPi : -kHalfPi;
        return 0;
    }
    // Solves for the conformal tangent by undoing the power bb and the factor ee from HomInit.
    const double ts = std::pow(r->ee / std::sqrt((1.0 + ul) / (1.0 - ul)), 1.0 / r->bb);
    int flag = 0;
    const double phi = LatitudeFromConformalTangent(r->e, ts, &flag);
    if (flag != 0) return flag;
    *lat = phi;
    const double c = std::cos(r->bb * us / r->aa);
    *lon = AdjustLongitude(r->lonOrigin - std::atan2(s * r->cosgam - vl * r->singam, c) / r->bb);
    return 0;
}

// The centre, the eccentricity and the polynomial are fixed in the code. From the caller come the
// axis a, which scales the result, and the offsets p[2] and p[3].
int AlaskaInit(double a, double b, double* p, void** rec) {
    auto* r = allocRecord<AlaskaRecord>();
    if (!r) return 1;
    static const double kA[6] = {0.9945303, 0.0052083, 0.0072721, -0.0151089, 0.0642675, 0.3582802};
    static const double kB[6] = {0.0, -0.0027404, 0.0048181, -0.1932526, -0.1381226, -0.2884586};
    r->a = a;
    r->b = b;
    // The centre is held in radians, here -152 degrees, as the trigonometric calls need it.
    r->lon0 = -2.652900463031379;
    r->lat0 = 1.11701072127637;
    r->fe = p[2];
    r->fn = p[3];
    for (int i = 0; i < 6; ++i) {
        r->acoef[i] = kA[i];
        r->bcoef[i] = kB[i];
    }
    r->n = 6;
    const double es = 0.006768657997291094;
    r->e = std::sqrt(es);
    const double con = r->e * std::sin(r->lat0);
    // Conformal latitude of the centre. Points are converted to conformal latitude as well, so the
    // stereographic step can treat the ellipsoid as a sphere.
    const double chi =
        2.0 * std::atan(std::tan((kHalfPi + r->lat0) / 2.0) * std::pow((1.0 - con) / (1.0 + con), r->e / 2.0)) -
        kHalfPi;
    SinCos(chi, &r->sinchi0, &r->coschi0);
    *rec = r;
    return 0;
}

int AlaskaForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec) {
    const auto* r = static_cast<const AlaskaRecord*>(rec);
    const int n = r->n;
    const double dlon = AdjustLongitude(lon - r->lon0);
    // The conformal latitude's sine and cosine from its conformal tangent.
    double sinlat, coslat, sinphi, cosphi, sinlon, coslon;
    SinCos(lat, &sinlat, &coslat);
    // The reciprocal of the conformal tangent is tan(pi/4 + chi/2), from which sine and cosine
    // follow without finding chi itself.
    SinCosFromTanQuarterPlusHalf(1.0 / ConformalTangent(r->e, sinlat, coslat), &sinphi, &cosphi);
    SinCos(dlon, &sinlon, &coslon);
    // Oblique stereographic projection onto a plane in units of the radius; xp + i yp is the
    // argument of the complex polynomial that follows.
    double s = 2.0 / (1.0 + r->sinchi0 * sinphi + r->coschi0 * cosphi * coslon);
    const double xp = s * cosphi * sinlon;
    const double yp = s * (r->coschi0 * sinphi - r->sinchi0 * cosphi * coslon);
    // Evaluates the polynomial in real arithmetic. For z = xp + i yp, z² = rr * z - s with rr = 2
    // xp and s = |z|², so each step reduces the polynomial to the form (ar + i ai) * z + (br + i
    // bi).
    const double rr = xp + xp;
    s = xp * xp + yp * yp;
    double ar = r->acoef[n - 1], ai = r->bcoef[n - 1], br = r->acoef[n - 2], bi = r->bcoef[n - 2];
    double arn = 0, ain = 0;
    for (int j = 2; j <= n; ++j) {
        arn = br + rr * ar;
        ain = bi + rr * ai;
        // The last pass must not fetch a coefficient: at j = n the index n - j - 1 would be -1.
        // The new br and bi need the old ar and ai, so these are replaced afterwards.
        if (j < n) {
            br = r->acoef[n - j - 1] - s * ar;
            bi = r->bcoef[n - j - 1] - s * ai;
            ar = arn;
            ai = ain;
        }
    }
    // Stands for a constant term of zero, which makes the centre map exactly to the offsets.
    br = -s * ar;
    bi = -s * ai;
    ar = arn;
    ai = ain;
    *x = (xp * ar - yp * ai + br) * r->a + r->fe;
    *y = (yp * ar + xp * ai + bi) * r->a + r->fn;
    setNeutralOutputs(conv, scale);
    return 0;
}

int AlaskaInverse(double x, double y, double* lon, double* lat, const void* rec) {
    const auto* r = static_cast<const AlaskaRecord*>(rec);
    const int n = r->n;
    x = (x - r->fe) / r->a;
    y = (y - r->fn) / r->a;
    // Starts Newton's method at the plane point itself. The first coefficient is 0.9945 + 0i, so
    // near the centre the polynomial changes little.
    double xp = x, yp = y;
    int steps = 0;
    double ds;
    do {
        const double rr = xp + xp;
        const double s = xp * xp + yp * yp;
        double ar = r->acoef[n - 1], ai = r->bcoef[n - 1], br = r->acoef[n - 2], bi = r->bcoef[n - 2];
        // Coefficients of the derivative: each one times its power, 6 and 5 for the first two.
        double cr = n * ar, ci = n * ai, dr = (n - 1) * br, di = (n - 1) * bi;
        double arn = 0, ain = 0;
        for (int j = 2; j <= n; ++j) {
            arn = br + rr * ar;
            ain = bi + rr * ai;
            if (j < n) {
                br = r->acoef[n - j - 1] - s * ar;
                bi = r->bcoef[n - j - 1] - s * ai;
                ar = arn;
                ai = ain;
                // The derivative runs through the same recurrence but has one degree less, so it
                // is complete one pass earlier and skips the last one.
                const double crn = dr + rr * cr;
                const double cin = di + rr * ci;
                dr = (n - j) * r->acoef[n - j - 1] - s * cr;
                di = (n - j) * r->bcoef[n - j - 1] - s * ci;
                cr = crn;
                ci = cin;
            }
        }
        br = -s * ar;
        bi = -s * ai;
        ar = arn;
        ai = ain;
        // Real and imaginary parts of the polynomial minus the target; both go to zero at the
        // solution.
        const double fxyr = xp * ar - yp * ai + br - x;
        const double fxyi = yp * ar + xp * ai + bi - y;
        const double fpxyr = xp * cr - yp * ci + dr;
        const double fpxyi = yp * cr + xp * ci + di;
        const double den = fpxyr * fpxyr + fpxyi * fpxyi;
        // The complex quotient -f / f', written out by multiplying with the conjugate of f'.
        const double dxp = -(fxyr * fpxyr + fxyi * fpxyi) / den;
        const double dyp = -(fxyi * fpxyr - fxyr * fpxyi) / den;
        xp += dxp;
        yp += dyp;
        ds = std::fabs(dxp) + std::fabs(dyp);
        // Stops a search that does not settle. A NaN step fails the loop's test as well, so it
        // also ends here with 235 instead of running on.
        if (++steps > 20) return 235;
    } while (!(ds <= kEpsilon));
    const double rho = std::sqrt(xp * xp + yp * yp);
    const double z = 2.0 * std::atan(rho / 2.0);
    double sinz, cosz;
    SinCos(z, &sinz, &cosz);
    // At the centre rho is zero and the formulas below would divide by it.
    if (std::fabs(rho) <= kEpsilon) {
        *lon = r->lon0;
        *lat = r->lat0;
        return 0;
    }
    // The latitude whose conformal latitude is chi, through chi's conformal
    // tangent tan(π/4 - chi/2), taken from the side where nothing cancels.
    const double sinchi = std::clamp(cosz * r->sinchi0 + yp * sinz * r->coschi0 / rho, -1.0, 1.0);
    // The factored form keeps its digits where sinchi is close to 1 or -1.
    const double coschi = std::sqrt((1.0 - sinchi) * (1.0 + sinchi));
    double t = coschi / (1.0 + sinchi);
    // For negative sinchi the sum 1 + sinchi cancels, so the equal form (1 - sinchi) / coschi is
    // used: at chi = -30 degrees, 1.5 / 0.866 = 1.732, the tangent of 60 degrees. At the south
    // pole coschi is 0 and the tangent infinite.
    if (sinchi < 0.0) t = coschi > 0.0 ? (1.0 - sinchi) / coschi : std::numeric_limits<double>::infinity();
    int flag = 0;
    const double phi = LatitudeFromConformalTangent(r->e, t, &flag);
    // Replaces the iteration's own code with 236, unlike PsInverse and HomInverse, which pass it
    // through.
    if (flag != 0) return 236;
    *lat = phi;
    *lon = AdjustLongitude(r->lon0 + std::atan2(xp * sinz, rho * r->coschi0 * cosz - yp * r->sinchi0 * sinz));
    return 0;
}
