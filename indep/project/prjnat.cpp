// National grids: double stereographic, New Zealand map grid, Swiss oblique
// cylindrical, Krovak and the Hungarian EOV. Their latitude iterations are
// capped; a point where one does not settle is refused.

#include <algorithm>
#include <cmath>

#include "indep/project/prjgctp.h"
#include "indep/project/prjmath.h"

using namespace prjmath;

namespace {

// Bounds the Newton loop of DoubleInverse only; the Swiss and Krovak inverses rely on the limit
// inside LatitudeFromConformalTangent.
constexpr int kMaxLatitudeSteps = 50;
constexpr double kQuarterPi = kPi / 4.0;

// The exponent c and factor k carry the ellipsoid conformally onto a sphere of radius r. There the
// origin has latitude chi0 and longitude cLon0, which is lon0 already multiplied by c.
struct DoubleRecord {
    double a, b, k0, lon0, lat0, fn, fe, chi0, cLon0, sinchi0, coschi0, c, k, r, e;
};

// The grid's series work on dimensionless values; a turns them into lengths.
struct NzRecord {
    double a, b, lon0, lat0, fn, fe;
};

// Here k is the logarithm of the sphere's constant, to be added to a logarithm, whereas
// DoubleRecord and KrovakConstants keep the factor itself.
struct SwissRecord {
    double a, b, k0, lat0, lon0, fn, fe, e, alpha, b0, r, k;
    double sinb0, cosb0;  // of b0, kept for every point
};

// Constants of the Krovak formulas that depend only on the parameters.
struct KrovakConstants {
    double alpha, u0, k, n, rho0;
    double sinAlphac, cosAlphac, tanHalfS0;
};

// The member c is computed from the other fields, so it must be filled after them.
struct KrovakRecord {
    double a, b, k0, alphac, s0, lat0, lon0, p2, p3, es, e, r;
    KrovakConstants c;
};

// The grid's sphere and origin latitude are fixed numbers set in HeovInit; c2, c3 and v0 are the
// coefficients of the cubic by which HeovInverse gets the latitude.
struct EovRecord {
    double lon0, fn, fe, e, invK, n, latSphereOrigin, sin471, cos471, r, v0, c2, c3, lat0;
};

// Eccentricity from the flattening, as the Swiss, Krovak and EOV grids take it.
double eccSquaredFromFlattening(double a, double b) {
    // Equals 1 - (b/a)²: for b/a = 0.9, f is 0.1 and the result 0.2 - 0.01 = 0.19.
    const double f = 1.0 - b / a;
    return 2.0 * f - f * f;
}

// A complex number. In the New Zealand formulas the real part runs north and the imaginary part
// east.
struct Cx {
    double re, im;
};

Cx cxAdd(Cx p, Cx q) { return {p.re + q.re, p.im + q.im}; }
Cx cxMul(Cx p, Cx q) { return {p.re * q.re - p.im * q.im, p.re * q.im + p.im * q.re}; }
Cx cxScale(Cx p, double s) { return {p.re * s, p.im * s}; }
Cx cxDiv(Cx p, Cx q) {
    // Dividing by the larger component first keeps |r| <= 1 and avoids squares that could
    // overflow. For (1 + 2i)/(3 + 4i) the second branch runs: r = 0.75, d = 6.25, result 0.44 +
    // 0.08i.
    if (std::fabs(q.re) >= std::fabs(q.im)) {
        const double r = q.im / q.re;
        const double d = q.re + r * q.im;
        return {(p.re + r * p.im) / d, (p.im - r * p.re) / d};
    }
    const double r = q.re / q.im;
    const double d = q.im + r * q.re;
    return {(p.re * r + p.im) / d, (p.im * r - p.re) / d};
}

// Σ coef[k] z^(k+1), k = 0..count-1, by Horner from the highest term.
Cx cxSeries(const Cx* coef, int count, Cx z) {
    // Needs count >= 1. The series has no constant term, so z = 0 gives 0 and the grid's origin
    // lands exactly on the false origin.
    Cx acc = coef[count - 1];
    for (int k = count - 2; k >= 0; --k) acc = cxAdd(coef[k], cxMul(z, acc));
    return cxMul(z, acc);
}

// Coefficients of powers 1 to 10 of the scaled latitude difference, giving the isometric latitude
// difference. kNzD is the approximate reverse series, so the leading terms are reciprocal:
// 0.6399175073 * 1.5627014243 is about 1.
const double kNzA[10] = {0.6399175073, -0.1358797613, 0.063294409, -0.02526853, 0.0117879,
                         -0.0055161,   0.0026906,     -0.001333,   0.00067,     -0.00034};
const Cx kNzB[6] = {{0.7557853228, 0.0},        {0.249204646, 0.003371507},   {-0.001541739, 0.04105856},
                    {-0.10162907, 0.01727609},  {-0.26623489, -0.36249218},  {-0.6870983, -1.1651967}};
// Approximate inverse of the kNzB series, good enough as a starting value that NzInverse then
// refines against kNzB. The two tables belong together: changing one alone breaks the round trip.
const Cx kNzC[6] = {{1.3231270439, 0.0},       {-0.577245789, -0.007809598}, {0.508307513, -0.112208952},
                    {-0.15094762, 0.18200602}, {1.01418179, 1.64497696},     {1.9660549, 2.5127645}};
const double kNzD[9] = {1.5627014243, 0.5185406398, -0.03333098, -0.1052906, -0.0368594,
                        0.007317,     0.0122,       0.00394,     -0.0013};

double esinRatio(double e, double phi) {  // (1 - e sinφ)/(1 + e sinφ)
    const double es = e * std::sin(phi);
    return (1.0 - es) / (1.0 + es);
}

}  // namespace

