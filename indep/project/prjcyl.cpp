// Cylindrical and conic formulas: transverse Mercator (and the UTM types),
// Mercator, polyconic, Lambert conformal conic (two parallels, and one
// parallel with a scale factor) and equidistant conic.

#include <cmath>

#include "indep/project/prjgctp.h"
#include "indep/project/prjmath.h"

using namespace prjmath;

namespace {

// Lengths and ratios are mixed here: ml0 is a true length, already multiplied by a, while the
// polyconic and equidistant records keep theirs as a ratio to a. The spherical member is a flag
// held as a double, 1.0 or 0.0.
struct TmRecord {
    double a, b, k0, lon0, lat0, e0, e1, e2, e3, e, es, esp, ml0, fn, fe, spherical;
    double footpoint[4];  // series start of the footpoint-latitude iteration
};

struct MercatorRecord {
    double a, b, lon0, lat1, e, es, m1, fn, fe;
};

struct PolycRecord {
    double a, b, lon0, lat0, e0, e1, e2, e3, e, es, ml0, fn, fe;
};

// f is a pure ratio, but rho0 already contains a. The methods therefore pass a * f as the radius
// scale and rho0 as it stands.
struct LccRecord {
    double a, b, es, e, lon0, lat0, n, f, rho0, fe, fn, lat1, lat2;
};

// k0 is already inside rho0 but not inside f, so each user of f has to multiply by k0 itself.
struct Lcc1Record {
    double a, b, es, e, lon0, lat0, n, f, rho0, fe, fn, k0;
};

struct EquidcRecord {
    double a, b, lon0, lat0, e0, e1, e2, e3, e, es, ml0, fn, fe, n, g, rho0;
    double footpoint[4];  // series start of the inverse's latitude iteration
};

// Gives zero for a sphere. With a = 6378137 and b = 6356752.314 the result is about 0.0066944. The
// callers take its square root, so b must not exceed a.
double eccSquared(double a, double b) { return 1.0 - (b / a) * (b / a); }

// Lambert forward common to both kinds; radiusScale is a F (times k0 for one parallel).
int lambertForward(double lon, double lat, double lon0, double e, double n, double radiusScale, double rho0,
                   double fe, double fn, double* x, double* y) {
    double rho;
    if (std::fabs(std::fabs(lat) - kHalfPi) > kEpsilon) {
        double sinphi, cosphi;
        SinCos(lat, &sinphi, &cosphi);
        // The exponential of n times the logarithm is the conformal tangent raised to the power n,
        // the quantity that lambertInverse undoes with its 1/n power.
        rho = radiusScale * std::exp(n * LogConformalTangent(e, sinphi, cosphi));
    } else {
        // Only the pole on the cone's own side is a point, the apex. With n = 0.6 the north pole
        // gets rho = 0, while the south pole makes the product negative and would lie infinitely
        // far away, hence 44.
        if (lat * n <= 0.0) return 44;
        rho = 0.0;
    }
    // The difference must be wrapped before it is scaled by n. From 179 degrees to a central
    // meridian of -179 the raw 358 becomes -2, and n = 0.5 then gives -1 degree instead of 179.
    const double theta = n * AdjustLongitude(lon - lon0);
    *x = rho * std::sin(theta) + fe;
    *y = rho0 - rho * std::cos(theta) + fn;
    return 0;
}

int lambertInverse(double x, double y, double lon0, double e, double n, double radiusScale, double rho0,
                   double fe, double fn, double* lon, double* lat) {
    x -= fe;
    // Solves the forward equation for rho * cos(theta), so that x and y are now measured from the
    // cone's apex.
    y = rho0 - y + fn;
    double rho, s;
    if (n > 0) {
        rho = std::sqrt(x * x + y * y);
        s = 1.0;
    } else {
        // For a southern cone n is negative, and so is the radius scale, because f is divided by
        // n. A negative rho keeps rho / radiusScale positive for the power below, and s flips both
        // arguments of atan2 to match.
        rho = -std::sqrt(x * x + y * y);
        s = -1.0;
    }
    double theta = 0.0;
    if (rho != 0.0) theta = std::atan2(s * x, s * y);
    // At the apex rho is zero. A positive n still works, since zero to the power 1/n is zero, but
    // a negative exponent would give infinity, so that case is set directly to the south pole.
    if (rho != 0.0 || n > 0.0) {
        const double t = std::pow(rho / radiusScale, 1.0 / n);
        int flag = 0;
        const double phi = LatitudeFromConformalTangent(e, t, &flag);
        // Both outputs are still unwritten here, so a failed conversion leaves the caller's lon
        // and lat as they were.
        if (flag != 0) return flag;
        *lat = phi;
    } else {
        *lat = -kHalfPi;
    }
    *lon = AdjustLongitude(theta / n + lon0);
    return 0;
}

// Lambert convergence and point scale of a conformal cone.
void lambertOutputs(double lon, double lat, double lon0, double e, double es, double n, double radiusScale,
                    double a, double* convergence, double* scale) {
    // The two outputs go together: if either pointer is null, neither is written.
    if (!convergence || !scale) return;
    *convergence = n * AdjustLongitude(lon - lon0);
    const double sinphi = std::sin(lat), cosphi = std::cos(lat);
    // At a pole m vanishes and the quotient below would divide by zero. The convergence has
    // already been stored by then.
    if (std::fabs(cosphi) < kEpsilon) {
        *scale = 1.0;
        return;
    }
    // The scale is rho * n over the parallel's true radius a * m. On the first standard parallel f
    // = m1 / (n * t1^n), so everything cancels to exactly 1; with one parallel the same
    // cancellation leaves k0.
    const double t = ConformalTangent(e, sinphi, cosphi);
    const double m = cosphi / std::sqrt(1.0 - es * sinphi * sinphi);
    *scale = radiusScale * n * std::pow(t, n) / (a * m);
}

}  // namespace

