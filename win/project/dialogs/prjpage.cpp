#include "win/project/dialogs/prjpage.h"

#include "platform/ui/controls.h"
#include "win/owlext/sfttabs/sfttabs.h"
#include "win/owlext/validatr/floatval.h"
#include "win/project/dialogs/prjres.h"
#include "win/project/rules/stateplane.h"

using namespace owl;

namespace {

enum : int {
    IDC_SHORT = 451, IDC_LONG = 452,
    IDC_UTM_AUTO = 117, IDC_UTM_MANUAL = 118, IDC_UTM_ZONE = 119,
    IDC_UTM_MERIDIAN = 938, IDC_UTM_HEMISPHERE = 102, IDC_UTM_ZONE_LIST = 800, IDC_UTM_ZONE_HEMISPHERE = 104,
    IDC_SWISS_LV03 = 136, IDC_SWISS_LV95 = 137, IDC_SWISS_EASTING = 103, IDC_SWISS_NORTHING = 104,
    IDC_SP_NAD27 = 114, IDC_SP_NAD83 = 115, IDC_SP_NUMBER = 800, IDC_SP_NAME = 801,
};

// An angle field is a one-tab control holding its degree-minute-second page.
constexpr int kLabelX = 4, kFieldX = 84, kRow = 17, kAngleRow = 40;

TDialogRes PageTemplate(const VPageInfo& info) {
    TDialogRes res{"", 240, 330, false, {}};
    auto& c = res.Controls;
    c.push_back({TControlKind::Static, -1, info.kind == VPageKind::StatePlane ? "S&hort Name" : "&Short Name", kLabelX,
                 6, 78, 9});
    c.push_back({TControlKind::Edit, IDC_SHORT, "", kFieldX, 4, 70, 12});
    c.push_back({TControlKind::Static, -1, "Long &Name", kLabelX, 6 + kRow, 78, 9});
    c.push_back({TControlKind::Edit, IDC_LONG, "", kFieldX, 4 + kRow, 150, 12});
    int y = 4 + 2 * kRow + 6;
    for (const VPageField& f : info.fields) {
        c.push_back({TControlKind::Static, -1, f.label, kLabelX, y + 2, 78, 9});
        if (info.IsAngle(f))
            c.push_back({TControlKind::Frame, f.control, "", kFieldX, y, 150, kAngleRow - 2});
        else
            c.push_back({TControlKind::Edit, f.control, "", kFieldX, y, 80, 12});
        y += info.IsAngle(f) ? kAngleRow : kRow;
    }
    switch (info.kind) {
    case VPageKind::Utm:
        c.push_back({TControlKind::RadioButton, IDC_UTM_AUTO, "&Auto", kLabelX, y, 60, 10});
        c.push_back({TControlKind::RadioButton, IDC_UTM_MANUAL, "&Manual", kLabelX, y + kRow, 60, 10});
        c.push_back({TControlKind::Frame, IDC_UTM_MERIDIAN, "", kFieldX, y + kRow, 150, kAngleRow - 2});
        c.push_back({TControlKind::Static, -1, "&Hemisphere", kLabelX + 12, y + kRow + kAngleRow + 2, 60, 9});
        c.push_back({TControlKind::ComboList, IDC_UTM_HEMISPHERE, "", kFieldX, y + kRow + kAngleRow, 50, 14});
        c.push_back({TControlKind::RadioButton, IDC_UTM_ZONE, "&Zone", kLabelX, y + 2 * kRow + kAngleRow, 60, 10});
        c.push_back({TControlKind::ComboBox, IDC_UTM_ZONE_LIST, "", kFieldX, y + 2 * kRow + kAngleRow, 40, 14});
        c.push_back({TControlKind::Static, -1, "H&emisphere", kLabelX + 12, y + 3 * kRow + kAngleRow + 2, 60, 9});
        c.push_back({TControlKind::ComboList, IDC_UTM_ZONE_HEMISPHERE, "", kFieldX, y + 3 * kRow + kAngleRow, 50, 14});
        c.push_back({TControlKind::Static, -1, "Scale 0.9996", kLabelX, y + 4 * kRow + kAngleRow + 2, 100, 9});
        break;
    case VPageKind::Swiss:
        c.push_back({TControlKind::RadioButton, IDC_SWISS_LV95, "&Swiss LV95", kLabelX, y, 70, 10});
        c.push_back({TControlKind::RadioButton, IDC_SWISS_LV03, "Swiss LV03", kLabelX + 80, y, 70, 10});
        c.push_back({TControlKind::Static, -1, "Origin 46 57 08.66 N, 7 26 22.50 E", kLabelX, y + kRow, 200, 9});
        c.push_back({TControlKind::Static, -1, "False Easting (m)", kLabelX, y + 2 * kRow, 78, 9});
        c.push_back({TControlKind::Static, IDC_SWISS_EASTING, "", kFieldX, y + 2 * kRow, 80, 9});
        c.push_back({TControlKind::Static, -1, "False Northing (m)", kLabelX, y + 3 * kRow, 78, 9});
        c.push_back({TControlKind::Static, IDC_SWISS_NORTHING, "", kFieldX, y + 3 * kRow, 80, 9});
        break;
    case VPageKind::StatePlane:
        c.push_back({TControlKind::RadioButton, IDC_SP_NAD83, "State &Plane NAD83", kLabelX, y, 90, 10});
        c.push_back({TControlKind::RadioButton, IDC_SP_NAD27, "&State Plane NAD27", kLabelX + 100, y, 90, 10});
        c.push_back({TControlKind::Static, -1, "State Plane &Zone", kLabelX, y + kRow + 2, 78, 9});
        c.push_back({TControlKind::ComboList, IDC_SP_NUMBER, "", kLabelX, y + 2 * kRow, 50, 14});
        c.push_back({TControlKind::ComboList, IDC_SP_NAME, "", kLabelX + 56, y + 2 * kRow, 170, 14});
        break;
    default:
        break;
    }
    if (info.fixedText) c.push_back({TControlKind::Static, -1, info.fixedText, kLabelX, y + 4, 230, 30});
    return res;
}

TDialogRes DmsTemplate(bool hemisphere) {
    return TDialogRes{"", 146, 15, false, {
        {TControlKind::Edit, IDC_DMS_DEGREES, "", 0, 0, 26, 12},
        {TControlKind::Edit, IDC_DMS_MINUTES, "", 28, 0, 22, 12},
        {TControlKind::Edit, IDC_DMS_SECONDS, "", 52, 0, 48, 12},
        {TControlKind::ComboList, IDC_DMS_HEMISPHERE, "", 102, 0, 40, 14, 0, !hemisphere},
    }};
}

int DmsKind(VFieldKind k) {
    return k == VFieldKind::Latitude || k == VFieldKind::AngleLatitude ? kDMSLatitude : kDMSLongitude;
}

int DmsTemplateOf(VFieldKind k) {
    return k == VFieldKind::Latitude || k == VFieldKind::Longitude ? IDD_DMS_HEMISPHERE : IDD_DMS_ANGLE;
}

// The angle fields' tab controls only frame their page: no row of tabs.
TSftTabs* FramingTabs(TWindow* page, int id) {
    auto* tabs = new TSftTabs(page, id);
    tabs->HideTabRow();
    return tabs;
}

}  // namespace

