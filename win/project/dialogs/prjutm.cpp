#include "win/project/dialogs/prjutm.h"

#include "platform/ui/controls.h"
#include "win/owlext/sfttabs/sfttabs.h"
#include "win/project/dialogs/prjres.h"

using namespace owl;

namespace {

enum : int {
    IDC_AUTO = 117, IDC_MANUAL = 118, IDC_ZONE = 119,
    IDC_MERIDIAN = 938, IDC_HEMISPHERE = 102, IDC_ZONE_LIST = 800, IDC_ZONE_HEMISPHERE = 104,
};

}  // namespace

void VProjectionUTMDPage::AddControls(TDialogRes& res, int y) {
    auto& c = res.Controls;
    c.push_back({TControlKind::RadioButton, IDC_AUTO, "&Auto", kLabelX, y, 60, 10});
    c.push_back({TControlKind::RadioButton, IDC_MANUAL, "&Manual", kLabelX, y + kRow, 60, 10});
    c.push_back({TControlKind::Frame, IDC_MERIDIAN, "", kFieldX, y + kRow, 150, kAngleRow - 2});
    c.push_back({TControlKind::Static, -1, "&Hemisphere", kLabelX + 12, y + kRow + kAngleRow + 2, 60, 9});
    c.push_back({TControlKind::ComboList, IDC_HEMISPHERE, "", kFieldX, y + kRow + kAngleRow, 50, 14});
    c.push_back({TControlKind::RadioButton, IDC_ZONE, "&Zone", kLabelX, y + 2 * kRow + kAngleRow, 60, 10});
    c.push_back({TControlKind::ComboBox, IDC_ZONE_LIST, "", kFieldX, y + 2 * kRow + kAngleRow, 40, 14});
    c.push_back({TControlKind::Static, -1, "H&emisphere", kLabelX + 12, y + 3 * kRow + kAngleRow + 2, 60, 9});
    c.push_back({TControlKind::ComboList, IDC_ZONE_HEMISPHERE, "", kFieldX, y + 3 * kRow + kAngleRow, 50, 14});
    c.push_back({TControlKind::Static, -1, "Scale 0.9996", kLabelX, y + 4 * kRow + kAngleRow + 2, 100, 9});
}

VProjectionUTMDPage::VProjectionUTMDPage(TWindow* parent, VProjectionPageRules& rules,
                                         std::function<void()> hostChanged, TModule* module)
    : VProjectionDPage(parent, rules, std::move(hostChanged), module), meridianTabs_(FramingTabs(this, IDC_MERIDIAN)),
      meridian_(new VDMSDPage(this, IDD_DMS_HEMISPHERE, kDMSLongitude, 5)),
      zone_(new TComboBox(this, IDC_ZONE_LIST)), hemisphere_(new TComboBox(this, IDC_HEMISPHERE)),
      zoneHemisphere_(new TComboBox(this, IDC_ZONE_HEMISPHERE)) {}

void VProjectionUTMDPage::SetupOwnControls() {
    ShowInFrame(meridianTabs_, meridian_);
    for (int zone = 1; zone <= 60; ++zone) zone_->AddString(std::to_string(zone));
    for (TComboBox* box : {hemisphere_, zoneHemisphere_}) {
        box->AddString("North");
        box->AddString("South");
    }
}

void VProjectionUTMDPage::ShowState() {
    VProjectionDPage::ShowState();
    const VPageState& s = Rules().State();
    CheckDlgButton(IDC_AUTO, s.utmMode == VUtmMode::Auto);
    CheckDlgButton(IDC_MANUAL, s.utmMode == VUtmMode::Manual);
    CheckDlgButton(IDC_ZONE, s.utmMode == VUtmMode::Zone);
    meridian_->SetAngle(s.utmCentralMeridian);
    hemisphere_->SetSelIndex(s.utmManualNorth ? 0 : 1);
    zone_->SetText(s.utmZoneText);
    zoneHemisphere_->SetSelIndex(s.utmZoneNorth ? 0 : 1);
}

void VProjectionUTMDPage::ReadState() {
    VProjectionDPage::ReadState();
    VPageState& s = Rules().State();
    s.utmMode = IsDlgButtonChecked(IDC_MANUAL) ? VUtmMode::Manual
                : IsDlgButtonChecked(IDC_ZONE) ? VUtmMode::Zone
                                               : VUtmMode::Auto;
    s.utmCentralMeridian = meridian_->GetAngle();
    s.utmManualNorth = hemisphere_->GetSelIndex() != 1;
    s.utmZoneText = zone_->GetText();
    s.utmZoneNorth = zoneHemisphere_->GetSelIndex() != 1;
}

VDMSDPage* VProjectionUTMDPage::Angle(int control) const {
    return control == IDC_MERIDIAN ? meridian_ : VProjectionDPage::Angle(control);
}