// Reads p[0] to p[3] and p[7], so the array needs at least eight entries. The record is handed
// over through rec only on success; 1 means the allocation failed and rec was not touched.
int TmInit(double a, double b, double* p, void** rec) {
    auto* r = allocRecord<TmRecord>();
    if (!r) return 1;
    r->a = a;
    r->b = b;
    r->k0 = p[7];
    r->lon0 = p[0];
    r->lat0 = p[1];
    r->es = eccSquared(a, b);
    r->e = std::sqrt(r->es);
    MeridianSeriesCoefficients(r->es, &r->e0, &r->e1, &r->e2, &r->e3);
    r->esp = r->es / (1.0 - r->es);
    r->ml0 = a * MeridianArc(r->e0, r->e1, r->e2, r->e3, r->lat0);
    r->fn = p[3];
    r->fe = p[2];
    // Below this limit the ellipsoid is treated as a sphere, and both directions switch to closed
    // formulas. Forward and inverse must read the same flag to stay inverses of each other.
    r->spherical = r->es < 0.00001 ? 1.0 : 0.0;
    // The footpoint latitude's series in the third flattening: started from
    // it, the iteration below has converged after a step or two instead of six.
    FootpointSeriesCoefficients((a - b) / (a + b), r->footpoint);
    *rec = r;
    return 0;
}

int TmForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec) {
    const auto* r = static_cast<const TmRecord*>(rec);
    const double dlon = AdjustLongitude(lon - r->lon0);
    double sinphi, cosphi;
    SinCos(lat, &sinphi, &cosphi);
    if (r->spherical != 0.0) {
        const double b = cosphi * std::sin(dlon);
        // b reaches 1 or -1 on the equator a quarter turn from the central meridian, where the
        // logarithm below grows without bound. The test comes before either output is written.
        if (std::fabs(std::fabs(b) - 1.0) < kEpsilon) return 93;
        *x = 0.5 * r->a * r->k0 * std::log((1.0 + b) / (1.0 - b)) + r->fe;
        // acos returns no negative angle, so the sign of the latitude is put back afterwards. On
        // the central meridian b = 0 and con becomes the absolute latitude, which makes y simply a
        // * k0 * (lat - lat0).
        double con = std::acos(cosphi * std::cos(dlon) / std::sqrt(1.0 - b * b));
        if (lat < 0) con = -con;
        *y = r->a * r->k0 * (con - r->lat0) + r->fn;
        setNeutralOutputs(conv, scale);
        return 0;
    }
    // The series run in powers of this arc, so they suit narrow zones. At 3 degrees from the
    // central meridian and latitude 60, al is about 0.0262 and als about 0.00069.
    const double al = cosphi * dlon;
    const double als = al * al;
    const double c = r->esp * cosphi * cosphi;
    const double tq = sinphi / cosphi;
    const double t = tq * tq;
    const double con = 1.0 - r->es * sinphi * sinphi;
    const double n = r->a / std::sqrt(con);
    const double ml = r->a * MeridianArc(r->e0, r->e1, r->e2, r->e3, lat, sinphi, cosphi);
    *x = r->k0 * n * al *
             (1.0 + als / 6.0 * (1.0 - t + c + als / 20.0 * (5.0 - 18.0 * t + t * t + 72.0 * c - 58.0 * r->esp))) +
         r->fe;
    *y = r->k0 * (ml - r->ml0 +
                  n * tq *
                      (als * (0.5 + als / 24.0 *
                                        (5.0 - t + 9.0 * c + 4.0 * c * c +
                                         als / 30.0 * (61.0 - 58.0 * t + t * t + 600.0 * c - 330.0 * r->esp))))) +
         r->fn;
    if (conv && scale) {
        // Equal to c above, because a²/b² - 1 is es / (1 - es). On the central meridian dlon is
        // zero, so the convergence is 0 and the scale is k0.
        const double eta2 = (r->a * r->a / (r->b * r->b) - 1.0) * cosphi * cosphi;
        const double eta4 = eta2 * eta2;
        const double c2 = cosphi * cosphi;
        const double l2 = dlon * dlon;
        *conv = dlon * sinphi *
                (1.0 + l2 * c2 * (1.0 + 3.0 * eta2 + 2.0 * eta4) / 3.0 + l2 * l2 * c2 * c2 * (2.0 - t) / 15.0);
        *scale = r->k0 * (1.0 + l2 * c2 * (1.0 + eta2) / 2.0 +
                          l2 * l2 * c2 * c2 *
                              (5.0 - 4.0 * t + 14.0 * eta2 + 13.0 * eta4 - 28.0 * t * eta2 + 4.0 * eta4 * eta2 -
                               48.0 * t * eta4 - 24.0 * t * eta4 * eta2) /
                              24.0 +
                          l2 * l2 * l2 * c2 * c2 * c2 * (61.0 - 148.0 * t + 16.0 * t * t) / 720.0);
    }
    return 0;
}