void VProjectionDPage::AddTemplates(TModule& module) {
    for (const int16_t type : {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 20, 23, 51, 55, 56, 57, 58, 59, 0x7fff}) {
        const VPageInfo* info = PageInfoForType(type);
        module.AddDialog(info->dialog, PageTemplate(*info));
    }
    module.AddDialog(IDD_DMS_HEMISPHERE, DmsTemplate(true));
    module.AddDialog(IDD_DMS_ANGLE, DmsTemplate(false));
}

VProjectionDPage::VProjectionDPage(TWindow* parent, VProjectionPageRules& rules, std::function<void()> hostChanged,
                                   TModule* module)
    : TSftTabsPage(parent, rules.Info().dialog, module), rules_(rules), hostChanged_(std::move(hostChanged)),
      shortName_(new TEdit(this, IDC_SHORT, 12)), longName_(new TEdit(this, IDC_LONG, 60)) {
    shortName_->SetValidator(new TFilterValidator(TCharSet(" -~")));
    longName_->SetValidator(new TFilterValidator(TCharSet(" -~")));
    const VPageInfo& info = rules.Info();
    for (const VPageField& f : info.fields) {
        if (info.IsAngle(f)) {
            angles_[f.control] = {FramingTabs(this, f.control),
                                  new VDMSDPage(this, DmsTemplateOf(f.kind), DmsKind(f.kind), 5)};
            continue;
        }
        double lo = 0, hi = 0;
        FieldBounds(info, f, &lo, &hi);
        auto* edit = new TEdit(this, f.control, static_cast<unsigned>(f.textLimit));
        edit->SetValidator(new TFloatValidator(lo, hi, -1));
        edits_[f.control] = edit;
    }
    if (info.kind == VPageKind::Utm) {
        utmMeridianTabs_ = FramingTabs(this, IDC_UTM_MERIDIAN);
        utmMeridian_ = new VDMSDPage(this, IDD_DMS_HEMISPHERE, kDMSLongitude, 5);
        utmZone_ = new TComboBox(this, IDC_UTM_ZONE_LIST);
        utmHemisphere_ = new TComboBox(this, IDC_UTM_HEMISPHERE);
        utmZoneHemisphere_ = new TComboBox(this, IDC_UTM_ZONE_HEMISPHERE);
    }
    if (info.kind == VPageKind::StatePlane) {
        statePlane_ = dynamic_cast<VStatePlanePageRules*>(&rules);
        zoneNumbers_ = new TComboBox(this, IDC_SP_NUMBER);
        zoneNames_ = new TComboBox(this, IDC_SP_NAME);
    }
    if (info.kind == VPageKind::StatePlane) longName_->SetReadOnly(true);
}

