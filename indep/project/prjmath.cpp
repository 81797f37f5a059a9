#include "indep/project/prjmath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace prjmath {

namespace {
constexpr double kMaxLong = 2147483647.0;
constexpr double kDblLong = 4.61168601e18;
double sign(double x) { return x < 0.0 ? -1.0 : 1.0; }
}  // namespace

double AdjustLongitudeWide(double x) {
    for (int count = 0; count < 5; ++count) {
        if (std::fabs(x) <= kPi) break;
        if (std::trunc(std::fabs(x / kPi)) < 2.0)
            x -= sign(x) * kTwoPi;
        else if (std::trunc(std::fabs(x / kTwoPi)) < kMaxLong)
            x -= std::trunc(x / kTwoPi) * kTwoPi;
        else if (std::trunc(std::fabs(x / (kMaxLong * kTwoPi))) < kMaxLong)
            x -= std::trunc(x / (kMaxLong * kTwoPi)) * (kTwoPi * kMaxLong);
        else if (std::trunc(std::fabs(x / (kDblLong * kTwoPi))) < kMaxLong)
            x -= std::trunc(x / (kDblLong * kTwoPi)) * (kTwoPi * kDblLong);
        else
            x -= sign(x) * kTwoPi;
    }
    return x;
}

double SafeAsin(double x) {
    if (x > 1.0) x = 1.0;
    if (x < -1.0) x = -1.0;
    return std::asin(x);
}

namespace {
// Below this eccentricity e atanh(e x), |x| <= 1, is small enough for short
// series that are exact to the last bit and far cheaper than the library's
// general functions; above it (no earth ellipsoid) the library is used.
constexpr double kSeriesEccentricity = 0.1;

// e atanh(e x) for e <= kSeriesEccentricity and |x| <= 1: at most 0.011.
// The series here and in conformalFactor are summed in pairs of terms
// (Estrin's scheme) rather than by Horner's rule: they lie on every
// conformal latitude's path, and the shorter chain of dependent operations
// takes about half the time.
double scaledAtanh(double e, double x) {
    // atanh(u) = u (1 + u²/3 + u⁴/5 + ...), |u| <= 0.1: u^20 < 1e-20.
    const double u = e * x, v = u * u, v2 = v * v, v4 = v2 * v2, v8 = v4 * v4;
    const double p01 = 1.0 + v * (1.0 / 3), p23 = 1.0 / 5 + v * (1.0 / 7), p45 = 1.0 / 9 + v * (1.0 / 11),
                 p67 = 1.0 / 13 + v * (1.0 / 15), p89 = 1.0 / 17 + v * (1.0 / 19);
    const double series = (p01 + v2 * p23) + v4 * (p45 + v2 * p67) + v8 * p89;
    return e * u * series;
}

// sinh(e atanh(e x)), |x| <= 1: the difference between the tangents of the
// geodetic and the conformal latitude.
double conformalSigma(double e, double x) {
    if (e > kSeriesEccentricity) return std::sinh(e * std::atanh(e * x));
    // sinh(y), |y| <= 0.011: y^9/9! < 1e-23. Constant quotients are folded
    // into products here and below: a division takes several times as long.
    const double y = scaledAtanh(e, x), y2 = y * y;
    return y * (1.0 + y2 * (1.0 / 6) * (1.0 + y2 * (1.0 / 20) * (1.0 + y2 * (1.0 / 42))));
}

// exp(e atanh(e x)), |x| <= 1.
double conformalFactor(double e, double x) {
    if (e > kSeriesEccentricity) return std::exp(e * std::atanh(e * x));
    // exp(y), |y| <= 0.011: y^8/8! < 1e-20.
    const double y = scaledAtanh(e, x), y2 = y * y, y4 = y2 * y2;
    const double q01 = 1.0 + y, q23 = 0.5 + y * (1.0 / 6), q45 = 1.0 / 24 + y * (1.0 / 120),
                 q67 = 1.0 / 720 + y * (1.0 / 5040);
    return (q01 + y2 * q23) + y4 * (q45 + y2 * q67);
}

// tan((π/2 - φ)/2), from the side of the equator where nothing cancels.
double halfColatitudeTangent(double sinphi, double cosphi) {
    return sinphi >= 0.0 ? cosphi / (1.0 + sinphi) : (1.0 - sinphi) / cosphi;
}
}  // namespace

