/*
 * Shows the plan-view options in controls and writes them back. SetupWindow loads them from
 * section PlanView and stores the symbol of each kind as item data of its entry in the kind list,
 * which is then the only place where picked symbols are kept. Choosing a kind moves the grid to
 * its symbol, picking on the grid changes the item data, and Current collects everything for Save.
 * CanClose checks the height first, so Save can rely on a valid number.
 */
#include "win/apps/trelvun/options/pageplan.h"

#include <memory>

#include "platform/os/winuser.h"
#include "platform/ui/controls.h"
#include "platform/ui/gauge.h"
#include "win/apps/trelvun/options/optdlgtexts.h"
#include "win/apps/trelvun/options/symgrid.h"
#include "win/owlext/config/cfgmng.h"
#include "win/winext/msgboxr.h"

using namespace owl;

namespace {

constexpr int kGlobeAnimation = 3790;
constexpr int kAnimationWidth = 80, kAnimationHeight = 75;
// In dialog units because the cells must line up with the template's controls at whatever font
// size; MapDialogRect turns them into pixels.
const owl::TRect kGridUnits(180, 13, 237, 75);  // where the nine symbol cells stand, in dialog units

}  // namespace

void vAddPlanViewPageResources(TModule& module) {
    module.AddDialog(IDD_OPTIONS_PLANVIEW, TDialogRes{"", 244, 120, false, {
        {TControlKind::GroupBox, 801, "Display Toggles", 3, 2, 108, 32},
        {TControlKind::CheckBox, IDC_PLAN_SHOWSITE, "&Points", 5, 16, 39, 10},
        {TControlKind::CheckBox, IDC_PLAN_SHOWGLOBAL, "&Control Points", 45, 16, 64, 10},
        {TControlKind::GroupBox, 804, "Symbol Settings", 114, 2, 127, 78},
        {TControlKind::Static, -1, "S&ymbol Type", 117, 13, 61, 8},
        {TControlKind::ComboList, IDC_PLAN_KIND, "", 117, 24, 61, 14},
        {TControlKind::GroupBox, 803, "Symbols &Height (All Symbols)", 114, 82, 127, 35},
        {TControlKind::ComboBox, IDC_PLAN_SIZE, "", 132, 96, 49, 14},
        {TControlKind::Static, 104, "Pixels", 188, 98, 40, 9},
    }});
}

NOptionsPlanViewSkyvaneDPage::NOptionsPlanViewSkyvaneDPage(TWindow* parent, const std::string& iniFileName,
                                                           TModule* module)
    : VOptionsSftTabsDPage(parent, IDD_OPTIONS_PLANVIEW, iniFileName, module),
      showSites_(new TCheckBox(this, IDC_PLAN_SHOWSITE)), showGlobal_(new TCheckBox(this, IDC_PLAN_SHOWGLOBAL)),
      kind_(new TComboBox(this, IDC_PLAN_KIND)), size_(new TComboBox(this, IDC_PLAN_SIZE)) {}

bool NOptionsPlanViewSkyvaneDPage::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnChildNotify(IDC_PLAN_KIND, CBN_SELCHANGE, &NOptionsPlanViewSkyvaneDPage::KindChanged),
    };
    return table.Find(*this, info) || VOptionsSftTabsDPage::Find(info);
}

