/*
 * Adjusts the base parameter page for two national grids: Krovak locks its angle fields, and the
 * Swiss page swaps fields for two radio buttons and fixed texts. Both extend ShowState by calling
 * the base first, and the Swiss choice itself is kept in the page rules, not in the controls.
 */
#include "win/project/dialogs/prjnatl.h"

#include "platform/ui/controls.h"

using namespace owl;

namespace {

enum : int { IDC_LV03 = 136, IDC_LV95 = 137, IDC_EASTING = 103, IDC_NORTHING = 104 };

}  // namespace

void VProjectionKROVAKDPage::ShowState() {
    VProjectionDPage::ShowState();
    // Runs after the base has set the angles, and again on each refresh, so no angle field is left
    // editable.
    for (auto& [control, field] : Angles()) field.second->EnableControls(false);
}

void VProjectionSWISSLVDPage::AddControls(TDialogRes& res, int y) {
    auto& c = res.Controls;
    c.push_back({TControlKind::RadioButton, IDC_LV95, "&Swiss LV95", kLabelX, y, 70, 10});
    c.push_back({TControlKind::RadioButton, IDC_LV03, "Swiss LV03", kLabelX + 80, y, 70, 10});
    c.push_back({TControlKind::Static, -1, "Origin 46 57 08.66 N, 7 26 22.50 E", kLabelX, y + kRow, 200, 9});
    c.push_back({TControlKind::Static, -1, "False Easting (m)", kLabelX, y + 2 * kRow, 78, 9});
    c.push_back({TControlKind::Static, IDC_EASTING, "", kFieldX, y + 2 * kRow, 80, 9});
    c.push_back({TControlKind::Static, -1, "False Northing (m)", kLabelX, y + 3 * kRow, 78, 9});
    c.push_back({TControlKind::Static, IDC_NORTHING, "", kFieldX, y + 3 * kRow, 80, 9});
}

void VProjectionSWISSLVDPage::ShowState() {
    VProjectionDPage::ShowState();
    const bool lv95 = Rules().State().swissLv95;
    CheckDlgButton(IDC_LV95, lv95);
    CheckDlgButton(IDC_LV03, !lv95);
    SetDlgItemText(IDC_EASTING, lv95 ? "2600000" : "600000");
    SetDlgItemText(IDC_NORTHING, lv95 ? "1200000" : "200000");
}

TResult VProjectionSWISSLVDPage::EvCommand(unsigned id, HWND control, unsigned notifyCode) {
    if (notifyCode == BN_CLICKED && (id == IDC_LV03 || id == IDC_LV95)) {
        // The order matters: ShowState reads the variant back from the rules, so they must change
        // first, and the host is told once the page is up to date.
        Rules().SelectSwiss(id == IDC_LV95);
        ShowState();
        TellHost();
        return 0;
    }
    return VProjectionDPage::EvCommand(id, control, notifyCode);
}
