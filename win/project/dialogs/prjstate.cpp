/*
 * Lays out and drives the zone controls of a coordinate definition page. The rules object holds
 * the lists and the choice; ShowState copies them into the controls, and EvCommand takes the
 * user's choice back to the rules and shows the result. Both combo boxes are filled from the same
 * rules object.
 */
#include "win/project/dialogs/prjstate.h"

#include "platform/ui/controls.h"
#include "win/project/rules/stateplane.h"

using namespace owl;

namespace {

enum : int { IDC_NAD27 = 114, IDC_NAD83 = 115, IDC_NUMBER = 800, IDC_NAME = 801 };

}  // namespace

void VProjectionStatePlaneDPage::AddControls(TDialogRes& res, int y) {
    auto& c = res.Controls;
    c.push_back({TControlKind::RadioButton, IDC_NAD83, "State &Plane NAD83", kLabelX, y, 90, 10});
    c.push_back({TControlKind::RadioButton, IDC_NAD27, "&State Plane NAD27", kLabelX + 100, y, 90, 10});
    c.push_back({TControlKind::Static, -1, "State Plane &Zone", kLabelX, y + kRow + 2, 78, 9});
    c.push_back({TControlKind::ComboList, IDC_NUMBER, "", kLabelX, y + 2 * kRow, 50, 14});
    c.push_back({TControlKind::ComboList, IDC_NAME, "", kLabelX + 56, y + 2 * kRow, 170, 14});
}

VProjectionStatePlaneDPage::VProjectionStatePlaneDPage(TWindow* parent, VStatePlanePageRules& rules,
                                                       std::function<void()> hostChanged, TModule* module)
    : VProjectionDPage(parent, rules, std::move(hostChanged), module), statePlane_(rules),
      zoneNumbers_(new TComboBox(this, IDC_NUMBER)), zoneNames_(new TComboBox(this, IDC_NAME)) {
    LongName()->SetReadOnly(true);
}

// Needs the window's handle, so it is done at setup and not beside SetReadOnly in the constructor.
void VProjectionStatePlaneDPage::SetupOwnControls() { ::owl::EnableWindow(LongName()->GetHandle(), false); }

void VProjectionStatePlaneDPage::ShowState() {
    VProjectionDPage::ShowState();
    zoneNumbers_->ClearList();
    zoneNames_->ClearList();
    for (const auto& n : statePlane_.Numbers()) zoneNumbers_->AddString(n);
    // Cutting a name to 59 characters leaves its index unchanged, so SelectedName() still fits the
    // list.
    for (const auto& n : statePlane_.Names()) zoneNames_->AddString(n.substr(0, 59));
    zoneNumbers_->SetSelIndex(statePlane_.SelectedNumber());
    zoneNames_->SetSelIndex(statePlane_.SelectedName());
    CheckDlgButton(IDC_NAD83, statePlane_.Nad83());
    CheckDlgButton(IDC_NAD27, !statePlane_.Nad83());
}

TResult VProjectionStatePlaneDPage::EvCommand(unsigned id, HWND control, unsigned notifyCode) {
    if (notifyCode == BN_CLICKED && (id == IDC_NAD27 || id == IDC_NAD83)) {
        // Typed values go into the state first, because ShowState below writes the controls from
        // it.
        ReadState();
        statePlane_.FillZones(id == IDC_NAD83);
        ShowState();
        TellHost();
        return 0;
    }
    if (notifyCode == CBN_SELCHANGE && (id == IDC_NUMBER || id == IDC_NAME)) {
        if (id == IDC_NUMBER)
            statePlane_.SelectNumber(zoneNumbers_->GetSelIndex());
        else
            statePlane_.SelectName(zoneNames_->GetSelIndex());
        // Both lists are filled again from the rules, which is how the other one follows.
        ShowState();
        return 0;
    }
    return VProjectionDPage::EvCommand(id, control, notifyCode);
}
