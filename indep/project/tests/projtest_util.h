#pragma once
// Helpers shared by the projection engine's tests.

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "indep/project/binrec.h"
#include "indep/project/datum.h"
#include "indep/project/projdef.h"
#include "indep/project/projerr.h"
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

// The VXProjection code the call raised, 0 when it raised none.
inline int codeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VXProjection& e) {
        return e.GetCode();
    }
    return 0;
}

// A named definition as a record file holds it.
inline VProjectionDef storedDefinition(int16_t id, int16_t type, int16_t datum, double unit,
                                       std::vector<double> params = {}) {
    VProjectionDef d;
    d.id = id;
    d.type = type;
    binrec::setField(d.name, "Def");
    d.datumId = datum;
    d.unitFactor = unit;
    for (std::size_t i = 0; i < params.size() && i < 14; ++i) d.params[i] = params[i];
    return d;
}

}  // namespace projtest