int TmInverse(double x, double y, double* lon, double* lat, const void* rec) {
    const auto* r = static_cast<const TmRecord*>(rec);
    x -= r->fe;
    y -= r->fn;
    if (r->spherical != 0.0) {
        const double f = std::exp(x / (r->a * r->k0));
        // This is the hyperbolic sine of the scaled easting. For x = 0 it is zero, so the latitude
        // comes back as temp and the longitude as lon0.
        const double g = 0.5 * (f - 1.0 / f);
        const double temp = r->lat0 + y / (r->a * r->k0);
        const double h = std::cos(temp);
        const double con = std::sqrt((1.0 - h * h) / (1.0 + g * g));
        *lat = SafeAsin(con);
        // The square root above lost the hemisphere, and temp still carries it.
        if (temp < 0) *lat = -*lat;
        // With both arguments zero the point is a pole, where atan2 has no direction to give; the
        // central meridian is used.
        if (g == 0.0 && h == 0.0)
            *lon = r->lon0;
        else
            *lon = AdjustLongitude(std::atan2(g, h) + r->lon0);
        return 0;
    }
    // The meridian distance from the equator as a ratio to a. ml0 is a length, so it is added
    // before the division.
    const double con = (r->ml0 + y / r->k0) / r->a;
    // Started from the series, the iteration has settled after a step or two;
    // the sine and cosine turn through the short steps.
    const double invE0 = 1.0 / r->e0;
    double phi = con * invE0, sinphi, cosphi;
    SinCos(phi, &sinphi, &cosphi);
    // On success this refines phi together with its sine and cosine. Otherwise the loop restarts
    // from con, and the pair has to be recomputed to match it.
    if (!MoveToFootpointLatitude(r->footpoint, &phi, &sinphi, &cosphi)) {
        phi = con;
        SinCos(phi, &sinphi, &cosphi);
    }
    for (int i = 0;; ++i) {
        // Sines of the doubled, fourfold and sixfold latitude from one pair, without more
        // trigonometric calls. For 30 degrees s2 = 0.866 and twoCos = 1, giving s4 = 0.866 and s6
        // = 0.
        const double s2 = 2.0 * sinphi * cosphi;
        const double twoCos = 2.0 * (1.0 - 2.0 * sinphi * sinphi);
        const double s4 = twoCos * s2, s6 = twoCos * s4 - s2;
        // The meridian arc is e0 * phi - e1 * s2 + e2 * s4 - e3 * s6. Solving for the phi in the
        // first term gives the next estimate, and dphi is its distance from the current one.
        const double dphi = (con + r->e1 * s2 - r->e2 * s4 + r->e3 * s6) * invE0 - phi;
        phi += dphi;
        if (std::fabs(dphi) < kShortStep)
            TurnSinCos(dphi, &sinphi, &cosphi);
        else
            SinCos(phi, &sinphi, &cosphi);
        // Tested only after the sine and cosine have followed phi, because the series below use
        // that pair.
        if (std::fabs(dphi) <= kEpsilon) break;
        // Allows seven passes in all before giving up with 95.
        if (i >= 6) return 95;
    }
    // At or beyond a pole the secant is unusable, so the result is clamped to the pole chosen by
    // the sign of y, which is already free of the false northing.
    if (std::fabs(phi) < kHalfPi) {
        // The series with their divisions turned into products: 1/(1 - es)
        // is 1 + esp, and n/rr is cn/(1 - es).
        const double secphi = 1.0 / cosphi;
        const double tanphi = sinphi * secphi;
        const double c = r->esp * cosphi * cosphi;
        const double cs = c * c;
        const double t = tanphi * tanphi;
        const double ts = t * t;
        const double cn = 1.0 - r->es * sinphi * sinphi;
        const double d = x * std::sqrt(cn) / (r->a * r->k0);
        const double ds = d * d;
        constexpr double k6 = 1.0 / 6.0, k20 = 1.0 / 20.0, k24 = 1.0 / 24.0, k30 = 1.0 / 30.0;
        *lat = phi - (tanphi * cn * (1.0 + r->esp) * ds) *
                         (0.5 - ds * k24 *
                                    (5.0 + 3.0 * t + 10.0 * c - 4.0 * cs - 9.0 * r->esp -
                                     ds * k30 * (61.0 + 90.0 * t + 298.0 * c + 45.0 * ts - 252.0 * r->esp - 3.0 * cs)));
        *lon = AdjustLongitude(
            r->lon0 +
            d * (1.0 - ds * k6 * (1.0 + 2.0 * t + c - ds * k20 * (5.0 - 2.0 * c + 28.0 * t - 3.0 * cs + 8.0 * r->esp + 24.0 * ts))) *
                secphi);
    } else {
        *lat = y < 0.0 ? -kHalfPi : kHalfPi;
        *lon = r->lon0;
    }
    return 0;
}

int MercatorInit(double a, double b, double* p, void** rec) {
    auto* r = allocRecord<MercatorRecord>();
    if (!r) return 1;
    r->a = a;
    r->b = b;
    r->lon0 = p[0];
    r->lat1 = p[1];
    r->es = eccSquared(a, b);
    r->e = std::sqrt(r->es);
    const double s = std::sin(r->lat1), c = std::cos(r->lat1);
    // Radius of the true-scale parallel as a ratio to a, which shrinks both axes alike. It is 1
    // for the equator and 0.5 for latitude 60 on a sphere.
    r->m1 = c / std::sqrt(1.0 - r->es * s * s);
    r->fn = p[3];
    r->fe = p[2];
    *rec = r;
    return 0;
}

int MercatorForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec) {
    const auto* r = static_cast<const MercatorRecord*>(rec);
    // The logarithm is unbounded at the poles, so they are refused before x or y is written.
    if (std::fabs(std::fabs(lat) - kHalfPi) <= kEpsilon) return 53;
    double sinphi, cosphi;
    SinCos(lat, &sinphi, &cosphi);
    *x = r->fe + r->a * r->m1 * AdjustLongitude(lon - r->lon0);
    *y = r->fn - r->a * r->m1 * LogConformalTangent(r->e, sinphi, cosphi);
    setNeutralOutputs(conv, scale);
    return 0;
}

int MercatorInverse(double x, double y, double* lon, double* lat, const void* rec) {
    const auto* r = static_cast<const MercatorRecord*>(rec);
    x -= r->fe;
    y -= r->fn;
    // Undoes the logarithm of the forward formula: y = 0 gives ts = 1, the equator, and growing y
    // brings ts towards 0, the north pole.
    const double ts = std::exp(-y / (r->a * r->m1));
    int flag = 0;
    const double phi = LatitudeFromConformalTangent(r->e, ts, &flag);
    if (flag != 0) return flag;
    *lat = phi;
    *lon = AdjustLongitude(r->lon0 + x / (r->a * r->m1));
    return 0;
}

int PolycInit(double a, double b, double* p, void** rec) {
    auto* r = allocRecord<PolycRecord>();
    if (!r) return 1;
    r->a = a;
    r->b = b;
    r->lon0 = p[0];
    r->lat0 = p[1];
    r->es = eccSquared(a, b);
    r->e = std::sqrt(r->es);
    MeridianSeriesCoefficients(r->es, &r->e0, &r->e1, &r->e2, &r->e3);
    r->ml0 = MeridianArc(r->e0, r->e1, r->e2, r->e3, r->lat0);
    r->fn = p[3];
    r->fe = p[2];
    *rec = r;
    return 0;
}

int PolycForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec) {
    const auto* r = static_cast<const PolycRecord*>(rec);
    double con = AdjustLongitude(lon - r->lon0);
    // The general branch divides by sinphi. Towards the equator the parallel's arc straightens
    // out, and its limit is this plain line with x proportional to the longitude difference.
    if (std::fabs(lat) <= 1.0e-7) {
        *x = r->fe + r->a * con;
        *y = r->fn - r->a * r->ml0;
    } else {
        double sinphi, cosphi;
        SinCos(lat, &sinphi, &cosphi);
        const double ml = MeridianArc(r->e0, r->e1, r->e2, r->e3, lat, sinphi, cosphi);
        // Radius of the parallel's arc as a ratio to a. Each latitude has its own radius and
        // centre, and the arc is swept through the angle con * sinphi.
        const double msOverSin = ConeRadiusFactor(r->e, sinphi, cosphi) / sinphi;
        double sincon, coscon;
        SinCos(con * sinphi, &sincon, &coscon);
        *x = r->fe + r->a * msOverSin * sincon;
        *y = r->fn + r->a * (ml - r->ml0 + msOverSin * (1.0 - coscon));
    }
    setNeutralOutputs(conv, scale);
    return 0;
}

int PolycInverse(double x, double y, double* lon, double* lat, const void* rec) {
    const auto* r = static_cast<const PolycRecord*>(rec);
    x -= r->fe;
    y -= r->fn;
    const double al = r->ml0 + y / r->a;
    // The forward equator branch gives y = fn - a * ml0, which makes al zero here. Such points
    // bypass the solver and the division by sinphi.
    if (std::fabs(al) <= 1.0e-7) {
        *lon = x / r->a + r->lon0;
        *lat = 0.0;
        return 0;
    }
    const double bl = al * al + (x / r->a) * (x / r->a);
    double cl = 0.0, phi = 0.0, sinphi = 0.0;
    // Whatever failure the solver reports, the caller sees 74. cl is the reciprocal of the forward
    // arc radius, so cl * x / a is the sine of con * sinphi.
    if (PolyconicLatitude(r->es, r->e0, r->e1, r->e2, r->e3, al, bl, &cl, &phi, &sinphi) != 0) return 74;
    *lat = phi;
    *lon = AdjustLongitude(SafeAsin(cl * x / r->a) / sinphi + r->lon0);
    return 0;
}

