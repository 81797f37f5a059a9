/*
 * Lets the user give a UTM definition in one of three modes, each edited on a sub-page of its own.
 * ShowState hands the state's values to the sub-page of its mode and then brings that one forward;
 * ReadState asks the sub-page of the checked radio button to write its values and its mode back.
 * The manual and zone sub-pages keep their values in fields until they have a window, and from
 * then on the controls are read. The sub-page templates must be in the module before the sub-pages
 * get their windows.
 */
#include "win/project/dialogs/prjutm.h"

#include <cstdlib>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/module.h"
#include "win/owlext/sfttabs/sfttabs.h"
#include "win/project/dialogs/prjres.h"

using namespace owl;

namespace {

// IDC_NORTH and IDC_SOUTH stand in both the manual and the zone template; each sub-page looks them
// up in its own window, so they do not clash.
enum : int {
    IDC_UTM_TABS = 115, IDC_AUTO = 117, IDC_MANUAL = 118, IDC_ZONE = 119,
    IDC_MERIDIAN = 938, IDC_NORTH = 102, IDC_SOUTH = 103, IDC_ZONE_LIST = 800,
};
enum : int { IDD_UTM_AUTO = 12511, IDD_UTM_MANUAL = 12512, IDD_UTM_ZONE = 12513 };
constexpr int kZones = 60;

}  // namespace

// Automatic

VProjectionUTMAutoDPage::VProjectionUTMAutoDPage(TWindow* parent, TModule* module)
    : TSftTabsPage(parent, IDD_UTM_AUTO, module) {}

// Manual

VProjectionUTMManualDPage::VProjectionUTMManualDPage(TWindow* parent, TModule* module)
    : TSftTabsPage(parent, IDD_UTM_MANUAL, module), meridianTabs_(new TSftTabs(this, IDC_MERIDIAN)),
      meridian_(new VDMSDPage(this, IDD_DMS_HEMISPHERE, kDMSLongitude, 5)) {
    // The control just frames the one angle page; a row of tabs would push the page's edits down.
    meridianTabs_->HideTabRow();
}

void VProjectionUTMManualDPage::SetupWindow() {
    TSftTabsPage::SetupWindow();
    meridianTabs_->AddTab("");
    meridianTabs_->SetTabPage(0, meridian_);
    ActivateTabs(0, meridianTabs_);
    Show();
}

void VProjectionUTMManualDPage::Show() {
    meridian_->SetAngle(centralMeridian_);
    CheckDlgButton(north_ ? IDC_NORTH : IDC_SOUTH, true);
}

// The values are kept in the fields even when there is a window, so that Show has one source.
void VProjectionUTMManualDPage::SetDefinition(const VPageState& s) {
    centralMeridian_ = s.utmCentralMeridian;
    north_ = s.utmManualNorth;
    if (GetHandle()) Show();
}

// Without a window the values go back as SetDefinition gave them. With one, north is whatever is
// not checked as south, so no button checked counts as north.
void VProjectionUTMManualDPage::GetDefinition(VPageState& s) const {
    s.utmMode = VUtmMode::Manual;
    s.utmCentralMeridian = GetHandle() ? meridian_->GetAngle() : centralMeridian_;
    s.utmManualNorth = GetHandle() ? !IsDlgButtonChecked(IDC_SOUTH) : north_;
}

// Zone

VProjectionUTMZoneDPage::VProjectionUTMZoneDPage(TWindow* parent, TModule* module)
    : TSftTabsPage(parent, IDD_UTM_ZONE, module), zones_(new TComboBox(this, IDC_ZONE_LIST)) {}

bool VProjectionUTMZoneDPage::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(IDC_NORTH, &VProjectionUTMZoneDPage::SyncHemisphere),
        OnCommand(IDC_SOUTH, &VProjectionUTMZoneDPage::SyncHemisphere),
    };
    return table.Find(*this, info) || TSftTabsPage::Find(info);
}

void VProjectionUTMZoneDPage::SetupWindow() {
    TSftTabsPage::SetupWindow();
    // Added in order, so that index i is zone i + 1.
    for (int zone = 1; zone <= kZones; ++zone) zones_->AddString(std::to_string(zone));
    Show();
}

