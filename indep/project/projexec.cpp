/*
 * Turns definitions into working projections and runs coordinates through them. CreateProjection
 * picks the class by type: a plain projection gets its formulas and parameter record from a table
 * row at construction, an automatic UTM one at its first hint or forward call, and a local grid
 * wraps the projection of its base. A coordinate is overwritten only after its conversion
 * succeeded; formula failures surface as VXProjection codes. The automatic UTM projections share
 * one zone for as long as at least one of them lives.
 */
#include "indep/project/projexec.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "indep/project/fpguard.h"
#include "indep/project/projassert.h"
#include "indep/project/projerr.h"

namespace {
int32_t gCurrentZone = 0;
int32_t gLiveCount = 0;

// Runs a formula and tells whether it succeeded: no error number, finite
// results and no floating-point fault, which only the status register tells
// unless the formula shows every fault in its results. A fault found is
// cleared either way.
template <class Compute>
bool Succeeds(bool faultsShowInResult, Compute&& compute, const int& rc, const double& u, const double& v) {
    // rc, u and v are references that compute fills, so the run has to stand first in this
    // condition.
    if (!faultsShowInResult) return !RaisesFpFault(compute) && rc == 0 && allFinite(u, v);
    compute();
    if (rc == 0 && allFinite(u, v)) return true;
    if (FpFaultGuard::Pending()) FpFaultGuard::Clear();
    return false;
}
}  // namespace

VProjection* VProjectionDef::CreateProjection(VDatum* datum, bool ownsDatum) const {
    try {
        // Automatic UTM has a table row too, but its zone is not known yet, so it must be caught
        // before the plain lookup.
        if (type == kProjTypeUtmAuto) return new VProjectionUTMAuto(*this, datum, ownsDatum);
        if (type == kProjTypeLocalGrid) return new VProjectionLocalGrid(*this, datum, ownsDatum);
        ProjectionFormulaRow row;
        if (!FindProjectionFormula(type, &row)) {
            // Ownership was handed over: a datum nobody will hold is released.
            if (ownsDatum) delete datum;
            return nullptr;
        }
        return new VProjection(&row, *this, datum, ownsDatum);
    } catch (const std::bad_alloc&) {
        throw VXProjection(1);
    }
}

VProjection::VProjection(const ProjectionFormulaRow* row, const VProjectionDef& definition, VDatum* datum,
                         bool ownsDatum)
    : datum_(datum), ownsDatum_(ownsDatum ? 1 : 0), type_(definition.type), definition_(definition) {
    PROJ_ASSERT(datum != nullptr, "projexec");
    PROJ_ASSERT(datum->GetEllipsoid() != nullptr, "projexec");
    // The derived classes pass no row and set themselves up on their own.
    if (!row) return;
    // The destructor does not run when this constructor throws, so the record and an owned datum
    // are released in the handler. The outer mapping lets VXProjection codes through, turns
    // bad_alloc into 1 and anything else into 4.
    mapBuildFailures([&] {
        try {
            Initialize(*row);
        } catch (...) {
            ReleaseRecord();
            if (ownsDatum_) delete datum_;
            throw;
        }
    });
}

VProjection::~VProjection() {
    if (ownsDatum_) delete datum_;
    ReleaseRecord();
}

void VProjection::ReleaseRecord() {
    std::free(record_);
    record_ = nullptr;
}

// May run again on a live projection, as SetHint does. The new record stays in a local until init
// has succeeded, so a failure leaves the former record and functions in place.
void VProjection::Initialize(const ProjectionFormulaRow& row) {
    const VEllipsoid* e = datum_->GetEllipsoid();
    void* record = nullptr;
    int rc;
    {
        FpFaultGuard guard;
        rc = row.init(e->a, e->b, definition_.params, &record);
        if (guard.Faulted()) {
            std::free(record);
            throw VXProjection(5);
        }
    }
    if (rc != 0) throw VXProjection(2);
    ReleaseRecord();
    record_ = record;
    forward_ = row.forward;
    forwardFaultsShowInResult_ = row.forwardFaultsShowInResult;
    inverse_ = row.inverse;
    inverseFaultsShowInResult_ = row.inverseFaultsShowInResult;
}

void VProjection::Forward(VCoordinate* c, double* convergence, double* scale) {
    PROJ_ASSERT(c != nullptr, "projexec");
    PROJ_ASSERT(forward_ != nullptr, "projexec");
    double x = 0, y = 0;
    int rc = 0;
    if (!Succeeds(forwardFaultsShowInResult_, [&] { rc = forward_(c->x, c->y, &x, &y, convergence, scale, record_); },
                  rc, x, y))
        throw VXProjection(5);
    c->x = x;
    c->y = y;
}

void VProjection::Inverse(VCoordinate* c) {
    PROJ_ASSERT(c != nullptr, "projexec");
    PROJ_ASSERT(inverse_ != nullptr, "projexec");
    double lon = 0, lat = 0;
    int rc = 0;
    if (!Succeeds(inverseFaultsShowInResult_, [&] { rc = inverse_(c->x, c->y, &lon, &lat, record_); }, rc, lon, lat))
        throw VXProjection(5);
    c->x = lon;
    c->y = lat;
}

// A plain projection has its formulas from construction, so a hint changes nothing.
void VProjection::SetHint(const VCoordinate&) {}

