#include "win/project/dialogs/coordpage.h"

#include <cstdlib>
#include <filesystem>

#include <wx/window.h>

#include "indep/project/hlpproj.h"
#include "platform/ui/controls.h"
#include "win/project/hlpprojc.h"
#include "win/owlext/sfttabs/sfttabs.h"
#include "win/owlext/validatr/floatval.h"
#include "win/project/dialogs/msgwin.h"
#include "win/project/dialogs/prjres.h"
#include "win/project/dialogs/prjsel.h"
#include "win/project/rules/pagerules.h"
#include "win/project/rules/projlist.h"

using namespace owl;

namespace {

enum : int { IDC_PROJECTIONS = 400, IDC_BUTTON = 500, IDC_TABS = 600, IDC_HEIGHT = 120, IDC_EASTING = 130,
             IDC_NORTHING = 121, IDC_LAT = 932, IDC_LON = 935 };

std::string Fixed3(double v) { return sFormatFixed(v, 3); }

}  // namespace

void VHeightEdit::SetupWindow() {
    VEdit::SetupWindow();
    HWND handle = GetHandle();
    handle->Bind(wxEVT_CHAR, [this, handle](wxKeyEvent& e) {
        e.Skip();
        // Told once the edit has taken the character.
        handle->CallAfter([this, handle] {
            if (GetHandle() == handle) TellEdited();
        });
    });
}

void VHeightEdit::TellEdited() {
    if (GetParent()) GetParent()->SendMessage(WM_COORDINATE_EDITED);
}

// The page passes the news on to the dialog that embeds it.
TResult VCoordinateSubPage::DefaultProcessing(TMsgId msg, TParam1 p1, TParam2 p2) {
    if (msg == WM_COORDINATE_EDITED) return GetParent() ? GetParent()->SendMessage(msg, p1, p2) : 0;
    return TSftTabsPage::DefaultProcessing(msg, p1, p2);
}

TResult VCoordinateDPage::DefaultProcessing(TMsgId msg, TParam1 p1, TParam2 p2) {
    if (msg == WM_COORDINATE_EDITED) return GetParent() ? GetParent()->SendMessage(msg, p1, p2) : 0;
    return TSftTabsPage::DefaultProcessing(msg, p1, p2);
}

VCoordinateSubPage::VCoordinateSubPage(TWindow* parent, bool geographic, bool showHeight, TModule* module)
    : TSftTabsPage(parent, geographic ? IDD_COORD_LATLON : IDD_COORD_XY, module), geographic_(geographic),
      showHeight_(showHeight), height_(new VHeightEdit(this, IDC_HEIGHT, 12)) {
    height_->SetValidator(new TFloatValidator(-5000.0, 100000.0, -1));
    if (geographic) {
        latitudeTabs_ = new TSftTabs(this, IDC_LAT);
        longitudeTabs_ = new TSftTabs(this, IDC_LON);
        latitude_ = new VDMSDPage(this, IDD_COORD_DMS, kDMSLatitude, 5);
        longitude_ = new VDMSDPage(this, IDD_COORD_DMS, kDMSLongitude, 5);
    } else {
        easting_ = new TEdit(this, IDC_EASTING, 14);
        northing_ = new TEdit(this, IDC_NORTHING, 14);
        for (TEdit* e : {easting_, northing_}) e->SetValidator(new TFloatValidator(-100000000.0, 100000000.0, 3));
    }
}

void VCoordinateSubPage::SetupWindow() {
    TSftTabsPage::SetupWindow();
    if (geographic_) {
        latitudeTabs_->AddTab("Lat");
        latitudeTabs_->SetTabPage(0, latitude_);
        ActivateTabs(0, latitudeTabs_);
        longitudeTabs_->AddTab("Lon");
        longitudeTabs_->SetTabPage(0, longitude_);
        ActivateTabs(0, longitudeTabs_);
    }
    if (!showHeight_) height_->ShowWindow(0);
    Show(shown_);
}

void VCoordinateSubPage::Show(const VCoordinate& c) {
    shown_ = c;
    if (!GetHandle()) return;
    shownTexts_[2] = Fixed3(c.z);
    height_->SetText(shownTexts_[2]);
    if (geographic_) {
        latitude_->SetAngle(c.y);
        longitude_->SetAngle(c.x);
        return;
    }
    shownTexts_[0] = Fixed3(c.x);
    shownTexts_[1] = Fixed3(c.y);
    easting_->SetText(shownTexts_[0]);
    northing_->SetText(shownTexts_[1]);
}

