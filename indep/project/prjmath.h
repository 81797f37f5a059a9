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
inline void SinCos(double x, double* s, double* c) {
    *s = std::sin(x);
    *c = std::cos(x);
}
inline double ConeRadiusFactor(double e, double sinphi, double cosphi) {
    const double con = e * sinphi;
    return cosphi / std::sqrt(1.0 - con * con);
}
double ConformalTangent(double e, double phi, double sinphi);
double LatitudeFromConformalTangent(double e, double t, int* flag);
double LatitudeFromRectifyingValue(double ml, double e0, double e1, double e2, double e3, int* flag);
int PolyconicLatitude(double es, double e0, double e1, double e2, double e3, double a, double b, double* c,
                      double* phi);
void MeridianSeriesCoefficients(double es, double* e0, double* e1, double* e2, double* e3);
double MeridianArc(double e0, double e1, double e2, double e3, double phi);
// The same from the sine and cosine of phi the caller already has.
double MeridianArc(double e0, double e1, double e2, double e3, double phi, double sinphi, double cosphi);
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
