/*
 * Keeps a position and its standard deviations in the kind they were set in and converts on every
 * read, so repeated reads add no rounding to the stored values. Positions pass between degrees and
 * cartesian metres through the WGS84 ellipsoid routines. Deviations are rotated with axes taken at
 * the stored position, so the position must be set before converted deviations are read.
 */
#include "classlib/log/posstat/nloccoord.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "indep/math/geostruc.h"

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

bool validGeographic(const nLocCoordinate::Triple& g)
{
    // Longitude up to 360 either way admits both the ±180 and the 0 to 360 convention. A NaN angle
    // fails too, because its comparisons are false.
    return std::fabs(g[0]) <= 90.0 && std::fabs(g[1]) <= 360.0 && std::isfinite(g[2]);
}

nLocCoordinate::Triple toCartesian(const nLocCoordinate::Triple& g)
{
    if (!validGeographic(g)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan, nan};
    }
    XYZPOINT x;
    vPLHToXYZ(PLHPOINT{g[0] * kDeg, g[1] * kDeg, g[2]}, &x, kWGS84A, kWGS84B);
    return {x.x, x.y, x.z};
}

nLocCoordinate::Triple toGeographic(const nLocCoordinate::Triple& c)
{
    if (!std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2])) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan, nan};
    }
    PLHPOINT g;
    vXYZToPLH(XYZPOINT{c[0], c[1], c[2]}, &g, kWGS84A, kWGS84B);
    return {g.latitude / kDeg, g.longitude / kDeg, g.height};
}

// Rows: north, east, up unit vectors in earth-centred axes at lat, lon.
std::array<nLocCoordinate::Triple, 3> neuAxes(double lat, double lon)
{
    const double sp = std::sin(lat * kDeg), cp = std::cos(lat * kDeg);
    const double sl = std::sin(lon * kDeg), cl = std::cos(lon * kDeg);
    return {{{-sp * cl, -sp * sl, cp}, {-sl, cl, 0.0}, {cp * cl, cp * sl, sp}}};
}

}  // namespace

void nLocCoordinate::SetPosition(double a, double b, double c, int kind)
{
    position_ = {a, b, c};
    positionKind_ = IsGeographic(kind) ? kGeogD : kind;
}

void nLocCoordinate::SetStdDev(double sa, double sb, double sc, int kind)
{
    stdDev_ = {std::fabs(sa), std::fabs(sb), std::fabs(sc)};
    stdDevKind_ = IsGeographic(kind) ? kGeogD : kind;
}

nLocCoordinate::Triple nLocCoordinate::GetPosition(int kind) const
{
    const int want = IsGeographic(kind) ? kGeogD : kind;
    if (want == positionKind_ || positionKind_ == kUndefined)
        return position_;
    if (want == kCart && positionKind_ == kGeogD)
        return toCartesian(position_);
    if (want == kGeogD && positionKind_ == kCart)
        return toGeographic(position_);
    // Kinds without a conversion, such as grid, come back as stored, so a caller that needs the
    // kind has to check PositionKind().
    return position_;
}

nLocCoordinate::Triple nLocCoordinate::GetStdDev(int kind) const
{
    const int want = IsGeographic(kind) ? kGeogD : kind;
    if (want == stdDevKind_ || stdDevKind_ == kUndefined ||
        !((want == kCart && stdDevKind_ == kGeogD) || (want == kGeogD && stdDevKind_ == kCart)))
        return stdDev_;
    const Triple g = GetPosition(kGeogD);
    const auto axes = neuAxes(g[0], g[1]);
    // A diagonal covariance rotated: each output variance sums the input
    // variances weighted by the squared direction cosines.
    Triple out{};
    for (int i = 0; i < 3; ++i) {
        double v = 0.0;
        for (int k = 0; k < 3; ++k) {
            // Rows of axes lead to north, east, up and columns lead back. At latitude 0, longitude
            // 0, cartesian deviations (3, 4, 5) become north 5, east 4, up 3.
            const double cosine = want == kGeogD ? axes[i][k] : axes[k][i];
            v += cosine * cosine * stdDev_[k] * stdDev_[k];
        }
        out[i] = std::sqrt(v);
    }
    return out;
}