int LccInit(double a, double b, double* p, void** rec) {
    const double lat1 = p[4], lat2 = p[5];
    // Parallels mirrored about the equator, such as 30 and -30, have equal radii, so n would be
    // zero and f a division by zero. Checking before the allocation means there is no record to
    // release.
    if (std::fabs(lat1 + lat2) < kEpsilon) return 41;
    auto* r = allocRecord<LccRecord>();
    if (!r) return 1;
    r->a = a;
    r->b = b;
    r->es = eccSquared(a, b);
    r->e = std::sqrt(r->es);
    r->lon0 = p[0];
    r->lat0 = p[1];
    r->fe = p[2];
    r->fn = p[3];
    r->lat1 = lat1;
    r->lat2 = lat2;
    double s, c;
    SinCos(lat1, &s, &c);
    // Kept aside because s and c are reused for the second parallel, while n may still need this
    // sine.
    const double sin1 = s;
    const double ms1 = ConeRadiusFactor(r->e, s, c);
    const double ts1 = ConformalTangent(r->e, s, c);
    SinCos(lat2, &s, &c);
    const double ms2 = ConeRadiusFactor(r->e, s, c);
    const double ts2 = ConformalTangent(r->e, s, c);
    const double ts0 = ConformalTangentOf(r->e, r->lat0);
    // For coinciding parallels both logarithms are zero and the quotient is undefined; its limit
    // is the sine of the shared latitude.
    if (std::fabs(lat1 - lat2) > kEpsilon)
        r->n = std::log(ms1 / ms2) / std::log(ts1 / ts2);
    else
        r->n = sin1;
    r->f = ms1 / (r->n * std::pow(ts1, r->n));
    r->rho0 = a * r->f * std::pow(ts0, r->n);
    *rec = r;
    return 0;
}

int LccForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec) {
    const auto* r = static_cast<const LccRecord*>(rec);
    const int rc = lambertForward(lon, lat, r->lon0, r->e, r->n, r->a * r->f, r->rho0, r->fe, r->fn, x, y);
    // The extras are computed only for a point that projected, so after a failure conv and scale
    // are left alone.
    if (rc == 0) lambertOutputs(lon, lat, r->lon0, r->e, r->es, r->n, r->a * r->f, r->a, conv, scale);
    return rc;
}

int LccInverse(double x, double y, double* lon, double* lat, const void* rec) {
    const auto* r = static_cast<const LccRecord*>(rec);
    return lambertInverse(x, y, r->lon0, r->e, r->n, r->a * r->f, r->rho0, r->fe, r->fn, lon, lat);
}

int Lcc1Init(double a, double b, double* p, void** rec) {
    auto* r = allocRecord<Lcc1Record>();
    if (!r) return 1;
    r->a = a;
    r->b = b;
    r->es = eccSquared(a, b);
    r->e = std::sqrt(r->es);
    r->lon0 = p[0];
    r->lat0 = p[1];
    r->fe = p[2];
    r->fn = p[3];
    r->k0 = p[7];
    double s, c;
    SinCos(r->lat0, &s, &c);
    r->n = s;
    const double m0 = ConeRadiusFactor(r->e, s, c);
    const double t0 = ConformalTangent(r->e, s, c);
    r->f = m0 / (std::pow(t0, r->n) * r->n);
    // The powers of t0 cancel, leaving a * k0 * m0 / n. On a sphere with lat0 at 30 degrees that
    // is 0.866 / 0.5, or 1.732 * a * k0.
    r->rho0 = a * r->f * std::pow(t0, r->n) * r->k0;
    *rec = r;
    return 0;
}

