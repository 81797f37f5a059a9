#pragma once
// What a back end of the port driver needs of the driver itself.

#include "win/comm/portdrv/portdrv.h"

// Links a new port at the head of the open ports (registering the exit
// handler once) and fills its table with the defaults.
void PortInitOps(PortObject* port);
void PortFillDefaults(PortObject* port);
// Takes a port out of the list of open ports.
void PortUnlink(PortObject* port);
