/*
 * Shows one coordinate on a tab page, as two angles or as easting and northing, and reads back
 * what the user typed over. SetCoordinate stores the value and, once the window exists, writes it
 * to the fields; the height and grid fields also keep the written text, and a field counts as
 * modified when its text differs. The base page handles the height and leaves the position to the
 * derived tab through ShowPosition. An edit of the height travels up by message, from the field to
 * the page and on to the page's parent.
 */
#include "win/project/dialogs/coordsub.h"

#include <wx/window.h>

#include "platform/ui/controls.h"
#include "win/owlext/dlgpdms/dlgpdms.h"
#include "win/owlext/sfttabs/sfttabs.h"
#include "win/owlext/validatr/floatval.h"
#include "win/project/dialogs/prjres.h"
#include "win/project/rules/pagerules.h"

using namespace owl;

namespace {

enum : int {
    IDC_HEIGHT = 120,
    IDC_EASTING = 130,
    IDC_NORTHING = 121,
    IDC_ZONE = 131,
    // The label has no control object of its own; ShowZone reaches it through GetDlgItem with this
    // id.
    IDC_ZONE_LABEL = 5124,
    IDC_LAT = 932,
    IDC_LON = 935
};

std::string Fixed3(double v) { return sFormatFixed(v, 3); }

}  // namespace

void VHeightEdit::SetupWindow() {
    VEdit::SetupWindow();
    HWND handle = GetHandle();
    // The handler runs before the edit inserts the character, and without Skip the edit would not
    // get it at all.
    handle->Bind(wxEVT_CHAR, [this, handle](wxKeyEvent& e) {
        e.Skip();
        // Told once the edit has taken the character.
        handle->CallAfter([this, handle] {
            // The call runs later, when this object may have another window or none, so the handle
            // is compared before anyone is told.
            if (GetHandle() == handle) TellEdited();
        });
    });
}

void VHeightEdit::TellEdited() {
    if (GetParent()) GetParent()->SendMessage(WM_COORDINATE_EDITED);
}

VSftTabsPageCoordinate::VSftTabsPageCoordinate(TWindow* parent, int resId, bool showHeight, TModule* module)
    : TSftTabsPage(parent, resId, module), showHeight_(showHeight), height_(new VHeightEdit(this, IDC_HEIGHT, 12)) {
    height_->SetValidator(new TFloatValidator(-5000.0, 100000.0, -1));
}

// The page passes the news on to the dialog that embeds it.
TResult VSftTabsPageCoordinate::DefaultProcessing(TMsgId msg, TParam1 p1, TParam2 p2) {
    // SendMessage hands back the parent's answer; a page without a parent answers 0.
    if (msg == WM_COORDINATE_EDITED) return GetParent() ? GetParent()->SendMessage(msg, p1, p2) : 0;
    if (msg == WM_CHILDINVALID) {
        EvValidatePending();
        // An invalid edit of the page still reports itself (the dialog default).
        return TSftTabsPage::DefaultProcessing(msg, p1, p2);
    }
    return TSftTabsPage::DefaultProcessing(msg, p1, p2);
}

// Posted, not sent, so the parent handles it after the current message is finished.
void VSftTabsPageCoordinate::EvValidatePending() {
    // No handle in the second parameter: the parent passes it to no field.
    if (GetParent()) GetParent()->PostMessage(WM_CHILDINVALID, static_cast<TParam1>(Attr.Id), 0);
}

void VSftTabsPageCoordinate::EnableControls(bool enable) {
    height_->SetReadOnly(!enable);
    height_->EnableWindow(enable);
}

void VSftTabsPageCoordinate::Enable(bool enable) {
    EnableWindow(enable);
    EnableControls(enable);
}

void VSftTabsPageCoordinate::SetupWindow() {
    TSftTabsPage::SetupWindow();
    // The derived tab prepares its controls first because SetCoordinate ends in ShowPosition,
    // which writes to them. A coordinate given before the window existed waits in shown_ and
    // appears here.
    SetupOwnControls();
    if (!showHeight_) height_->ShowWindow(0);
    SetCoordinate(shown_);
}

void VSftTabsPageCoordinate::SetCoordinate(const VCoordinate& c) {
    shown_ = c;
    if (!GetHandle()) return;
    // The text is kept as the baseline for IsModified, so a new coordinate also clears the
    // modified state of the height.
    shownHeight_ = Fixed3(c.z);
    height_->SetText(shownHeight_);
    ShowPosition(c);
}

VCoordinate VSftTabsPageCoordinate::GetCoordinate() const {
    VCoordinate c = shown_;
    if (height_->GetText() != shownHeight_) c.z = dReadFieldNumber(height_->GetText());
    return c;
}

bool VSftTabsPageCoordinate::IsModified() const { return height_->GetText() != shownHeight_; }