// Keeps the definition's slot 7 aside for SetHint, which writes it back before each
// initialisation. The live count rises last, so a constructor that throws does not upset the
// balance with the destructor.
VProjectionUTMAuto::VProjectionUTMAuto(const VProjectionDef& definition, VDatum* datum, bool ownsDatum)
    : VProjection(nullptr, definition, datum, ownsDatum), savedScale_(definition.params[7]) {
    type_ = kProjTypeUtmAuto;
    ProjectionFormulaRow row;
    PROJ_ASSERT(FindProjectionFormula(kProjTypeUtmAuto, &row), "projexec");
    ++gLiveCount;
}

VProjectionUTMAuto::~VProjectionUTMAuto() {
    // When the last one goes, the zone is free to be chosen anew.
    if (--gLiveCount == 0) gCurrentZone = 0;
}

int32_t VProjectionUTMAuto::CurrentZone() { return gCurrentZone; }

void VProjectionUTMAuto::SetHint(const VCoordinate& c) {
    int zone = utmZoneOf(c.x, c.y < 0.0);
    // A zone already in use wins over the point: if the first hint gave 32, a second projection
    // hinted from a point in zone 33 works in 32 too, which keeps their grid coordinates
    // comparable.
    if (gCurrentZone != 0) zone = gCurrentZone;
    definition_.params[6] = static_cast<double>(zone);
    definition_.params[7] = savedScale_;
    ProjectionFormulaRow row;
    if (!FindProjectionFormula(kProjTypeUtmAuto, &row)) throw VXProjection(4);
    Initialize(row);
    initialised_ = 1;
    // Stored only after Initialize succeeded, so a failed attempt does not fix the zone for the
    // others.
    gCurrentZone = zone;
}

void VProjectionUTMAuto::Forward(VCoordinate* c, double* convergence, double* scale) {
    PROJ_ASSERT(c != nullptr, "projexec");
    if (!initialised_) SetHint(*c);
    VProjection::Forward(c, convergence, scale);
}

void VProjectionUTMAuto::Inverse(VCoordinate* c) {
    PROJ_ASSERT(c != nullptr, "projexec");
    // UTM grid coordinates do not tell their zone. A zone shared by other projections does not
    // help either until SetHint or Forward has run on this object.
    if (!initialised_) throw VXProjection(3);
    VProjection::Inverse(c);
}

VProjectionLocalGrid::VProjectionLocalGrid(const VProjectionDef& definition, VDatum* datum, bool ownsDatum)
    : VProjection(nullptr, definition, datum, ownsDatum) {
    const VProjectionDef* baseDef = definition_.GetBaseDefinition();
    // Throwing here still runs the VProjection destructor, which releases an owned datum.
    if (!baseDef) throw VXProjection(13);
    // The base only borrows the datum, hence false. A base that is itself a local grid builds its
    // own base the same way.
    base_ = baseDef->CreateProjection(datum, false);
    // A base whose type has no formulas cannot carry a local grid either.
    if (!base_) throw VXProjection(13);
    shiftX_ = definition_.params[1];
    shiftY_ = definition_.params[2];
    shiftZ_ = definition_.params[3];
    sinRotation_ = std::sin(definition_.params[4]);
    cosRotation_ = std::cos(definition_.params[4]);
    hasShift_ = shiftX_ != 0.0 || shiftY_ != 0.0 || shiftZ_ != 0.0;
    hasRotation_ = definition_.params[4] != 0.0;
}

// Runs before the VProjection destructor, so the base is gone by the time the shared datum may be
// deleted.
VProjectionLocalGrid::~VProjectionLocalGrid() { delete base_; }

void VProjectionLocalGrid::Forward(VCoordinate* c, double* convergence, double* scale) {
    PROJ_ASSERT(c != nullptr, "projexec");
    VCoordinate w = *c;
    base_->Forward(&w, convergence, scale);
    if (hasShift_) {
        w.x += shiftX_;
        w.y += shiftY_;
        w.z += shiftZ_;
    }
    // Both results need the old x and y, hence the temporaries. With shift (100, 0) and a rotation
    // of pi/2, a base result of (0, 50) becomes (100, 50) and then (50, -100).
    if (hasRotation_) {
        const double x = cosRotation_ * w.x + sinRotation_ * w.y;
        const double y = cosRotation_ * w.y - sinRotation_ * w.x;
        w.x = x;
        w.y = y;
    }
    *c = w;
}

// Undoes Forward in reverse order: (50, -100) turns back to (100, 50), and taking off the shift
// gives (0, 50) for the base.
void VProjectionLocalGrid::Inverse(VCoordinate* c) {
    PROJ_ASSERT(c != nullptr, "projexec");
    VCoordinate w = *c;
    if (hasRotation_) {
        const double x = cosRotation_ * w.x - sinRotation_ * w.y;
        const double y = cosRotation_ * w.y + sinRotation_ * w.x;
        w.x = x;
        w.y = y;
    }
    if (hasShift_) {
        w.x -= shiftX_;
        w.y -= shiftY_;
        w.z -= shiftZ_;
    }
    base_->Inverse(&w);
    *c = w;
}

// Passed down the chain so that an automatic UTM base can get its zone before an Inverse.
void VProjectionLocalGrid::SetHint(const VCoordinate& c) { base_->SetHint(c); }

VUnit::VUnit(double factor) : factor_(factor) { PROJ_ASSERT(factor != 0.0, "unit"); }
