#include "win/apps/trelvun/plan/planmenus.h"

#include "win/apps/trelvun/plan/planview.h"

namespace {
// The project's commands, handled by the program's main window.
constexpr unsigned kCmPointSelection = 138, kCmAlmanac = 110, kCmParameters = 133, kCmSave = 24333;
}  // namespace

owl::TMenuRes PlanGlobeMenu() {
    const owl::TMenuItemRes separator{};
    return {{{"Normal Right Click",
              0,
              {{"Create Point", NPlanView::kCmCreatePoint, {}},
               separator,
               {"Normal", NPlanView::kCmNormal, {}},
               {"Select", NPlanView::kCmSelect, {}},
               {"Zoom In", NPlanView::kCmZoomIn, {}},
               {"Zoom Out", NPlanView::kCmZoomOut, {}},
               separator,
               {"Fit Data", NPlanView::kCmFitData, {}},
               {"Fit World", NPlanView::kCmFitWorld, {}},
               separator,
               {"Show Points", NPlanView::kCmShowPoints, {}},
               {"Show Control Points", NPlanView::kCmShowControlPoints, {}}}}}};
}

owl::TMenuRes PlanProjectMenu() {
    return {{{"SpeedMenu",
              0,
              {{"Point Selection...", kCmPointSelection, {}},
               {"Almanac...", kCmAlmanac, {}},
               {"Parameters...", kCmParameters, {}},
               {"Save", kCmSave, {}}}}}};
}