// An index with no line in the list, such as -1, or 74 from a zone text of "75", empties both the
// selection and the text.
void VProjectionUTMZoneDPage::Show() {
    if (zoneIndex_ >= 0 && zoneIndex_ < kZones) {
        zones_->SetSelIndex(zoneIndex_);
    } else {
        zones_->SetSelIndex(-1);
        zones_->SetText("");
    }
    CheckDlgButton(north_ ? IDC_NORTH : IDC_SOUTH, true);
    SyncHemisphere();
}

// Writes both buttons from the North one, so with neither checked South gets checked. It runs on a
// click and at the end of Show, and does nothing before there is a window.
void VProjectionUTMZoneDPage::SyncHemisphere() {
    if (!GetHandle()) return;
    const bool north = IsDlgButtonChecked(IDC_NORTH);
    CheckDlgButton(IDC_NORTH, north);
    CheckDlgButton(IDC_SOUTH, !north);
}

void VProjectionUTMZoneDPage::SetDefinition(const VPageState& s) {
    // The state keeps the zone as the list's text: empty with no zone chosen.
    const long zone = s.utmZoneText.empty() ? 0 : std::atol(s.utmZoneText.c_str());
    // "18" gives index 17; an empty text, or one that atol reads as 0, gives -1.
    zoneIndex_ = zone > 0 ? static_cast<int>(zone - 1) : -1;
    north_ = s.utmZoneNorth;
    if (GetHandle()) Show();
}

void VProjectionUTMZoneDPage::GetDefinition(VPageState& s) const {
    s.utmMode = VUtmMode::Zone;
    if (GetHandle()) {
        // Text typed into the box is passed on as it stands, up to 30 characters; it is not
        // checked against the list here.
        s.utmZoneText = zones_->GetText().substr(0, 30);
        s.utmZoneNorth = IsDlgButtonChecked(IDC_NORTH);
    } else {
        s.utmZoneText = zoneIndex_ >= 0 ? std::to_string(zoneIndex_ + 1) : std::string();
        s.utmZoneNorth = north_;
    }
}

// The UTM page

void VProjectionUTMDPage::AddControls(TDialogRes& res, int y) {
    auto& c = res.Controls;
    c.push_back({TControlKind::RadioButton, IDC_AUTO, "&Auto", kLabelX, y, 50, 10});
    c.push_back({TControlKind::RadioButton, IDC_MANUAL, "&Manual", kLabelX + 56, y, 50, 10});
    c.push_back({TControlKind::RadioButton, IDC_ZONE, "&Zone", kLabelX + 112, y, 50, 10});
    c.push_back({TControlKind::Frame, IDC_UTM_TABS, "", kLabelX, y + 14, 232, 86});
    c.push_back({TControlKind::Static, -1, "Scale", kLabelX, y + 106, 40, 9});
    c.push_back({TControlKind::Static, -1, "0.9996", kLabelX + 44, y + 106, 40, 9});
}

void VProjectionUTMDPage::AddSubPageTemplates(TModule& module) {
    module.AddDialog(IDD_UTM_AUTO, TDialogRes{"", 222, 62, false, {
        {TControlKind::Static, -1,
         "In Automatic mode, the zone number is automatically computed using the first position.", 6, 8, 210, 30},
    }});
    module.AddDialog(IDD_UTM_MANUAL, TDialogRes{"", 222, 62, false, {
        {TControlKind::Static, -1, "Deg.", 62, 4, 24, 9},
        {TControlKind::Static, -1, "Min.", 90, 4, 22, 9},
        {TControlKind::Static, -1, "Sec.", 114, 4, 40, 9},
        {TControlKind::Frame, IDC_MERIDIAN, "", 60, 14, 150, 20},
        {TControlKind::Static, -1, "&Hemisphere", 6, 42, 50, 9},
        {TControlKind::RadioButton, IDC_NORTH, "North", 60, 41, 40, 10},
        {TControlKind::RadioButton, IDC_SOUTH, "South", 104, 41, 40, 10},
    }});
    module.AddDialog(IDD_UTM_ZONE, TDialogRes{"", 222, 62, false, {
        {TControlKind::Static, -1, "&Zone Number", 6, 10, 50, 9},
        {TControlKind::ComboBox, IDC_ZONE_LIST, "", 60, 8, 40, 14},
        {TControlKind::Static, -1, "&Hemisphere", 6, 32, 50, 9},
        {TControlKind::RadioButton, IDC_NORTH, "North", 60, 31, 40, 10},
        {TControlKind::RadioButton, IDC_SOUTH, "South", 104, 31, 40, 10},
    }});
}