// Derives the conformal sphere that touches the ellipsoid's curvature at the origin. A failed
// allocation returns 1 and leaves *rec untouched, as in the other initialisers here.
int DoubleInit(double a, double b, double* p, void** rec) {
    auto* r = allocRecord<DoubleRecord>();
    if (!r) return 1;
    const double es = 1.0 - (b / a) * (b / a);
    r->a = a;
    r->b = b;
    r->e = std::sqrt(es);
    r->k0 = p[7];
    r->lon0 = p[0];
    r->lat0 = p[1];
    r->fn = p[3];
    r->fe = p[2];
    const double sin0 = std::sin(r->lat0), cos0 = std::cos(r->lat0);
    // For 0 <= es < 1 this is at least 1, so sin0 / c below stays within the range of asin. It is
    // 1 at a pole and largest at the equator.
    r->c = std::sqrt(1.0 + es * std::pow(cos0, 4.0) / (1.0 - es));
    r->chi0 = std::asin(sin0 / r->c);
    const double n0 = a / std::sqrt(1.0 - es * sin0 * sin0);
    const double m0 = n0 * (1.0 - es) / (1.0 - es * sin0 * sin0);
    // The geometric mean of the two principal radii of curvature at the origin; SwisslvInit
    // computes the same quantity in closed form.
    r->r = std::sqrt(n0 * m0);
    // Solved from the forward formula at the origin, so that lat0 maps to chi0. It depends on c,
    // chi0 and e being set above.
    r->k = std::tan(r->chi0 / 2.0 + kQuarterPi) /
           std::pow(std::tan(r->lat0 / 2.0 + kQuarterPi) * std::pow(esinRatio(r->e, r->lat0), r->e / 2.0), r->c);
    r->cLon0 = r->c * r->lon0;
    r->sinchi0 = std::sin(r->chi0);
    r->coschi0 = std::cos(r->chi0);
    *rec = r;
    return 0;
}

int DoubleForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec) {
    const auto* r = static_cast<const DoubleRecord*>(rec);
    // K (tan(φ/2 + π/4) ratio^(e/2))^c is K t^-c of the conformal tangent t.
    double sinlat, coslat, sinchi, coschi, sinlam, coslam;
    SinCos(lat, &sinlat, &coslat);
    SinCosFromTanQuarterPlusHalf(r->k * std::exp(-r->c * LogConformalTangent(r->e, sinlat, coslat)), &sinchi, &coschi);
    // The difference isn't brought back within ±π. As c is in general not 1, a longitude given a
    // full turn away from lon0 would yield another point.
    SinCos(r->c * lon - r->cLon0, &sinlam, &coslam);
    // One plus the cosine of the angular distance from the origin: 2 at the origin, where the
    // scale becomes k0, falling to 0 at the opposite point.
    const double d = 1.0 + r->sinchi0 * sinchi + r->coschi0 * coschi * coslam;
    *x = r->fe + 2.0 * r->r * r->k0 * coschi * sinlam / d;
    *y = r->fn + 2.0 * r->r * r->k0 * (sinchi * r->coschi0 - coschi * r->sinchi0 * coslam) / d;
    setNeutralOutputs(conv, scale);
    return 0;
}

