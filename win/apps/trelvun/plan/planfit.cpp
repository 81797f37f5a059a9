#include "win/apps/trelvun/plan/planfit.h"

#include <algorithm>
#include <cmath>

namespace {
// The constants of the fit as the plan view has always used them.
constexpr double kPi = 3.14159;
constexpr double kTwoPi = 6.28318;
constexpr double kRadius = 6.378137;
constexpr double kMaxZoom = 60000;
}  // namespace

bool bFitData(const std::vector<std::pair<double, double>>& points, int clientWidth, int clientHeight,
              VFitResult& result) {
    result = VFitResult();
    if (points.empty()) return false;
    double latMin = points[0].second, latMax = latMin;
    bool east = false, west = false;
    double eMin = 0, eMax = 0, wMin = 0, wMax = 0;
    for (const auto& [lon, lat] : points) {
        latMin = std::min(latMin, lat);
        latMax = std::max(latMax, lat);
        if (lon >= 0) {
            eMin = east ? std::min(eMin, lon) : lon;
            eMax = east ? std::max(eMax, lon) : lon;
            east = true;
        } else {
            wMin = west ? std::min(wMin, -lon) : -lon;
            wMax = west ? std::max(wMax, -lon) : -lon;
            west = true;
        }
    }
    double a, b, c;
    if (!west) {
        a = eMin;
        b = eMax;
        c = (a + b) / 2;
    } else if (!east) {
        a = -wMin;
        b = -wMax;
        c = (a + b) / 2;
    } else {
        a = eMin;
        b = -wMin;
        c = (a + b) / 2 + kPi;
        if (c > kPi) c -= kTwoPi;
        if ((kTwoPi - a) + b >= kPi) {  // not across the 180° meridian
            a = eMax;
            b = -wMax;
            if (wMax + eMax >= kPi) {
                result.fitWorld = true;
                return true;
            }
            c -= kPi;
        }
    }
    result.centreLon = c;
    result.centreLat = (latMin + latMax) / 2;
    const double latSpan = std::fabs(kRadius * std::sin(latMax) - kRadius * std::sin(latMin));
    // East-west as seen once the globe has turned to the centre: measured
    // from the meridian 0 instead, spans far from it shrank to nothing.
    const double lonSpan = std::fabs(kRadius * std::sin(b - c) - kRadius * std::sin(a - c));
    const double hw = clientWidth * 0.5, hh = clientHeight * 0.5;
    // Points that all lie in one place fit like a single point (no division by zero).
    if (points.size() == 1 || (latSpan == 0 && lonSpan == 0)) {
        result.zoom = kMaxZoom;
    } else if (latSpan > 0 && (lonSpan == 0 || lonSpan / latSpan <= hw / hh)) {
        result.zoom = std::min(hh / latSpan, kMaxZoom);
    } else {
        result.zoom = std::min(hw / lonSpan, kMaxZoom);
    }
    return true;
}