VProjectionUTMDPage::VProjectionUTMDPage(TWindow* parent, VProjectionPageRules& rules,
                                         std::function<void()> hostChanged, TModule* module)
    : VProjectionDPage(parent, rules, std::move(hostChanged), module), tabs_(new TSftTabs(this, IDC_UTM_TABS)) {}

bool VProjectionUTMDPage::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(IDC_AUTO, &VProjectionUTMDPage::SelectAuto),
        OnCommand(IDC_MANUAL, &VProjectionUTMDPage::SelectManual),
        OnCommand(IDC_ZONE, &VProjectionUTMDPage::SelectZone),
    };
    return table.Find(*this, info) || VProjectionDPage::Find(info);
}

void VProjectionUTMDPage::SetupOwnControls() {
    // Made once and reused if setup runs again; the tabs and their indexes are taken anew each
    // time.
    if (!auto_) {
        auto_ = new VProjectionUTMAutoDPage(this);
        manual_ = new VProjectionUTMManualDPage(this);
        zone_ = new VProjectionUTMZoneDPage(this);
    }
    autoTab_ = tabs_->AddTab("&Automatic");
    tabs_->SetTabPage(autoTab_, auto_);
    manualTab_ = tabs_->AddTab("&Manual");
    tabs_->SetTabPage(manualTab_, manual_);
    zoneTab_ = tabs_->AddTab("&Zone");
    tabs_->SetTabPage(zoneTab_, zone_);
    ActivateTabs(autoTab_, tabs_);
    SelectAuto();
}

// Setting all three buttons leaves one checked even when the call comes from code and not from a
// click.
void VProjectionUTMDPage::Select(int radio, int tab) {
    for (const int id : {IDC_AUTO, IDC_MANUAL, IDC_ZONE}) CheckDlgButton(id, id == radio);
    tabs_->SelectAsUser(tab);
}

void VProjectionUTMDPage::SelectAuto() { Select(IDC_AUTO, autoTab_); }
void VProjectionUTMDPage::SelectManual() { Select(IDC_MANUAL, manualTab_); }
void VProjectionUTMDPage::SelectZone() { Select(IDC_ZONE, zoneTab_); }

void VProjectionUTMDPage::ShowState() {
    VProjectionDPage::ShowState();
    if (!auto_) return;  // before the window: the sub-pages are made with it
    const VPageState& s = Rules().State();
    // The values are read before the tab comes forward, so a sub-page made by
    // coming forward shows them.
    switch (s.utmMode) {
    case VUtmMode::Auto:
        auto_->SetDefinition(s);
        SelectAuto();
        break;
    case VUtmMode::Manual:
        manual_->SetDefinition(s);
        SelectManual();
        break;
    case VUtmMode::Zone:
        // The other sub-pages are not touched by this: a zone page that was given no values stands
        // at zone 1 north when the user turns to it.
        zone_->SetDefinition(s);
        SelectZone();
        break;
    }
}

void VProjectionUTMDPage::ReadState() {
    VProjectionDPage::ReadState();
    VPageState& s = Rules().State();
    // With no sub-pages yet, the UTM values in the state stay as they are.
    if (!auto_) return;
    if (IsDlgButtonChecked(IDC_AUTO))
        auto_->GetDefinition(s);
    else if (IsDlgButtonChecked(IDC_MANUAL))
        manual_->GetDefinition(s);
    else
        zone_->GetDefinition(s);
}

// The meridian field belongs to the manual sub-page, so it is answered here; before the sub-pages
// exist the base page answers.
VDMSDPage* VProjectionUTMDPage::Angle(int control) const {
    return control == IDC_MERIDIAN && manual_ ? manual_->Meridian() : VProjectionDPage::Angle(control);
}