void VProjectionDPage::SetupWindow() {
    TSftTabsPage::SetupWindow();
    for (auto& [control, field] : angles_) {
        field.first->AddTab("");
        field.first->SetTabPage(0, field.second);
        ActivateTabs(0, field.first);
    }
    if (utmMeridianTabs_) {
        utmMeridianTabs_->AddTab("");
        utmMeridianTabs_->SetTabPage(0, utmMeridian_);
        ActivateTabs(0, utmMeridianTabs_);
        for (int zone = 1; zone <= 60; ++zone) utmZone_->AddString(std::to_string(zone));
        for (TComboBox* box : {utmHemisphere_, utmZoneHemisphere_}) {
            box->AddString("North");
            box->AddString("South");
        }
    }
    if (statePlane_) ::owl::EnableWindow(longName_->GetHandle(), false);
    ShowState();
}

void VProjectionDPage::ShowZones() {
    zoneNumbers_->ClearList();
    zoneNames_->ClearList();
    for (const auto& n : statePlane_->Numbers()) zoneNumbers_->AddString(n);
    for (const auto& n : statePlane_->Names()) zoneNames_->AddString(n.substr(0, 59));
    zoneNumbers_->SetSelIndex(statePlane_->SelectedNumber());
    zoneNames_->SetSelIndex(statePlane_->SelectedName());
    CheckDlgButton(IDC_SP_NAD83, statePlane_->Nad83());
    CheckDlgButton(IDC_SP_NAD27, !statePlane_->Nad83());
}

