/*
 * Builds the plan view's menus as plain data, with command ids that the view and the program
 * answer elsewhere. The pop-up over the globe is derived from the view menu, so a command added
 * there appears in both.
 */
#include "win/apps/trelvun/plan/planmenus.h"

#include <string>
#include <vector>

#include "platform/ui/mdi.h"
#include "win/apps/trelvun/cmdids.h"
#include "win/apps/trelvun/plan/planview.h"


owl::TMenuRes PlanViewMenu() {
    // An item without text, id or pop-up stands for a separator line.
    const owl::TMenuItemRes separator{};
    return {{{"&View",
              0,
              {{"&Normal", NPlanView::kCmNormal, {}},
               {"S&elect", NPlanView::kCmSelect, {}},
               {"Zoom &In", NPlanView::kCmZoomIn, {}},
               {"&Zoom Out", NPlanView::kCmZoomOut, {}},
               separator,
               {"&Fit Data", NPlanView::kCmFitData, {}},
               {"Fit &World", NPlanView::kCmFitWorld, {}},
               separator,
               {"Show &Points", NPlanView::kCmShowPoints, {}},
               {"Show &Control Points", NPlanView::kCmShowControlPoints, {}}}},
             {"&Window", 0, {{"C&lose All", owl::CM_CLOSECHILDREN, {}}}}}};
}

// The view menu's commands after Create Point, without their accelerators.
owl::TMenuRes PlanGlobeMenu() {
    std::vector<owl::TMenuItemRes> items{{"Create Point", NPlanView::kCmCreatePoint, {}}, {}};
    const owl::TMenuRes view = PlanViewMenu();
    // View must stay the first menu, as its items are the ones copied. Each is a copy, so its text
    // can change: "S&elect" becomes "Select".
    for (owl::TMenuItemRes item : view.Items.front().Popup) {
        std::erase(item.Text, '&');
        items.push_back(item);
    }
    return {{{"Normal Right Click", 0, items}}};
}

owl::TMenuRes PlanProjectMenu() {
    return {{{"SpeedMenu",
              0,
              {{"Point Selection...", CM_POINTSELECTION, {}},
               {"Almanac...", CM_ALMANAC, {}},
               {"Parameters...", CM_PARAMETERS, {}},
               {"Save", CM_PROJECTSAVE, {}}}}}};
}
