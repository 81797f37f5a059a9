#pragma once
// What a back end of the port driver needs of the driver itself.

#include "win/comm/portdrv/portdrv.h"

// Fills a port's table with the defaults (every operation -24).
void PortFillDefaults(PortObject* port);
