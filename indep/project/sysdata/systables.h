#pragma once
// The values from which the build writes the system record files.

#include <cstdint>
#include <vector>

namespace systables {

struct EllipsoidRow {
    const char* name;
    const char* description;
    double a;
    double inverseFlattening;  // 0: b is given
    double b;
};

struct TypeRow {
    int16_t type;
    const char* name;
    const char* description;
};

struct DefinitionRow {
    int16_t type;
    const char* name;
    const char* description;
    int16_t datumId;
    double params[14];
    int16_t flags;
    double unitFactor;
};

struct ZoneRow {
    int family;  // 27 or 83
    const char* zone;
    const char* name;
    int16_t type;
    double params[14];
};

// In code order: an ellipsoid's code is its position.
const std::vector<EllipsoidRow>& ellipsoids();
const std::vector<TypeRow>& projectionTypes();
// Templates of PRJDEFS.DAT and the first definitions of USRPRJ.DAT.
const std::vector<DefinitionRow>& templateDefinitions();
const std::vector<DefinitionRow>& initialUserDefinitions();
const std::vector<ZoneRow>& statePlaneZones();

}  // namespace systables