int DoubleInverse(double x, double y, double* lon, double* lat, const void* rec) {
    const auto* r = static_cast<const DoubleRecord*>(rec);
    const double g = (x - r->fe) / r->k0;
    const double h = (y - r->fn) / r->k0;
    const double rho = std::sqrt(g * g + h * h);
    // The origin has no direction, and g / rho and h / rho below would be 0/0.
    if (rho == 0.0) {
        *lon = r->lon0;
        *lat = r->lat0;
        return 0;
    }
    // Angular distance from the origin, from rho = 2 r tan(z/2): a rho of 2 r gives 2 atan(1), a
    // quarter turn.
    const double z = 2.0 * std::atan(rho / (2.0 * r->r));
    const double chi = SafeAsin(r->sinchi0 * std::cos(z) + r->coschi0 * std::sin(z) * h / rho);
    const double lam = SafeAsin(std::sin(z) * (g / rho) / std::cos(chi));
    *lon = (lam + r->cLon0) / r->c;
    // Newton on the logarithm of K (tan(φ/2 + π/4) ratio^(e/2))^c = tan(χ/2 + π/4).
    const double es = r->e * r->e;
    const double target = std::log(std::tan(chi / 2.0 + kQuarterPi));
    // The conformal latitude differs little from the geodetic one, which makes it a close starting
    // value.
    double phi = chi;
    for (int step = 0;; ++step) {
        // A NaN step never passes the test that ends the loop, so it too finishes here as an
        // error. By then *lon has been written, but *lat has not.
        if (step == kMaxLatitudeSteps) return kPrjErrNoConvergence;
        const double f = std::log(r->k) +
                         r->c * (std::log(std::tan(phi / 2.0 + kQuarterPi)) + r->e / 2.0 * std::log(esinRatio(r->e, phi))) -
                         target;
        const double s = std::sin(phi);
        // The derivative of f: c times that of the isometric latitude, (1 - e²)/(cos φ (1 - e²
        // sin² φ)).
        const double fp = r->c * (1.0 - es) / (std::cos(phi) * (1.0 - es * s * s));
        const double d = f / fp;
        phi -= d;
        // On the earth 1e-10 rad is less than a millimetre on the ground.
        if (std::fabs(d) <= 1.0e-10) break;
    }
    *lat = phi;
    return 0;
}

int NzInit(double a, double b, double* p, void** rec) {
    auto* r = allocRecord<NzRecord>();
    if (!r) return 1;
    r->a = a;
    r->b = b;
    // The origin's latitude comes first here, the reverse of the order in DoubleInit, SwisslvInit
    // and KrovakInit.
    r->lon0 = p[1];
    r->lat0 = p[0];
    r->fn = p[3];
    r->fe = p[2];
    *rec = r;
    return 0;
}

int NzForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec) {
    const auto* r = static_cast<const NzRecord*>(rec);
    // The series takes arc seconds times 1e-5: one degree is 3600 seconds, hence 0.036.
    const double dphi = (lat - r->lat0) * (180.0 / kPi) * 0.036;
    double dpsi = 0.0;
    // Horner's rule with the multiplication last, which leaves no constant term: lat0 itself gives
    // 0.
    for (int n = 10; n >= 1; --n) dpsi = (dpsi + kNzA[n - 1]) * dphi;
    const Cx zeta{dpsi, lon - r->lon0};
    const Cx z = cxSeries(kNzB, 6, zeta);
    *y = r->fn + r->a * z.re;
    *x = r->fe + r->a * z.im;
    setNeutralOutputs(conv, scale);
    return 0;
}

