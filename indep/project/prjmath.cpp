#include "indep/project/prjmath.h"

#include <cmath>

namespace prjmath {

namespace {
constexpr double kMaxLong = 2147483647.0;
constexpr double kDblLong = 4.61168601e18;
double sign(double x) { return x < 0.0 ? -1.0 : 1.0; }
}  // namespace

double AdjustLongitude(double x) {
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

void SinCos(double x, double* s, double* c) {
    *s = std::sin(x);
    *c = std::cos(x);
}

double ConeRadiusFactor(double e, double sinphi, double cosphi) {
    const double con = e * sinphi;
    return cosphi / std::sqrt(1.0 - con * con);
}

double ConformalTangent(double e, double phi, double sinphi) {
    const double con = e * sinphi;
    const double com = std::pow((1.0 - con) / (1.0 + con), 0.5 * e);
    return std::tan(0.5 * (kHalfPi - phi)) / com;
}

double LatitudeFromConformalTangent(double e, double t, int* flag) {
    const double eccnth = 0.5 * e;
    double phi = kHalfPi - 2.0 * std::atan(t);
    for (int i = 0; i <= 15; ++i) {
        const double con = e * std::sin(phi);
        const double dphi = kHalfPi - 2.0 * std::atan(t * std::pow((1.0 - con) / (1.0 + con), eccnth)) - phi;
        phi += dphi;
        if (std::fabs(dphi) <= 1.0e-10) return phi;
    }
    *flag = 2;
    return 2.0;
}

double LatitudeFromRectifyingValue(double ml, double e0, double e1, double e2, double e3, int* flag) {
    double phi = ml;
    for (int i = 0; i < 15; ++i) {
        const double dphi =
            (ml + e1 * std::sin(2.0 * phi) - e2 * std::sin(4.0 * phi) + e3 * std::sin(6.0 * phi)) / e0 - phi;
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
        const double sinphi = std::sin(*phi);
        const double tanphi = std::tan(*phi);
        *c = tanphi * std::sqrt(1.0 - es * sinphi * sinphi);
        const double sin2ph = std::sin(2.0 * *phi);
        const double ml =
            e0 * *phi - e1 * sin2ph + e2 * std::sin(4.0 * *phi) - e3 * std::sin(6.0 * *phi);
        const double mlp = e0 - 2.0 * e1 * std::cos(2.0 * *phi) + 4.0 * e2 * std::cos(4.0 * *phi) -
                           6.0 * e3 * std::cos(6.0 * *phi);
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
    return e0 * phi - e1 * std::sin(2.0 * phi) + e2 * std::sin(4.0 * phi) - e3 * std::sin(6.0 * phi);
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