void VProjectionDPage::ShowState() {
    const VPageState& s = rules_.State();
    shortName_->SetText(s.shortName);
    longName_->SetText(s.longName);
    for (auto& [control, edit] : edits_) edit->SetText(s.texts.count(control) ? s.texts.at(control) : "");
    for (auto& [control, field] : angles_) {
        field.second->SetAngle(s.angles.count(control) ? s.angles.at(control) : 0.0);
        if (rules_.Info().anglesLocked || (rules_.Info().latitudeLocked && control == 932))
            field.second->EnableControls(false);
    }
    switch (rules_.Info().kind) {
    case VPageKind::Utm:
        CheckDlgButton(IDC_UTM_AUTO, s.utmMode == VUtmMode::Auto);
        CheckDlgButton(IDC_UTM_MANUAL, s.utmMode == VUtmMode::Manual);
        CheckDlgButton(IDC_UTM_ZONE, s.utmMode == VUtmMode::Zone);
        utmMeridian_->SetAngle(s.utmCentralMeridian);
        utmHemisphere_->SetSelIndex(s.utmManualNorth ? 0 : 1);
        utmZone_->SetText(s.utmZoneText);
        utmZoneHemisphere_->SetSelIndex(s.utmZoneNorth ? 0 : 1);
        break;
    case VPageKind::Swiss:
        CheckDlgButton(IDC_SWISS_LV95, s.swissLv95);
        CheckDlgButton(IDC_SWISS_LV03, !s.swissLv95);
        SetDlgItemText(IDC_SWISS_EASTING, s.swissLv95 ? "2600000" : "600000");
        SetDlgItemText(IDC_SWISS_NORTHING, s.swissLv95 ? "1200000" : "200000");
        break;
    case VPageKind::StatePlane:
        ShowZones();
        break;
    default:
        break;
    }
}

void VProjectionDPage::ReadState() {
    VPageState& s = rules_.State();
    s.shortName = shortName_->GetText();
    s.longName = longName_->GetText();
    for (auto& [control, edit] : edits_) s.texts[control] = edit->GetText();
    for (auto& [control, field] : angles_) s.angles[control] = field.second->GetAngle();
    if (rules_.Info().kind == VPageKind::Utm) {
        s.utmMode = IsDlgButtonChecked(IDC_UTM_MANUAL) ? VUtmMode::Manual
                    : IsDlgButtonChecked(IDC_UTM_ZONE) ? VUtmMode::Zone
                                                        : VUtmMode::Auto;
        s.utmCentralMeridian = utmMeridian_->GetAngle();
        s.utmManualNorth = utmHemisphere_->GetSelIndex() != 1;
        s.utmZoneText = utmZone_->GetText();
        s.utmZoneNorth = utmZoneHemisphere_->GetSelIndex() != 1;
    }
}

TResult VProjectionDPage::EvCommand(unsigned id, HWND control, unsigned notifyCode) {
    const VPageKind kind = rules_.Info().kind;
    if (kind == VPageKind::Swiss && notifyCode == BN_CLICKED && (id == IDC_SWISS_LV03 || id == IDC_SWISS_LV95)) {
        rules_.SelectSwiss(id == IDC_SWISS_LV95);
        ShowState();
        if (hostChanged_) hostChanged_();
        return 0;
    }
    if (statePlane_ && notifyCode == BN_CLICKED && (id == IDC_SP_NAD27 || id == IDC_SP_NAD83)) {
        ReadState();
        statePlane_->FillZones(id == IDC_SP_NAD83);
        ShowState();
        if (hostChanged_) hostChanged_();
        return 0;
    }
    if (statePlane_ && notifyCode == CBN_SELCHANGE && (id == IDC_SP_NUMBER || id == IDC_SP_NAME)) {
        if (id == IDC_SP_NUMBER)
            statePlane_->SelectNumber(zoneNumbers_->GetSelIndex());
        else
            statePlane_->SelectName(zoneNames_->GetSelIndex());
        ShowState();
        return 0;
    }
    return TSftTabsPage::EvCommand(id, control, notifyCode);
}

VDMSDPage* VProjectionDPage::Angle(int control) const {
    const auto it = angles_.find(control);
    if (it != angles_.end()) return it->second.second;
    return control == IDC_UTM_MERIDIAN ? utmMeridian_ : nullptr;
}

TEdit* VProjectionDPage::Field(int control) const {
    const auto it = edits_.find(control);
    return it == edits_.end() ? nullptr : it->second;
}

void VProjectionDPage::FocusControl(int control) {
    if (TWindow* w = TWindow::GetWindowPtr(GetDlgItem(control))) w->SetFocus();
}
