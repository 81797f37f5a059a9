#include "indep/project/prjmath.h"

#include <algorithm>
#include <cmath>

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

double ConformalTangent(double e, double phi, double sinphi) {
    const double con = e * sinphi;
    const double com = std::pow((1.0 - con) / (1.0 + con), 0.5 * e);
    return std::tan(0.5 * (kHalfPi - phi)) / com;
}

// Newton's method on tan(phi) for the latitude whose conformal tangent is t
// (the tangent of half the colatitude on the conformal sphere): converges in
// two or three steps where the classic fixed-point form needs five or six,
// each with a power and an arc tangent.
namespace {
// sinh(e atanh(e x)) for |x| <= 1: the difference between the tangents of the
// geodetic and the conformal latitude. For the eccentricities of the earth
// both functions run on tiny arguments, where short series are exact to the
// last bit and far cheaper than the library's general functions.
double conformalSigma(double e, double x) {
    const double ex = e * x;
    if (e > 0.1) return std::sinh(e * std::atanh(ex));
    // atanh(u) = u (1 + u²/3 + u⁴/5 + ...), |u| <= 0.1: u^18 < 1e-18.
    const double u2 = ex * ex;
    const double series =
        1.0 / 3 +
        u2 * (1.0 / 5 +
              u2 * (1.0 / 7 +
                    u2 * (1.0 / 9 +
                          u2 * (1.0 / 11 + u2 * (1.0 / 13 + u2 * (1.0 / 15 + u2 * (1.0 / 17 + u2 / 19)))))));
    const double y = e * ex * (1.0 + u2 * series);
    // sinh(y), |y| <= 0.011: y^9/9! < 1e-23.
    const double y2 = y * y;
    return y * (1.0 + y2 / 6.0 * (1.0 + y2 / 20.0 * (1.0 + y2 / 42.0)));
}
}  // namespace

double LatitudeFromConformalTangent(double e, double t, int* flag) {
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

namespace {
// sin and cos of 2x, 4x and 6x from those of x.
struct MultipleAngles {
    double s2, c2, s4, c4, s6, c6;
    MultipleAngles(double s, double c) {
        s2 = 2.0 * s * c;
        c2 = (c - s) * (c + s);
        s4 = 2.0 * s2 * c2;
        c4 = (c2 - s2) * (c2 + s2);
        s6 = s4 * c2 + c4 * s2;
        c6 = c4 * c2 - s4 * s2;
    }
};
}  // namespace

// Newton's method on the meridian arc from the rectifying value: each step
// takes one sine and cosine.
double LatitudeFromRectifyingValue(double ml, double e0, double e1, double e2, double e3, int* flag) {
    double phi = ml / e0;
    for (int i = 0; i < 15; ++i) {
        double s, c;
        SinCos(phi, &s, &c);
        const MultipleAngles m(s, c);
        const double f = e0 * phi - e1 * m.s2 + e2 * m.s4 - e3 * m.s6 - ml;
        const double fp = e0 - 2.0 * e1 * m.c2 + 4.0 * e2 * m.c4 - 6.0 * e3 * m.c6;
        const double dphi = -f / fp;
        phi += dphi;
        if (std::fabs(dphi) <= 1.0e-10) {
            *flag = 0;
            return phi;
        }
    }
    *flag = 3;
    return 3.0;
}

int PolyconicLatitude(double es, double e0, double e1, double e2, double e3, double a, double b, double* c,
                      double* phi) {
    *phi = a;
    for (int i = 1; i <= 15; ++i) {
        double sinphi, cosphi;
        SinCos(*phi, &sinphi, &cosphi);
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
        if (std::fabs(dphi) <= 1.0e-10) return 0;
    }
    return 4;
}

void MeridianSeriesCoefficients(double es, double* e0, double* e1, double* e2, double* e3) {
    *e0 = 1.0 - 0.25 * es * (1.0 + es / 16.0 * (3.0 + 1.25 * es));
    *e1 = 0.375 * es * (1.0 + 0.25 * es * (1.0 + 0.46875 * es));
    *e2 = 0.05859375 * es * es * (1.0 + 0.75 * es);
    *e3 = es * es * es * (35.0 / 3072.0);
}

double MeridianArc(double e0, double e1, double e2, double e3, double phi) {
    double s, c;
    SinCos(phi, &s, &c);
    return MeridianArc(e0, e1, e2, e3, phi, s, c);
}

double MeridianArc(double e0, double e1, double e2, double e3, double phi, double sinphi, double cosphi) {
    const MultipleAngles m(sinphi, cosphi);
    return e0 * phi - e1 * m.s2 + e2 * m.s4 - e3 * m.s6;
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
