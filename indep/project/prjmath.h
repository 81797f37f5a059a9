#pragma once
// Numerical routines shared by the projection formulas (those of the classic
// cartographic package, with its constants and iteration limits).

#include <cstdlib>

namespace prjmath {

constexpr double kPi = 3.141592653589793238;
constexpr double kHalfPi = kPi * 0.5;
constexpr double kTwoPi = kPi * 2.0;
constexpr double kEpsilon = 1.0e-10;

double AdjustLongitude(double x);
double SafeAsin(double x);
void SinCos(double x, double* s, double* c);
double ConeRadiusFactor(double e, double sinphi, double cosphi);
double ConformalTangent(double e, double phi, double sinphi);
double LatitudeFromConformalTangent(double e, double t, int* flag);
double LatitudeFromRectifyingValue(double ml, double e0, double e1, double e2, double e3, int* flag);
int PolyconicLatitude(double es, double e0, double e1, double e2, double e3, double a, double b, double* c,
                      double* phi);
void MeridianSeriesCoefficients(double es, double* e0, double* e1, double* e2, double* e3);
double MeridianArc(double e0, double e1, double e2, double e3, double phi);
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
