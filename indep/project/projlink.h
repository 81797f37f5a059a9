#pragma once
// Resolves a projection definition to its datum and a datum to its ellipsoid
// across the three managers. The owner rebuilds the links whenever a manager
// gains or loses records; stale links answer no lookup.

#include <cstdint>
#include <vector>

class VEllipsoid;
class VEllipsoidManager;
class VDatum;
class VDatumManager;
class VProjectionDef;
class VProjectionDefManager;

class VProjectionLinkManager {
public:
    VEllipsoidManager* ellipsoids = nullptr;
    VDatumManager* datums = nullptr;
    VProjectionDefManager* definitions = nullptr;

    void BuildLinks();
    bool GetDatum(int16_t id, VDatum* datum, VEllipsoid* ellipsoid) const;
    bool GetDefinition(int16_t id, VProjectionDef* definition, VDatum* datum, VEllipsoid* ellipsoid) const;

private:
    std::vector<int32_t> definitionToDatum_;
    std::vector<int32_t> datumToEllipsoid_;
};