double ConformalTangent(double e, double sinphi, double cosphi) {
    // tan((π/2 - φ)/2) divided by ((1 - e sinφ)/(1 + e sinφ))^(e/2), which is
    // exp(-e atanh(e sinφ))
    return halfColatitudeTangent(sinphi, cosphi) * conformalFactor(e, sinphi);
}

double LogConformalTangent(double e, double sinphi, double cosphi) {
    const double y = e > kSeriesEccentricity ? e * std::atanh(e * sinphi) : scaledAtanh(e, sinphi);
    return std::log(halfColatitudeTangent(sinphi, cosphi)) + y;
}

// Newton's method on tan(phi) for the latitude whose conformal tangent is t
// (the tangent of half the colatitude on the conformal sphere): converges in
// two or three steps where the classic fixed-point form needs five or six,
// each with a power and an arc tangent.
// The latitude from its conformal tangent by the series in e² of the
// conformal latitude's sines, summed to e⁸: within 2e-12 rad for the earth's
// ellipsoids and 2e-11 rad up to e = 0.1, far inside the 1e-10 tolerance of
// the iteration it stands for, at the price of one arc tangent.
double latitudeBySeries(double e, double t) {
    if (t > 1.0) return -latitudeBySeries(e, 1.0 / t);  // t of -φ is 1/t
    const double e2 = e * e, e4 = e2 * e2, e6 = e4 * e2, e8 = e4 * e4;
    const double k2 = e2 * 0.5 + e4 * (5.0 / 24) + e6 * (1.0 / 12) + e8 * (13.0 / 360);
    const double k4 = e4 * (7.0 / 48) + e6 * (29.0 / 240) + e8 * (811.0 / 11520);
    const double k6 = e6 * (7.0 / 120) + e8 * (81.0 / 1120);
    const double k8 = e8 * (4279.0 / 161280);
    // χ = π/2 - 2u with u = atan t: the sines of 2χ, 4χ ... follow from t.
    const double invD = 1.0 / (1.0 + t * t);
    const double s2u = 2.0 * t * invD, c2u = (1.0 - t) * (1.0 + t) * invD;
    const double s2 = 2.0 * s2u * c2u, c2 = (s2u - c2u) * (s2u + c2u);
    const double s4 = 2.0 * s2 * c2, c4 = (c2 - s2) * (c2 + s2);
    const double s6 = s4 * c2 + c4 * s2;
    const double s8 = 2.0 * s4 * c4;
    const double chi = kHalfPi - 2.0 * std::atan(t);
    return chi + k2 * s2 + k4 * s4 + k6 * s6 + k8 * s8;
}

double LatitudeFromConformalTangent(double e, double t, int* flag) {
    if (e <= kSeriesEccentricity && t >= 0.0 && t <= std::numeric_limits<double>::max()) return latitudeBySeries(e, t);
    // tan of the conformal latitude: sinh of the isometric latitude -ln t.
    const double taup = 0.5 * (1.0 / t - t);
    if (!(std::fabs(taup) < 1.0e100)) {
        if (std::isnan(taup)) {
            *flag = 2;
            return 2.0;
        }
        return taup > 0 ? kHalfPi : -kHalfPi;
    }
    const double es = e * e, e2m = 1.0 - es;
    // Convergence is quadratic: once a step is below this, the next one would
    // be below the rounding of tau.
    const double stop = 1.0e-9 * std::max(1.0, std::fabs(taup));
    double tau = taup / e2m;
    for (int i = 0; i <= 15; ++i) {
        const double tau1 = std::sqrt(1.0 + tau * tau);
        const double sig = conformalSigma(e, tau / tau1);
        const double taupa = tau * std::sqrt(1.0 + sig * sig) - sig * tau1;
        const double dtau =
            (taup - taupa) * (1.0 + e2m * tau * tau) / (e2m * tau1 * std::sqrt(1.0 + taupa * taupa));
        tau += dtau;
        if (std::fabs(dtau) < stop) return std::atan(tau);
        if (std::isnan(dtau)) break;
    }
    *flag = 2;
    return 2.0;
}