int NzInverse(double x, double y, double* lon, double* lat, const void* rec) {
    const auto* r = static_cast<const NzRecord*>(rec);
    const Cx z{(y - r->fn) / r->a, (x - r->fe) / r->a};
    // First estimate only; the loop below corrects it.
    Cx zeta = cxSeries(kNzC, 6, z);
    Cx numCoef[6], denCoef[6];
    for (int n = 1; n <= 6; ++n) {
        numCoef[n - 1] = cxScale(kNzB[n - 1], n - 1.0);  // (n-1) B_n, applied to ζ^n
        denCoef[n - 1] = cxScale(kNzB[n - 1], n);        // n B_n, applied to ζ^(n-1)
    }
    // Newton's method on z = Σ B_n ζ^n, rearranged so that the new ζ is a single quotient. The
    // number of steps is fixed and there is no convergence test, so this routine doesn't return
    // kPrjErrNoConvergence.
    for (int step = 0; step < 2; ++step) {
        const Cx num = cxAdd(z, cxSeries(numCoef, 6, zeta));
        // Written out because these powers start at ζ^0, while cxSeries would multiply by ζ once
        // more.
        Cx den = denCoef[5];
        for (int k = 4; k >= 0; --k) den = cxAdd(denCoef[k], cxMul(zeta, den));
        zeta = cxDiv(num, den);
    }
    *lon = r->lon0 + zeta.im;
    double poly = 0.0;
    for (int n = 9; n >= 1; --n) poly = kNzD[n - 1] + zeta.re * poly;
    // The factor is 1/0.036, undoing the scaling in NzForward: a value of 0.036 is one degree.
    const double dphiDeg = zeta.re * poly * 27.777777777777779877;
    *lat = (r->lat0 * (180.0 / kPi) + dphiDeg) * 0.017453292519943295;
    return 0;
}

int SwisslvInit(double a, double b, double* p, void** rec) {
    auto* r = allocRecord<SwissRecord>();
    if (!r) return 1;
    const double es = eccSquaredFromFlattening(a, b);
    r->a = a;
    r->b = b;
    r->k0 = p[7];
    r->lat0 = p[1];
    r->lon0 = p[0];
    r->fn = p[3];
    r->fe = p[2];
    r->e = std::sqrt(es);
    const double s0 = std::sin(r->lat0), c0 = std::cos(r->lat0);
    r->alpha = std::sqrt(1.0 + es * std::pow(c0, 4.0) / (1.0 - es));
    r->b0 = std::asin(s0 / r->alpha);
    r->r = a * std::sqrt(1.0 - es) / (1.0 - es * s0 * s0);
    // Chosen so that lat0 maps to b0 on the sphere: at the origin, the alpha terms cancel those of
    // SwisslvForward and leave log tan(π/4 + b0/2).
    r->k = std::log(std::tan(kQuarterPi + r->b0 / 2.0)) - r->alpha * std::log(std::tan(kQuarterPi + r->lat0 / 2.0)) +
           r->alpha * r->e / 2.0 * std::log((1.0 + r->e * s0) / (1.0 - r->e * s0));
    r->sinb0 = std::sin(r->b0);
    r->cosb0 = std::cos(r->b0);
    *rec = r;
    return 0;
}

int SwisslvForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec) {
    const auto* r = static_cast<const SwissRecord*>(rec);
    // The sphere's latitude b has tan(π/4 + b/2) = exp(K) t^-alpha of the
    // conformal tangent t; only the sine of the oblique latitude is needed.
    double sinlat, coslat, sinb, cosb, sinl, cosl;
    SinCos(lat, &sinlat, &coslat);
    const double s = r->k - r->alpha * LogConformalTangent(r->e, sinlat, coslat);
    SinCosFromTanQuarterPlusHalf(std::exp(s), &sinb, &cosb);
    SinCos(r->alpha * (lon - r->lon0), &sinl, &cosl);
    const double sinb0 = r->sinb0, cosb0 = r->cosb0;
    // Turns the sphere so that the origin lies on the oblique equator. There sinb = sinb0 and cosl
    // = 1, so sinbbar and lbar are both 0 and the point falls on fe, fn.
    const double sinbbar = cosb0 * sinb - sinb0 * cosb * cosl;
    const double lbar = std::atan(cosb * sinl / (sinb0 * sinb + cosb0 * cosb * cosl));
    *x = r->fe + r->r * lbar;
    *y = r->fn + r->r / 2.0 * std::log((1.0 + sinbbar) / (1.0 - sinbbar));
    setNeutralOutputs(conv, scale);
    return 0;
}

