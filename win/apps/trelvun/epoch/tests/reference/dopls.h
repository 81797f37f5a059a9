/*
 * Sums the 4x4 normal matrix satellite by satellite, reduces it beside an identity block until the
 * right half holds the inverse, and takes square roots of the rotated variances. A nearly singular
 * geometry yields no value instead of huge numbers.
 */
#pragma once
// DOP by a direct least-squares computation for the tests: the covariance
// (HᵀH)⁻¹ of the unit line-of-sight design matrix, inverted by Gauss-Jordan
// elimination with pivoting and turned into north/east/up by the site's
// geodetic latitude and longitude.

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace reference {

struct Dops { double north, east, vertical, time; };

// Satellites and site share one length unit and one earth-fixed frame; lat and lon are in radians.
inline std::optional<Dops> leastSquaresDop(const std::vector<std::array<double, 3>>& sats,
                                           const std::array<double, 3>& site, double lat, double lon) {
    double N[4][8] = {};
    for (const auto& s : sats) {
        const double dx = s[0] - site[0], dy = s[1] - site[1], dz = s[2] - site[2];
        const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Reversing the sign of the three direction terms would leave the results unchanged,
        // because only variances are read out.
        const double row[4] = {dx / r, dy / r, dz / r, 1.0};
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) N[j][k] += row[j] * row[k];
    }
    for (int j = 0; j < 4; ++j) N[j][4 + j] = 1.0;
    for (int c = 0; c < 4; ++c) {
        int p = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(N[r][c]) > std::fabs(N[p][c])) p = r;
        // Even the largest remaining pivot is negligible, so no inverse exists; an empty satellite
        // list ends here at once.
        if (std::fabs(N[p][c]) < 1e-12) return std::nullopt;
        for (int k = 0; k < 8; ++k) std::swap(N[c][k], N[p][k]);
        const double d = N[c][c];
        for (int k = 0; k < 8; ++k) N[c][k] /= d;
        // Clears the column above the pivot as well as below, so no back substitution is needed.
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            const double f = N[r][c];
            for (int k = 0; k < 8; ++k) N[r][k] -= f * N[c][k];
        }
    }
    const double R[3][3] = {
        {-std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon), std::cos(lat)},
        {-std::sin(lon), std::cos(lon), 0},
        {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)}};
    double diag[3];
    for (int a = 0; a < 3; ++a) {
        double v = 0;
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) v += R[a][j] * N[j][4 + k] * R[a][k];
        diag[a] = v;
    }
    // The clock variance is read directly, since the rotation touches only the three position
    // axes.
    return Dops{std::sqrt(diag[0]), std::sqrt(diag[1]), std::sqrt(diag[2]), std::sqrt(N[3][7])};
}

}  // namespace reference
