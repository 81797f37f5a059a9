/*
 * Computes DOP by summing the outer products of the satellites' direction rows into a 4x4 normal
 * matrix, inverting it, turning its position block to north, east and up, and taking roots of the
 * diagonal. One array is reworked in place through all these steps. After the inversion only its
 * lower triangle holds the result, and the rotation reads it that way.
 */
#include "win/apps/trelvun/epoch/dopscomp.h"

#include <algorithm>
#include <cmath>

#include "indep/except/vxbase.h"
#include "win/apps/trelvun/epoch/geometry.h"

bool vCholesky(VMatrix4& m) {
    for (int j = 0; j < 4; ++j) {
        for (int i = j; i < 4; ++i) {
            double s = m[i][j];
            for (int k = 0; k < j; ++k) s -= m[i][k] * m[j][k];
            if (i == j) {
                // A pivot of zero or less means the directions do not fix all four unknowns.
                // Leaving here keeps the root and the divisions below defined, but the matrix is
                // already partly overwritten.
                if (s <= 0.0) return false;
                m[j][j] = std::sqrt(s);
            } else {
                m[i][j] = s / m[j][j];
            }
        }
    }
    return true;
}

bool vInvertNormalMatrix(VMatrix4& m) {
    if (!vCholesky(m)) return false;
    // Invert L column by column; L[j][j] below is still the factor's own diagonal.
    for (int i = 0; i < 4; ++i) {
        m[i][i] = 1.0 / m[i][i];
        for (int j = i + 1; j < 4; ++j) {
            double s = 0.0;
            // Columns right of i still hold the factor, while column i above row j already holds
            // the inverse, so this order needs no second matrix.
            for (int k = i; k < j; ++k) s += m[j][k] * m[k][i];
            m[j][i] = -s / m[j][j];
        }
    }
    // (L⁻¹)ᵀ L⁻¹ into the lower triangle, row by row from the top so that
    // every L⁻¹ element is read before it is overwritten.
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i <= j; ++i) {
            double s = 0.0;
            for (int k = j; k < 4; ++k) s += m[k][j] * m[k][i];
            m[j][i] = s;
        }
    }
    return true;
}

void vRotateToLocal(double latitude, double longitude, double /*height*/, VMatrix4& q) {
    const double sp = std::sin(latitude), cp = std::cos(latitude);
    const double sl = std::sin(longitude), cl = std::cos(longitude);
    const double R[3][3] = {{-sp * cl, -sp * sl, cp}, {-sl, cl, 0.0}, {cp * cl, cp * sl, sp}};
    double T[3][3];
    for (int a = 0; a < 3; ++a)
        for (int k = 0; k < 3; ++k) {
            double s = 0.0;
            // The upper triangle still holds sums of the normal matrix, so each index pair is
            // swapped into the lower one.
            for (int j = 0; j < 3; ++j) s += R[a][j] * q[std::max(j, k)][std::min(j, k)];
            T[a][k] = s;
        }
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            double s = 0.0;
            for (int k = 0; k < 3; ++k) s += T[a][k] * R[b][k];
            q[a][b] = s;
        }
}

VDOPValues vUnavailableDOP(int dopAxis) {
    // An axis of 20 gives 21; 100 gives 101, which VDOPValues stores as 65535 because it exceeds
    // 65.
    const float v = static_cast<float>(std::max(dopAxis, 1) + 1);
    return VDOPValues::NoSolution(v);
}

void vComputeDOP(const std::array<double, 3>* positions, const double site[3], int count, const VDOPValues& unavailable,
                 VDOPValues& out) {
    if (positions == nullptr) vThrowAssert(__FILE__, __LINE__);
    // Three position unknowns and one for time need at least four rows; fewer always make the
    // matrix singular.
    if (count <= 3) {
        out = unavailable;
        return;
    }
    VMatrix4 m = {};
    for (int s = 0; s < count; ++s) {
        double d[3];
        const double rho = dGeometricRange(positions[s].data(), site, d);
        if (std::fabs(rho) < 1e-7) vThrowAssert(__FILE__, __LINE__);
        const double row[4] = {-d[0] / rho, -d[1] / rho, -d[2] / rho, -1.0};
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) m[j][k] += row[j] * row[k];
    }
    if (!vInvertNormalMatrix(m)) {
        out = unavailable;
        return;
    }
    double latitude = 0, longitude = 0;
    vSiteLatitudeLongitude(site, latitude, longitude);
    vRotateToLocal(latitude, longitude, 0.0, m);
    // The rotation leaves the time term m[3][3] untouched.
    out = VDOPValues(static_cast<float>(std::sqrt(m[0][0])), static_cast<float>(std::sqrt(m[1][1])),
                     static_cast<float>(std::sqrt(m[2][2])), static_cast<float>(std::sqrt(m[3][3])));
}
