#pragma once
// The menus of the plan view: its own menu, joined to the program's while
// the view is active; its pop-up over the globe, and the project's beside it.

#include "platform/ui/menures.h"

// "&View" with the modes, Fit Data and Fit World and the shown kinds;
// "&Window" with Close All.
owl::TMenuRes PlanViewMenu();
// "Normal Right Click": Create Point, the modes, Fit Data and Fit World, the
// shown kinds.
owl::TMenuRes PlanGlobeMenu();
// "SpeedMenu": Point Selection, Almanac, Parameters and Save of the project.
owl::TMenuRes PlanProjectMenu();
