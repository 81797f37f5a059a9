#pragma once
// The project's computation parameters and the site of a computation, as the
// epoch computation reads them from the project.

#include <cstdint>
#include <string>

#include "win/apps/trelvun/epoch/epochtime.h"
#include "win/apps/trelvun/epoch/obstructions.h"
#include "win/apps/trelvun/epoch/satpos.h"

struct VSkyvaneParameters {
    uint16_t interval = 10;     // minutes between epochs
    uint16_t elevationMask = 15;  // whole degrees
    GPSTEMPS begin{};
    GPSTEMPS end{};
    VSatelliteSet satellites;   // the satellites taken into account
    uint8_t skipUnhealthy = 1;  // non-zero leaves unhealthy satellites out
};

// A selected site: its name, position and sky obstructions.
struct VEpochSite {
    std::string name;
    VSitePosition position;
    VSiteObstructions obstructions;
};