int SwisslvInverse(double x, double y, double* lon, double* lat, const void* rec) {
    const auto* r = static_cast<const SwissRecord*>(rec);
    // The oblique latitude has tan(π/4 + b̄/2) = exp(ȳ): its sine and cosine
    // without the arc tangent; of the sphere's latitude b only the sine is
    // needed, as log tan(π/4 + b/2) = atanh(sin b).
    const double lbar = (x - r->fe) / r->r;
    double sinbbar, cosbbar, sinlbar, coslbar;
    SinCosFromTanQuarterPlusHalf(std::exp((y - r->fn) / r->r), &sinbbar, &cosbbar);
    SinCos(lbar, &sinlbar, &coslbar);
    const double sinb0 = r->sinb0, cosb0 = r->cosb0;
    // The turn of SwisslvForward undone. Rounding can push the sum just past 1, where the
    // logarithm below would give NaN.
    const double sinb = std::clamp(cosb0 * sinbbar + sinb0 * cosbbar * coslbar, -1.0, 1.0);
    // At the sphere's pole the quotient has no value: take its limit, and
    // the central meridian at the pole itself.
    const double num = sinlbar * cosbbar, den = cosb0 * cosbbar * coslbar - sinb0 * sinbbar;
    double l;
    if (den != 0.0)
        l = std::atan(num / den);
    else
        l = num == 0.0 ? 0.0 : std::copysign(kHalfPi, num);
    *lon = r->lon0 + l / r->alpha;
    // An exact comparison is enough: after the clamp, other finite values leave both 1 + sinb and
    // 1 - sinb positive.
    if (std::fabs(sinb) == 1.0) {  // a pole, where the logarithm has no value
        *lat = std::copysign(kHalfPi, sinb);
        return 0;
    }
    // The isometric latitude of the ellipsoid is base: the conformal tangent
    // is its negative exponential.
    const double base = (0.5 * std::log((1.0 + sinb) / (1.0 - sinb)) - r->k) / r->alpha;
    // Must start at 0, since LatitudeFromConformalTangent writes the flag only when it fails.
    int flag = 0;
    const double phi = LatitudeFromConformalTangent(r->e, std::exp(-base), &flag);
    if (flag != 0) return kPrjErrNoConvergence;
    *lat = phi;
    return 0;
}

namespace {

// Reads lat0, es, e, k0, r, s0 and alphac from the record. The memory comes from malloc
// uninitialised, so KrovakInit calls this only once those are set.
KrovakConstants krovakConstants(const KrovakRecord* r) {
    KrovakConstants c;
    const double s0 = std::sin(r->lat0), c0 = std::cos(r->lat0);
    c.alpha = std::sqrt(1.0 + r->es * std::pow(c0, 4.0) / (1.0 - r->es));
    c.u0 = std::asin(s0 / c.alpha);
    // Makes the origin's latitude lat0 map to u0 on the sphere.
    c.k = std::tan(c.u0 / 2.0 + kQuarterPi) * std::pow((1.0 + r->e * s0) / (1.0 - r->e * s0), c.alpha * r->e / 2.0) /
          std::pow(std::tan(r->lat0 / 2.0 + kQuarterPi), c.alpha);
    // The cone constant: angles about the cone's axis shrink by this factor when it is laid flat.
    // rho0 is the radius at which the parallel s0 is then drawn.
    c.n = std::sin(r->s0);
    c.rho0 = r->k0 * r->r / std::tan(r->s0);
    c.sinAlphac = std::sin(r->alphac);
    c.cosAlphac = std::cos(r->alphac);
    c.tanHalfS0 = std::tan(r->s0 / 2.0 + kQuarterPi);
    return c;
}

}  // namespace