void NOptionsPlanViewSkyvaneDPage::SetupWindow() {
    VOptionsSftTabsDPage::SetupWindow();
    std::unique_ptr<VConfigManagerAbstract> config(
        VConfigManagerAbstract::Create(VConfigManagerAbstract::kProfile, "PlanView", GetIniFileName().c_str()));
    // Without a configuration the page still opens, with the defaults.
    const VPlanViewOptions o = config ? VPlanViewOptions::Load(*config) : VPlanViewOptions();

    kind_->AddString(sOptionsDialogText(kTextKindPoint));
    // Entry 0 is points and entry 1 control points. Current reads the symbols back by these
    // numbers, so the order of the two entries must not change.
    kind_->SetItemData(0, static_cast<uintptr_t>(o.siteSymbol));
    kind_->AddString(sOptionsDialogText(kTextKindControlPoints));
    kind_->SetItemData(1, static_cast<uintptr_t>(o.globalSiteSymbol));
    for (const char* size : {"5", "10", "15", "20", "30"})
        size_->AddString(size);
    showSites_->SetCheck(o.showSites);
    showGlobal_->SetCheck(o.showGlobalSites);
    size_->SetText(o.symbolSize);

    grid_ = new VSymbolGrid(this, IDC_PLAN_GRID, MapDialogRect(kGridUnits));
    // The grid knows nothing of kinds; it reports an index, and the page decides whose symbol it
    // is.
    grid_->SetOnPick([this](int symbol) { SymbolPicked(symbol); });
    grid_->Create();

    const TRect toggles = MapDialogRect(TRect(3, 2, 111, 34));
    const TRect symbols = MapDialogRect(TRect(114, 2, 241, 80));
    const int x = symbols.Width() / 2 - kAnimationWidth / 2;
    // Centres the picture between the height of the toggles box and the bottom of the page: a
    // client height of 240 and a box of 64 pixels give 152 - 37 = 115 as its top.
    const int y = (GetClientRect().Height() + toggles.Height()) / 2 - kAnimationHeight / 2;
    animation_ = new TAnimateCtrl(this, IDC_PLAN_ANIMATION, x, y, kAnimationWidth, kAnimationHeight);
    animation_->Create();
    // When the clip cannot be opened, the page simply stays without a moving picture.
    if (animation_->Open(kGlobeAnimation))
        animation_->Play(0, static_cast<unsigned>(-1), 1);  // one turn: a picture, not a wait

    kind_->SetSelIndex(0);
    // Called by hand because a selection set from code sends no CBN_SELCHANGE in Windows. The grid
    // has to exist by now, or its first symbol would not be marked.
    KindChanged();
    // Marks the page as changed from the start, so no control has to report its own edits for the
    // page to be saved.
    SetModified(true);
}

void NOptionsPlanViewSkyvaneDPage::KindChanged() {
    const int kind = kind_->GetSelIndex();
    // A negative index means that nothing is selected. SetCurrent does not call back, so showing a
    // symbol never counts as picking one.
    if (kind >= 0 && grid_)
        grid_->SetCurrent(static_cast<int>(kind_->GetItemData(kind)));
}

void NOptionsPlanViewSkyvaneDPage::SymbolPicked(int symbol) {
    // Stored at once, so a symbol picked with the keyboard counts even when OK
    // is pressed with Enter while the grid still has the focus.
    const int kind = kind_->GetSelIndex();
    if (kind >= 0)
        kind_->SetItemData(kind, static_cast<uintptr_t>(symbol));
}

// Needs the window set up, since the symbols are read from the two entries that SetupWindow adds.
VPlanViewOptions NOptionsPlanViewSkyvaneDPage::Current() const {
    VPlanViewOptions o;
    o.showSites = showSites_->GetCheck() == TCheckBox::BF_CHECKED;
    o.showGlobalSites = showGlobal_->GetCheck() == TCheckBox::BF_CHECKED;
    o.symbolSize = size_->GetText();
    o.siteSymbol = static_cast<int>(kind_->GetItemData(0));
    o.globalSiteSymbol = static_cast<int>(kind_->GetItemData(1));
    return o;
}

bool NOptionsPlanViewSkyvaneDPage::CanClose() {
    if (!VOptionsSftTabsDPage::CanClose())
        return false;
    // A page that has no window holds no typed text that could be wrong.
    if (!IsWindow())
        return true;
    const std::string error = sSymbolSizeError(size_->GetText());
    if (error.empty())
        return true;
    iMessageBox(GetHandle(), error.c_str(), GetModule()->GetName().c_str(), os::MB_OK | os::MB_ICONEXCLAMATION,
                nullptr);
    // After the message the focus returns to the height box, and the false result keeps the dialog
    // open for the correction.
    size_->SetFocus();
    return false;
}

bool NOptionsPlanViewSkyvaneDPage::Save() {
    std::unique_ptr<VConfigManagerAbstract> config(
        VConfigManagerAbstract::Create(VConfigManagerAbstract::kProfile, "PlanView", GetIniFileName().c_str()));
    if (!config || !Current().Save(*config))
        return false;
    // Sent only after every value is written, so whoever reads the section on this notice finds
    // the new settings.
    NotifyOptionsChanged("PlanView", 0);
    return true;
}