int Lcc1Forward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec) {
    const auto* r = static_cast<const Lcc1Record*>(rec);
    // Must be the same product that Lcc1Inverse passes, or the two directions would disagree.
    const double radius = r->a * r->f * r->k0;
    const int rc = lambertForward(lon, lat, r->lon0, r->e, r->n, radius, r->rho0, r->fe, r->fn, x, y);
    if (rc == 0) lambertOutputs(lon, lat, r->lon0, r->e, r->es, r->n, radius, r->a, conv, scale);
    return rc;
}

int Lcc1Inverse(double x, double y, double* lon, double* lat, const void* rec) {
    const auto* r = static_cast<const Lcc1Record*>(rec);
    return lambertInverse(x, y, r->lon0, r->e, r->n, r->a * r->f * r->k0, r->rho0, r->fe, r->fn, lon, lat);
}

int EquidcInit(double a, double b, double* p, void** rec, int mode) {
    (void)mode;  // only the one-parallel form is ever selected
    auto* r = allocRecord<EquidcRecord>();
    if (!r) return 1;
    r->a = a;
    r->b = b;
    r->lon0 = p[0];
    r->lat0 = p[1];
    r->fe = p[2];
    r->fn = p[3];
    r->es = eccSquared(a, b);
    r->e = std::sqrt(r->es);
    MeridianSeriesCoefficients(r->es, &r->e0, &r->e1, &r->e2, &r->e3);
    double s, c;
    SinCos(p[4], &s, &c);
    const double ms1 = ConeRadiusFactor(r->e, s, c);
    const double ml1 = MeridianArc(r->e0, r->e1, r->e2, r->e3, p[4]);
    r->n = s;
    // Chosen so that the parallel at p[4] gets the radius a * ms1 / n. For 30 degrees on a sphere
    // g = 0.5236 + 1.7321 = 2.2557, and taking off the arc again leaves 1.7321.
    r->g = ml1 + ms1 / r->n;
    r->ml0 = MeridianArc(r->e0, r->e1, r->e2, r->e3, r->lat0);
    r->rho0 = a * (r->g - r->ml0);
    FootpointSeriesCoefficients((a - b) / (a + b), r->footpoint);
    *rec = r;
    return 0;
}

int Equidc1Init(double a, double b, double* p, void** rec) { return EquidcInit(a, b, p, rec, 0); }

int EquidcForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec) {
    const auto* r = static_cast<const EquidcRecord*>(rec);
    const double ml = MeridianArc(r->e0, r->e1, r->e2, r->e3, lat);
    // The radius falls linearly with the meridian arc, which keeps distances along meridians true.
    const double rho = r->a * (r->g - ml);
    const double theta = r->n * AdjustLongitude(lon - r->lon0);
    *x = r->fe + rho * std::sin(theta);
    *y = r->fn + r->rho0 - rho * std::cos(theta);
    setNeutralOutputs(conv, scale);
    return 0;
}

int EquidcInverse(double x, double y, double* lon, double* lat, const void* rec) {
    const auto* r = static_cast<const EquidcRecord*>(rec);
    x -= r->fe;
    y = r->rho0 - y + r->fn;
    double rho, s;
    // rho takes the sign of n, as in the Lambert inverse, since g and the forward radius at the
    // standard parallel are negative for a southern cone.
    if (r->n >= 0) {
        rho = std::sqrt(x * x + y * y);
        s = 1.0;
    } else {
        rho = -std::sqrt(x * x + y * y);
        s = -1.0;
    }
    double theta = 0.0;
    // At the centre of the arcs there is no direction to measure; theta stays zero and the
    // longitude becomes lon0.
    if (rho != 0.0) theta = std::atan2(s * x, s * y);
    // The forward radius formula solved for the arc. The latitude then comes from an iteration
    // that starts from the stored series.
    const double ml = r->g - rho / r->a;
    int flag = 0;
    const double phi = LatitudeFromRectifyingValue(ml, r->e0, r->e1, r->e2, r->e3, &flag, r->footpoint);
    if (flag != 0) return flag;
    // The meridian arc runs on past a pole; a point that far has no latitude.
    if (std::fabs(phi) > kHalfPi + kEpsilon) return 3;
    *lat = phi;
    *lon = AdjustLongitude(r->lon0 + theta / r->n);
    return 0;
}