std::optional<VCoordinate> VCoordinateSubPage::Typed() const {
    if (!GetHandle()) return std::nullopt;
    VCoordinate c = shown_;
    bool changed = height_->GetText() != shownTexts_[2];
    if (changed) c.z = dReadFieldNumber(height_->GetText());
    if (geographic_) {
        if (latitude_->IsModified() || longitude_->IsModified()) {
            c.x = longitude_->GetAngle();
            c.y = latitude_->GetAngle();
            changed = true;
        }
    } else if (easting_->GetText() != shownTexts_[0] || northing_->GetText() != shownTexts_[1]) {
        c.x = dReadFieldNumber(easting_->GetText());
        c.y = dReadFieldNumber(northing_->GetText());
        changed = true;
    }
    if (!changed) return std::nullopt;
    return c;
}

VCoordinateDPage::VCoordinateDPage(TWindow* parent, bool showHeight, TModule* module)
    : VCoordinateDPage(parent, showHeight, ProgramProjectionFiles(), nProjectionIdSetting(sProgramSettingsFile()), module) {}

VCoordinateDPage::VCoordinateDPage(TWindow* parent, bool showHeight, VProjectionFiles files, int16_t configuredId,
                                   TModule* module)
    : TSftTabsPage(parent, IDD_COORDINATES, module), files_(std::move(files)),
      messenger_(new VWindowMessenger(this)), combo_(new TComboBox(this, IDC_PROJECTIONS)),
      tabs_(new TSftTabs(this, IDC_TABS)), latlon_(new VCoordinateSubPage(this, true, showHeight)),
      xy_(new VCoordinateSubPage(this, false, showHeight)) {
    vEnsureProjectionDialogResources();
    rules_ = std::make_unique<VCoordinateEntryRules>(files_, configuredId, *messenger_);
}

VCoordinateDPage::~VCoordinateDPage() = default;

void VCoordinateDPage::SetupWindow() {
    TSftTabsPage::SetupWindow();
    tabs_->AddTab("LatLon");
    tabs_->SetTabPage(0, latlon_);
    tabs_->AddTab("XY");
    tabs_->SetTabPage(1, xy_);
    try {
        rules_->Setup();
    } catch (const VXIterProjection& e) {
        throw VXIterProjection(sProjText(kTextProjDataFileMissing, {e.Text()}));
    }
    ActivateTabs(rules_->Geographic() ? 0 : 1, tabs_);
    for (const std::string& text : rules_->EntryTexts()) combo_->AddString(text);
    combo_->SetSelIndex(rules_->CurrentIndex());
    ShowCoordinate();
}

VCoordinateSubPage* VCoordinateDPage::Shown() const { return rules_->Geographic() ? latlon_ : xy_; }

void VCoordinateDPage::ShowCoordinate() {
    if (!GetHandle()) return;
    if (tabs_->GetCurSel() != (rules_->Geographic() ? 0 : 1)) tabs_->SelectAsUser(rules_->Geographic() ? 0 : 1);
    Shown()->Show(rules_->Displayed());
}

void VCoordinateDPage::SetCoordinate(const VCoordinate& wgs84) {
    rules_->SetCoordinate(wgs84);
    ShowCoordinate();
}

bool VCoordinateDPage::GetCoordinate(VCoordinate* out) {
    if (!rules_->GetCoordinate(Shown()->Typed(), out)) return false;
    Shown()->Show(rules_->Displayed());
    return true;
}

bool VCoordinateDPage::IsModified() { return rules_->IsModified(Shown()->Typed().has_value()); }

void VCoordinateDPage::ProjectionChanged() {
    const int index = combo_->GetSelIndex();
    if (!rules_->ChangeProjection(index, Shown()->Typed())) {
        combo_->SetSelIndex(rules_->CurrentIndex());
        return;
    }
    ShowCoordinate();
}

void VCoordinateDPage::CmProjections() {
    const std::optional<VCoordinate> typed = Shown()->Typed();
    const std::string user = std::filesystem::path(files_.definitions).parent_path().string() + "/";
    const std::string system = std::filesystem::path(files_.ellipsoids).parent_path().string() + "/";
    int16_t chosen = rules_->CurrentId();
    bool changed = false;
    if (iExecuteProjectionSelectionDialog(this, {system, user}, chosen, false, &chosen, &changed) != IDOK) return;
    try {
        rules_->ProjectionsEdited(chosen, changed, typed);
    } catch (const VXIterProjection& e) {
        messenger_->Tell(kTextProjDataFileMissing, {e.Text()});
        return;
    }
    combo_->ClearList();
    for (const std::string& text : rules_->EntryTexts()) combo_->AddString(text);
    combo_->SetSelIndex(rules_->CurrentIndex());
    ShowCoordinate();
    combo_->SetFocus();
}

TResult VCoordinateDPage::EvCommand(unsigned id, HWND control, unsigned notifyCode) {
    if (id == IDC_PROJECTIONS && notifyCode == CBN_SELCHANGE) {
        ProjectionChanged();
        return 0;
    }
    if (id == IDC_BUTTON && notifyCode == BN_CLICKED) {
        CmProjections();
        return 0;
    }
    return TSftTabsPage::EvCommand(id, control, notifyCode);
}
