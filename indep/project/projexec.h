#pragma once
// Working projections made from a definition and its datum: the plain
// formula-table projection, UTM with the zone chosen from the first point,
// and the local grid (a base projection followed by a shift and rotation).

#include <cstdint>

#include "indep/project/coordinate.h"
#include "indep/project/datum.h"
#include "indep/project/prjgctp.h"
#include "indep/project/projdef.h"

class VProjection {
public:
    VProjection(const ProjectionFormulaRow* row, const VProjectionDef& definition, VDatum* datum, bool ownsDatum);
    virtual ~VProjection();
    VProjection(const VProjection&) = delete;
    VProjection& operator=(const VProjection&) = delete;

    // Geographic (radians) to grid (metres); x and y change, z never.
    virtual void Forward(VCoordinate* c, double* convergence, double* scale);
    virtual void Inverse(VCoordinate* c);
    virtual void SetHint(const VCoordinate& c);

    VDatum* GetDatum() const { return datum_; }
    int16_t GetType() const { return type_; }
    const VProjectionDef& GetDefinition() const { return definition_; }
    bool IsGeographic() const { return type_ == kProjTypeGeographic; }

protected:
    void Initialize(const ProjectionFormulaRow& row);
    void ReleaseRecord();

    VDatum* datum_;
    int32_t ownsDatum_;
    int16_t type_;
    VProjectionDef definition_;
    ProjForwardFn forward_ = nullptr;
    bool forwardFaultsShowInResult_ = false;
    ProjInverseFn inverse_ = nullptr;
    bool inverseFaultsShowInResult_ = false;
    void* record_ = nullptr;
};

class VProjectionUTMAuto : public VProjection {
public:
    VProjectionUTMAuto(const VProjectionDef& definition, VDatum* datum, bool ownsDatum);
    ~VProjectionUTMAuto() override;

    void Forward(VCoordinate* c, double* convergence, double* scale) override;
    void Inverse(VCoordinate* c) override;
    void SetHint(const VCoordinate& c) override;

    bool IsInitialised() const { return initialised_ != 0; }
    // The zone shared by all live automatic UTM projections (0 = none chosen).
    static int32_t CurrentZone();

private:
    double savedScale_;
    int32_t initialised_ = 0;
};

class VProjectionLocalGrid : public VProjection {
public:
    VProjectionLocalGrid(const VProjectionDef& definition, VDatum* datum, bool ownsDatum);
    ~VProjectionLocalGrid() override;

    void Forward(VCoordinate* c, double* convergence, double* scale) override;
    void Inverse(VCoordinate* c) override;
    void SetHint(const VCoordinate& c) override;

private:
    double shiftX_ = 0, shiftY_ = 0, shiftZ_ = 0;
    double sinRotation_ = 0, cosRotation_ = 1;
    VProjection* base_ = nullptr;
    bool hasShift_ = false;
    bool hasRotation_ = false;
};

// A non-zero conversion factor: metres or radians per unit.
class VUnit {
public:
    explicit VUnit(double factor);
    double Factor() const { return factor_; }

private:
    double factor_;
};
