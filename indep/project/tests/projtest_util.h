#pragma once
// Helpers shared by the projection engine's tests.

#include <cmath>
#include <memory>
#include <string>

#include "indep/project/datum.h"
#include "indep/project/projdef.h"
#include "indep/project/projexec.h"

namespace projtest {

constexpr double kDeg = M_PI / 180.0;

// A datum with no shift on an ellipsoid of the given semi-axes.
inline VDatum* makeDatum(double a, double b) {
    auto* e = new VEllipsoid;
    e->a = a;
    e->b = b;
    auto* d = new VDatum;
    d->scale = 1.0;
    d->AttachEllipsoid(e, true);
    return d;
}

inline VProjectionDef makeDefinition(int16_t type, const double (&params)[14]) {
    VProjectionDef def;
    def.type = type;
    for (int i = 0; i < 14; ++i) def.params[i] = params[i];
    return def;
}

inline std::unique_ptr<VProjection> makeProjection(int16_t type, const double (&params)[14], double a, double b) {
    return std::unique_ptr<VProjection>(makeDefinition(type, params).CreateProjection(makeDatum(a, b), true));
}

}  // namespace projtest