// Newton's method on the meridian arc from the rectifying value: a step
// takes one sine and cosine, or none once the steps are short enough to
// turn the last ones through.
double LatitudeFromRectifyingValue(double ml, double e0, double e1, double e2, double e3, int* flag,
                                   const double* footpoint) {
    double phi = ml / e0, s, c;
    SinCos(phi, &s, &c);
    if (footpoint) MoveToFootpointLatitude(footpoint, &phi, &s, &c);
    for (int i = 0; i < 15; ++i) {
        const MultipleAngles m(s, c);
        const double f = e0 * phi - e1 * m.s2 + e2 * m.s4 - e3 * m.s6 - ml;
        const double fp = e0 - 2.0 * e1 * m.c2 + 4.0 * e2 * m.c4 - 6.0 * e3 * m.c6;
        const double dphi = -f / fp;
        phi += dphi;
        if (std::fabs(dphi) <= 1.0e-10) {
            *flag = 0;
            return phi;
        }
        if (std::fabs(dphi) < kShortStep)
            TurnSinCos(dphi, &s, &c);
        else
            SinCos(phi, &s, &c);
    }
    *flag = 3;
    return 3.0;
}

void FootpointSeriesCoefficients(double n, double footpoint[4]) {
    const double n2 = n * n, n3 = n2 * n, n4 = n3 * n;
    footpoint[0] = 1.5 * n - 27.0 / 32.0 * n3;
    footpoint[1] = 21.0 / 16.0 * n2 - 55.0 / 32.0 * n4;
    footpoint[2] = 151.0 / 96.0 * n3;
    footpoint[3] = 1097.0 / 512.0 * n4;
}

int PolyconicLatitude(double es, double e0, double e1, double e2, double e3, double a, double b, double* c,
                      double* phi, double* sinphiOut) {
    *phi = a;
    double sinphi, cosphi;
    SinCos(*phi, &sinphi, &cosphi);
    for (int i = 1; i <= 15; ++i) {
        const double tanphi = sinphi / cosphi;
        *c = tanphi * std::sqrt(1.0 - es * sinphi * sinphi);
        const MultipleAngles m(sinphi, cosphi);
        const double sin2ph = m.s2;
        const double ml = e0 * *phi - e1 * sin2ph + e2 * m.s4 - e3 * m.s6;
        const double mlp = e0 - 2.0 * e1 * m.c2 + 4.0 * e2 * m.c4 - 6.0 * e3 * m.c6;
        const double con1 = 2.0 * ml + *c * (ml * ml + b) - 2.0 * a * (*c * ml + 1.0);
        const double con2 = es * sin2ph * (ml * ml + b - 2.0 * a * ml) / (2.0 * *c);
        const double con3 = 2.0 * (a - ml) * (*c * mlp - 2.0 / sin2ph) - 2.0 * mlp;
        const double dphi = con1 / (con2 + con3);
        *phi += dphi;
        if (std::fabs(dphi) < kShortStep)
            TurnSinCos(dphi, &sinphi, &cosphi);
        else
            SinCos(*phi, &sinphi, &cosphi);
        if (std::fabs(dphi) <= 1.0e-10) {
            *sinphiOut = sinphi;
            return 0;
        }
    }
    return 4;
}

void MeridianSeriesCoefficients(double es, double* e0, double* e1, double* e2, double* e3) {
    *e0 = 1.0 - 0.25 * es * (1.0 + es / 16.0 * (3.0 + 1.25 * es));
    *e1 = 0.375 * es * (1.0 + 0.25 * es * (1.0 + 0.46875 * es));
    *e2 = 0.05859375 * es * es * (1.0 + 0.75 * es);
    *e3 = es * es * es * (35.0 / 3072.0);
}

double PolarScaleFactor(double e) {
    const double con = 1.0 + e;
    const double com = 1.0 - e;
    return std::sqrt(std::pow(con, con) * std::pow(com, com));
}

double HalfLogRatio(double x) { return 0.5 * std::log((1.0 + x) / (1.0 - x)); }

double IsometricLatitude(double phi, double a, double f) {
    (void)a;
    const double es = 1.0 - (1.0 - f) * (1.0 - f);
    const double e = std::sqrt(es);
    const double s = std::sin(phi);
    return HalfLogRatio(s) - e * HalfLogRatio(e * s);
}

}  // namespace prjmath
