#pragma once
// Numerical routines shared by the projection formulas (those of the classic
// cartographic package, with its constants and iteration limits).

#include <cmath>
#include <cstdlib>

namespace prjmath {

constexpr double kPi = 3.141592653589793238;
constexpr double kHalfPi = kPi * 0.5;
constexpr double kTwoPi = kPi * 2.0;
constexpr double kEpsilon = 1.0e-10;

// Called for every point: the common case (already within ±π) inline.
double AdjustLongitudeWide(double x);
inline double AdjustLongitude(double x) { return std::fabs(x) <= kPi ? x : AdjustLongitudeWide(x); }
double SafeAsin(double x);
// One library call for both (the compiler does not always pair them).
inline void SinCos(double x, double* s, double* c) { ::sincos(x, s, c); }
inline double ConeRadiusFactor(double e, double sinphi, double cosphi) {
    const double con = e * sinphi;
    return cosphi / std::sqrt(1.0 - con * con);
}
// tan((π/2 - χ)/2) of the conformal latitude χ of φ, from φ's sine and cosine.
double ConformalTangent(double e, double sinphi, double cosphi);
// Its logarithm, for the powers of it the conic and oblique formulas take:
// exp(n log t) costs less than pow(t, n).
double LogConformalTangent(double e, double sinphi, double cosphi);
inline double ConformalTangentOf(double e, double phi) {
    double s, c;
    SinCos(phi, &s, &c);
    return ConformalTangent(e, s, c);
}
// Sine and cosine of χ = 2 atan(w) - π/2, the angle whose tan(π/4 + χ/2) is
// w, without the arc tangent; w = +inf gives π/2.
inline void SinCosFromTanQuarterPlusHalf(double w, double* s, double* c) {
    const double r = w > 1.0 ? 1.0 / w : w, r2 = r * r, d = 1.0 / (1.0 + r2);
    *s = w > 1.0 ? (1.0 - r2) * d : (r2 - 1.0) * d;
    *c = 2.0 * r * d;
}
double LatitudeFromConformalTangent(double e, double t, int* flag);
// With the footpoint series' coefficients the iteration starts from the
// series and has settled after a step or two.
double LatitudeFromRectifyingValue(double ml, double e0, double e1, double e2, double e3, int* flag,
                                   const double* footpoint = nullptr);
// The footpoint latitude's series in the third flattening n = (a - b)/(a + b).
void FootpointSeriesCoefficients(double n, double footpoint[4]);
// Steps shorter than this turn a sine and cosine exactly (to 1e-20) by the
// Taylor terms of the step's own, saving the library call in iterations.
constexpr double kShortStep = 0.01;
inline void TurnSinCos(double step, double* s, double* c) {
    const double d2 = step * step;
    const double sinStep = step * (1.0 - d2 * (1.0 / 6) * (1.0 - d2 * (1.0 / 20) * (1.0 - d2 * (1.0 / 42))));
    const double cosStep = 1.0 - d2 * 0.5 * (1.0 - d2 * (1.0 / 12) * (1.0 - d2 * (1.0 / 30)));
    const double s0 = *s;
    *s = s0 * cosStep + *c * sinStep;
    *c = *c * cosStep - s0 * sinStep;
}
// Moves the rectifying latitude mu, with its sine and cosine, to the series'
// footpoint latitude; false, and nothing moved, when the series' step is too
// long for the short-angle terms (far beyond the earth's ellipsoids).
inline bool MoveToFootpointLatitude(const double footpoint[4], double* mu, double* sinmu, double* cosmu) {
    // The series' sines from one sine and cosine of mu by the multiple-angle
    // recurrence; phi's from mu's by turning them through the step.
    double step = 0.0;
    {
        const double s2 = 2.0 * *sinmu * *cosmu, twoCos = 2.0 * (1.0 - 2.0 * *sinmu * *sinmu);
        double sk = s2, previous = 0.0;
        for (int k = 0; k < 4; ++k) {
            step += footpoint[k] * sk;
            const double next = twoCos * sk - previous;
            previous = sk;
            sk = next;
        }
    }
    if (!(std::fabs(step) < kShortStep)) return false;
    TurnSinCos(step, sinmu, cosmu);
    *mu += step;
    return true;
}
// Also gives the sine of the latitude found.
int PolyconicLatitude(double es, double e0, double e1, double e2, double e3, double a, double b, double* c,
                      double* phi, double* sinphi);
void MeridianSeriesCoefficients(double es, double* e0, double* e1, double* e2, double* e3);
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
// The meridian arc's series (over a) at phi, from the sine and cosine of phi
// the caller already has, or by itself.
inline double MeridianArc(double e0, double e1, double e2, double e3, double phi, double sinphi, double cosphi) {
    const MultipleAngles m(sinphi, cosphi);
    return e0 * phi - e1 * m.s2 + e2 * m.s4 - e3 * m.s6;
}
inline double MeridianArc(double e0, double e1, double e2, double e3, double phi) {
    double s, c;
    SinCos(phi, &s, &c);
    return MeridianArc(e0, e1, e2, e3, phi, s, c);
}
double PolarScaleFactor(double e);
double HalfLogRatio(double x);
double IsometricLatitude(double phi, double a, double f);

// Stores the neutral optional outputs (no convergence, unit scale) when both
// pointers were given.
inline void setNeutralOutputs(double* convergence, double* scale) {
    if (convergence && scale) {
        *convergence = 0.0;
        *scale = 1.0;
    }
}

// Allocates a parameter record with the C allocator, as the owner frees it.
template <typename T>
T* allocRecord() {
    return static_cast<T*>(std::malloc(sizeof(T)));
}

}  // namespace prjmath