int KrovakInit(double a, double b, double* p, void** rec) {
    auto* r = allocRecord<KrovakRecord>();
    if (!r) return 1;
    r->a = a;
    r->b = b;
    r->k0 = p[7];
    // The angles in p go straight into sine and cosine, so they must be in radians.
    r->alphac = p[12];
    r->s0 = p[4];
    r->lat0 = p[1];
    r->lon0 = p[0];
    r->p2 = p[2];
    r->p3 = p[3];
    r->es = eccSquaredFromFlattening(a, b);
    r->e = std::sqrt(r->es);
    const double s0 = std::sin(r->lat0);
    r->r = a * std::sqrt(1.0 - r->es) / (1.0 - r->es * s0 * s0);
    r->c = krovakConstants(r);
    *rec = r;
    return 0;
}

int KrovakForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec) {
    const auto* r = static_cast<const KrovakRecord*>(rec);
    const KrovakConstants& c = r->c;
    // The sphere's latitude u has tan(π/4 + u/2) = k t^-alpha of the conformal
    // tangent t; the cone's latitude s is needed through its sine and cosine.
    double sinlat, coslat, sinu, cosu, sinv, cosv;
    SinCos(lat, &sinlat, &coslat);
    SinCosFromTanQuarterPlusHalf(c.k * std::exp(-c.alpha * LogConformalTangent(r->e, sinlat, coslat)), &sinu, &cosu);
    // The difference is taken as lon0 - lon, so points west of lon0 get a positive y.
    // KrovakInverse therefore subtracts its angle from lon0.
    SinCos(c.alpha * (r->lon0 - lon), &sinv, &cosv);
    const double sins = c.cosAlphac * sinu + c.sinAlphac * cosu * cosv;
    // The product form keeps its accuracy near sins = ±1, where 1 - sins² would lose digits.
    const double coss = std::sqrt((1.0 - sins) * (1.0 + sins));
    const double d = std::asin(cosu * sinv / coss);
    // tan(s/2 + π/4) = (1 + sin s)/cos s
    const double rho = c.rho0 * std::exp(c.n * std::log(c.tanHalfS0 * coss / (1.0 + sins)));
    double sintheta, costheta;
    // On the parallel s = s0 the tangents in rho cancel and rho equals rho0, so the scale there is
    // set by k0.
    SinCos(c.n * d, &sintheta, &costheta);
    *x = rho * costheta;
    *y = rho * sintheta;
    setNeutralOutputs(conv, scale);
    return 0;
}

int KrovakInverse(double x, double y, double* lon, double* lat, const void* rec) {
    const auto* r = static_cast<const KrovakRecord*>(rec);
    const KrovakConstants& c = r->c;
    // Distance from the cone's apex, from which both coordinates are measured.
    const double rho = std::sqrt(x * x + y * y);
    // At x = 0 the quotient y/x has no value: take its limit, and the central
    // line itself at the apex.
    double theta;
    if (x != 0.0)
        theta = std::atan(y / x);
    else
        theta = y == 0.0 ? 0.0 : std::copysign(kHalfPi, y);
    const double d = theta / c.n;
    // Solves the forward formula of rho for s. At the apex rho is 0, the quotient becomes infinite
    // and the arc tangent π/2, so s comes out as the cone's pole without a case of its own.
    const double s = 2.0 * (std::atan(std::pow(c.rho0 / rho, 1.0 / c.n) * c.tanHalfS0) - kQuarterPi);
    // Turns back from the cone's axis to the sphere's pole. Where d = 0 this reduces to u = s -
    // alphac.
    const double u = SafeAsin(c.cosAlphac * std::sin(s) - c.sinAlphac * std::cos(s) * std::cos(d));
    const double v = SafeAsin(std::cos(s) * std::sin(d) / std::cos(u));
    *lon = r->lon0 - v / c.alpha;
    // tan(φ/2 + π/4) ((1 - e sinφ)/(1 + e sinφ))^(e/2) = base: the latitude
    // whose conformal tangent is 1/base.
    const double base = std::pow(c.k, -1.0 / c.alpha) * std::pow(std::tan(u / 2.0 + kQuarterPi), 1.0 / c.alpha);
    int flag = 0;
    const double phi = LatitudeFromConformalTangent(r->e, 1.0 / base, &flag);
    if (flag != 0) return kPrjErrNoConvergence;
    *lat = phi;
    return 0;
}

