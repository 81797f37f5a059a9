#pragma once
// Small services over the engine: ellipsoid and datum lookups in the
// program's own record files, projections on a datum, the generated
// geographic definition, a conversion that reports failure instead of
// throwing, and the helper that fills a local-grid control point's missing
// coordinates through converters.

#include <cstdint>
#include <memory>
#include <string>

#include "indep/project/localgrd/lgrid.h"
#include "indep/project/projconv.h"
#include "indep/project/projlink.h"

constexpr int16_t kGeneratedGeographicId = 20000;

// The program's projection files where the application helper places them:
// the user's definitions and datums, the shipped ellipsoids.
VProjectionFiles ProgramProjectionFiles();

// The lookups read the datums and ellipsoids of `files`.
void LookupEllipsoid(int16_t code, VEllipsoid* out, const VProjectionFiles& files = ProgramProjectionFiles());
void LookupDatum(int16_t id, VDatum* out, const VProjectionFiles& files = ProgramProjectionFiles());

VProjection* CreateProjectionOnDatum(const VProjectionDef& definition, const VDatum& datum);
void MakeGeographicDefinition(VProjectionDef* out, const VProjectionDef& definition,
                              const VProjectionFiles& files = ProgramProjectionFiles());
VProjection* CreateGeographicProjection(const VProjectionDef& definition,
                                        const VProjectionFiles& files = ProgramProjectionFiles());
bool LoadResourceString(uint32_t id, std::string* out);

bool TryConvert(VProjectionConverter& converter, VCoordinate* c);

class VCoordInfoProjHelper {
public:
    explicit VCoordInfoProjHelper(VProjectionLinkManager* links);

    bool SetMappingProjection(int16_t definitionId);
    bool SetDisplayProjection(int16_t definitionId);
    bool SetLocalGrid(const VLocalGridParams& params);

    bool ComputeGeographic(VLocalGridCoord* point);
    bool ComputeDisplay(VLocalGridCoord* point);
    bool ComputeMapping(VLocalGridCoord* point);
    bool ComputeResidual(VLocalGridCoord* point);

    // Written by the coordinate table: a WGS84 geographic position that fixes
    // the zone of an automatic UTM definition.
    VCoordinate hint;
    bool hintSet = false;

    int16_t GetMappingId() const { return mappingId_; }
    int16_t GetDisplayId() const { return displayId_; }

private:
    std::unique_ptr<VProjectionConverter> BuildConverter(const VProjectionDef& definition, const VDatum& datum,
                                                         const VEllipsoid& ellipsoid, bool toGeographic,
                                                         double unitFactor);

    VProjectionLinkManager* links_;
    std::unique_ptr<VProjectionConverter> mappingConverter_;
    std::unique_ptr<VProjectionConverter> displayConverter_;
    std::unique_ptr<VProjectionConverter> displayToGeographic_;
    VProjectionConverterBuilder builder_;
    std::unique_ptr<VLocalGrid> localGrid_;
    int16_t mappingId_ = 0;
    int16_t displayId_ = 0;
};
