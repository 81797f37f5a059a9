#pragma once
// The pop-up menus of the plan view: its own over the globe, and the
// project's beside it.

#include "platform/ui/menures.h"

// "Normal Right Click": Create Point, the modes, Fit Data and Fit World, the
// shown kinds.
owl::TMenuRes PlanGlobeMenu();
// "SpeedMenu": Point Selection, Almanac, Parameters and Save of the project.
owl::TMenuRes PlanProjectMenu();
