#pragma once
// The PlanView tab of the options dialog: whether points and control points
// are shown on the plan view, the symbol of each kind picked on a 3 x 3 grid,
// and the symbols' height (VPlanViewOptions). A picked symbol belongs to the
// kind selected at that moment.

#include "win/apps/trelvun/options/planopt.h"
#include "win/options/tabsbase.h"

namespace owl {
class TAnimateCtrl;
class TCheckBox;
class TComboBox;
}  // namespace owl
class VSymbolGrid;

inline constexpr int IDD_OPTIONS_PLANVIEW = 555;
inline constexpr int IDC_PLAN_SHOWSITE = 201, IDC_PLAN_SHOWGLOBAL = 202, IDC_PLAN_SIZE = 303, IDC_PLAN_KIND = 304,
                     IDC_PLAN_GRID = 109, IDC_PLAN_ANIMATION = 256;

class NOptionsPlanViewSkyvaneDPage : public VOptionsSftTabsDPage {
public:
    NOptionsPlanViewSkyvaneDPage(owl::TWindow* parent, const std::string& iniFileName, owl::TModule* module = nullptr);

    void SetupWindow() override;
    bool CanClose() override;
    bool Save() override;
    bool Find(owl::TEventInfo& info) override;

    void KindChanged();
    VSymbolGrid* Grid() const { return grid_; }
    owl::TAnimateCtrl* Animation() const { return animation_; }
    // What the controls show now.
    VPlanViewOptions Current() const;

private:
    void SymbolPicked(int symbol);

    owl::TCheckBox *showSites_, *showGlobal_;
    owl::TComboBox *kind_, *size_;
    VSymbolGrid* grid_ = nullptr;
    owl::TAnimateCtrl* animation_ = nullptr;
};

void vAddPlanViewPageResources(owl::TModule& module);