// Takes only the central meridian, the false origin and a scale factor from p. The axes serve just
// to find the eccentricity; the sphere's radius is a constant times p[7].
int HeovInit(double a, double b, double* p, void** rec) {
    auto* r = allocRecord<EovRecord>();
    if (!r) return 1;
    const double es = eccSquaredFromFlattening(a, b);
    r->lon0 = p[0];
    r->fn = p[3];
    r->fe = p[2];
    r->e = std::sqrt(es);
    r->invK = 0.9968996338644147;
    r->n = 1.0007197049;
    // The latitude on the sphere that HeovInverse pairs with lat0 on the ellipsoid. The two must
    // stay matched, or the inverse shifts in latitude.
    r->latSphereOrigin = 47.1222382799999977 * 0.017453292519943295;
    r->sin471 = std::sin(47.1 * 0.017453292519943295);
    r->cos471 = std::cos(47.1 * 0.017453292519943295);
    r->r = p[7] * 6379743.001;
    r->lat0 = 47.166666667 * 0.017453292519943295;
    const double t0 = std::tan(r->lat0);
    const double c0 = std::cos(r->lat0);
    const double eta2 = es * c0 * c0 / (1.0 - es);
    r->v0 = std::sqrt(1.0 + eta2);
    r->c2 = 1.5 * eta2 * t0;
    r->c3 = eta2 / (2.0 * r->v0) * (t0 * t0 - 1.0 - eta2 + 5.0 * t0 * t0 * eta2);
    *rec = r;
    return 0;
}

int HeovForward(double lon, double lat, double* x, double* y, double* conv, double* scale, const void* rec) {
    const auto* r = static_cast<const EovRecord*>(rec);
    // The sphere's latitude φ' has tan(π/4 + φ'/2) = k t^-n of the conformal
    // tangent t; the oblique latitude is needed through its sine and cosine.
    const double k = 1.0 / r->invK;
    double sinlat, coslat, sinp, cosp, sinlam, coslam;
    SinCos(lat, &sinlat, &coslat);
    SinCosFromTanQuarterPlusHalf(k * std::exp(-r->n * LogConformalTangent(r->e, sinlat, coslat)), &sinp, &cosp);
    SinCos(r->n * (lon - r->lon0), &sinlam, &coslam);
    // The sine of the latitude after tilting the sphere by 47.1 degrees. On the central meridian
    // it is sin(φ' - 47.1°), so a φ' of 47.1 degrees gives y = fn.
    const double sinbar = sinp * r->cos471 - coslam * r->sin471 * cosp;
    const double lambar = std::asin(cosp * sinlam / std::sqrt((1.0 - sinbar) * (1.0 + sinbar)));
    *x = r->fe + r->r * lambar;
    // log tan(π/4 + φ̄/2) = atanh(sin φ̄)
    *y = r->fn + r->r / 2.0 * std::log((1.0 + sinbar) / (1.0 - sinbar));
    setNeutralOutputs(conv, scale);
    return 0;
}

int HeovInverse(double x, double y, double* lon, double* lat, const void* rec) {
    const auto* r = static_cast<const EovRecord*>(rec);
    // Undoes the Mercator step on the tilted sphere: y = fn gives atan(1) - π/4, that is 0.
    const double phibar = 2.0 * (std::atan(std::exp((y - r->fn) / r->r)) - kQuarterPi);
    const double lambar = (x - r->fe) / r->r;
    const double phip = SafeAsin(std::cos(lambar) * r->sin471 * std::cos(phibar) + std::sin(phibar) * r->cos471);
    const double lam = SafeAsin(std::cos(phibar) * std::sin(lambar) / std::cos(phip));
    // The ellipsoid's latitude follows from a cubic in the distance from the origin latitude, not
    // from an iteration, so there is no convergence error to return. At d = 0 it is exactly lat0,
    // and the terms left out grow with d.
    const double d = phip - r->latSphereOrigin;
    *lat = r->lat0 + r->v0 * d - r->c2 * d * d + r->c3 * d * d * d;
    *lon = r->lon0 + lam / r->n;
    return 0;
}