std::optional<VCoordinate> VSftTabsPageCoordinate::Typed() const {
    // IsModified and GetCoordinate are virtual, so the answer covers the derived tab's fields too;
    // without a window there are no fields to read.
    if (!GetHandle() || !IsModified()) return std::nullopt;
    return GetCoordinate();
}

VCoordinateLatLonDPage::VCoordinateLatLonDPage(TWindow* parent, bool showHeight, TModule* module)
    : VSftTabsPageCoordinate(parent, IDD_COORD_LATLON, showHeight, module), latitudeTabs_(new TSftTabs(this, IDC_LAT)),
      longitudeTabs_(new TSftTabs(this, IDC_LON)), latitude_(new VDMSDPage(this, IDD_COORD_DMS, kDMSLatitude, 5)),
      longitude_(new VDMSDPage(this, IDD_COORD_DMS, kDMSLongitude, 5)) {}

void VCoordinateLatLonDPage::SetupOwnControls() {
    latitudeTabs_->AddTab("Lat");
    latitudeTabs_->SetTabPage(0, latitude_);
    ActivateTabs(0, latitudeTabs_);
    longitudeTabs_->AddTab("Lon");
    longitudeTabs_->SetTabPage(0, longitude_);
    ActivateTabs(0, longitudeTabs_);
}

// x holds the longitude and y the latitude.
void VCoordinateLatLonDPage::ShowPosition(const VCoordinate& c) {
    latitude_->SetAngle(c.y);
    longitude_->SetAngle(c.x);
}

VCoordinate VCoordinateLatLonDPage::GetCoordinate() const {
    VCoordinate c = VSftTabsPageCoordinate::GetCoordinate();
    // A change to either angle reads both back, so the pair always comes from the same source.
    if (latitude_->IsModified() || longitude_->IsModified()) {
        c.x = longitude_->GetAngle();
        c.y = latitude_->GetAngle();
    }
    return c;
}

bool VCoordinateLatLonDPage::IsModified() const {
    return VSftTabsPageCoordinate::IsModified() || latitude_->IsModified() || longitude_->IsModified();
}

void VCoordinateLatLonDPage::EnableControls(bool enable) {
    VSftTabsPageCoordinate::EnableControls(enable);
    latitude_->EnableControls(enable);
    longitude_->EnableControls(enable);
}

VCoordinateXYDPage::VCoordinateXYDPage(TWindow* parent, bool showHeight, TModule* module)
    : VSftTabsPageCoordinate(parent, IDD_COORD_XY, showHeight, module), easting_(new TEdit(this, IDC_EASTING, 14)),
      northing_(new TEdit(this, IDC_NORTHING, 14)), zone_(new TEdit(this, IDC_ZONE, 4)) {
    // The zone gets no number validator because it holds text such as "32N".
    for (TEdit* e : {easting_, northing_}) e->SetValidator(new TFloatValidator(-100000000.0, 100000000.0, 3));
}

// Repeats a ShowZone call made before the window existed, which could only store the text.
void VCoordinateXYDPage::SetupOwnControls() { ShowZone(shownZone_); }

void VCoordinateXYDPage::ShowZone(const std::string& zone) {
    shownZone_ = zone;
    if (!GetHandle()) return;
    zone_->SetText(zone);
    for (HWND control : {zone_->GetHandle(), GetDlgItem(IDC_ZONE_LABEL)})
        if (control) control->Show(!zone.empty());
}

// A hidden zone never counts as modified, whatever its field holds.
bool VCoordinateXYDPage::IsZoneModified() const { return IsZoneShown() && zone_->GetText() != shownZone_; }

void VCoordinateXYDPage::ShowPosition(const VCoordinate& c) {
    shownEasting_ = Fixed3(c.x);
    shownNorthing_ = Fixed3(c.y);
    easting_->SetText(shownEasting_);
    northing_->SetText(shownNorthing_);
}

VCoordinate VCoordinateXYDPage::GetCoordinate() const {
    VCoordinate c = VSftTabsPageCoordinate::GetCoordinate();
    // As with the angles, one changed field means that both are parsed; with neither changed, x
    // and y keep the digits that three decimals cannot show.
    if (easting_->GetText() != shownEasting_ || northing_->GetText() != shownNorthing_) {
        c.x = dReadFieldNumber(easting_->GetText());
        c.y = dReadFieldNumber(northing_->GetText());
    }
    return c;
}

// The zone counts here although GetCoordinate does not return it. After a change of the zone
// alone, Typed gives the unchanged position, and the caller has to read the zone separately.
bool VCoordinateXYDPage::IsModified() const {
    return VSftTabsPageCoordinate::IsModified() || easting_->GetText() != shownEasting_ ||
           northing_->GetText() != shownNorthing_ || IsZoneModified();
}

void VCoordinateXYDPage::EnableControls(bool enable) {
    VSftTabsPageCoordinate::EnableControls(enable);
    for (TEdit* e : {easting_, northing_, zone_}) e->EnableWindow(enable);
}
