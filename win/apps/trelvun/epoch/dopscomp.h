#pragma once
// Dilution of precision from the line-of-sight vectors of the counted
// satellites: normal matrix, Cholesky inversion, rotation into north, east, up.

#include <array>

#include "win/apps/trelvun/epoch/epoch.h"

using VMatrix4 = double[4][4];

// Lower-triangular Cholesky factor in place; false at a pivot that is not positive.
bool vCholesky(VMatrix4& m);
// Inverse of a symmetric positive-definite matrix, in its lower triangle.
bool vInvertNormalMatrix(VMatrix4& m);
// Turns the 3x3 position block of the inverse into the local frame.
void vRotateToLocal(double latitude, double longitude, double height, VMatrix4& q);

// DOP of `count` satellites (ECEF metres) seen from `site`. With three or
// fewer satellites, or when the normal matrix cannot be inverted, `out` gets
// `unavailable`: the geometry gives no solution, which is never shown as 0.
void vComputeDOP(const std::array<double, 3>* positions, const double site[3], int count, const VDOPValues& unavailable,
                 VDOPValues& out);

// The value shown for "no solution": one above the DOP plot's axis top.
VDOPValues vUnavailableDOP(int dopAxis);
