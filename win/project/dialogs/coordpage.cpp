/*
 * Lets the user enter a coordinate in a chosen projection, on a latitude/longitude tab or an XY
 * tab. The page holds the controls, while rules_ holds the point, the list of definitions and the
 * current choice. Changes run in a circle: typed values are read from the shown sub-page and given
 * to rules_, and ShowCoordinate then displays what rules_ holds. Which sub-page counts as shown is
 * decided by rules_, not by the selected tab, and a typed zone must be taken over before the other
 * values are used.
 */
#include "win/project/dialogs/coordpage.h"

#include <cstdlib>
#include <filesystem>

#include "indep/project/hlpproj.h"
#include "indep/project/projdef.h"
#include "platform/ui/controls.h"
#include "win/project/hlpprojc.h"
#include "win/owlext/dlgpdms/dlgpdms.h"
#include "win/owlext/sfttabs/sfttabs.h"
#include "win/project/dialogs/msgwin.h"
#include "win/project/dialogs/prjres.h"
#include "win/project/dialogs/prjsel.h"
#include "win/project/rules/projlist.h"

using namespace owl;

namespace {

enum : int { IDC_PROJECTIONS = 400, IDC_BUTTON = 500, IDC_TABS = 600 };

// The projection button edits the definitions the page lists: the user's
// own copies, never the shipped files.
VProjectionFiles OwnProjectionFiles() {
    // Called for its effect alone, before the file names are asked for; its result is not used.
    ProgramProjectionFolders();
    return ProgramProjectionFiles();
}

}  // namespace

// An edit reported by a sub-page is passed on to this page's parent and its answer returned, or 0
// when there is no parent.
TResult VCoordinateDPage::DefaultProcessing(TMsgId msg, TParam1 p1, TParam2 p2) {
    if (msg == WM_COORDINATE_EDITED) return GetParent() ? GetParent()->SendMessage(msg, p1, p2) : 0;
    return TSftTabsPage::DefaultProcessing(msg, p1, p2);
}

VCoordinateDPage::VCoordinateDPage(TWindow* parent, bool showHeight, TModule* module)
    : VCoordinateDPage(parent, showHeight, OwnProjectionFiles(), nProjectionIdSetting(sProgramSettingsFile()), module) {}

VCoordinateDPage::VCoordinateDPage(TWindow* parent, bool showHeight, VProjectionFiles files, int16_t configuredId,
                                   TModule* module)
    : TSftTabsPage(parent, IDD_COORDINATES, module), files_(std::move(files)),
      messenger_(new VWindowMessenger(this)), combo_(new TComboBox(this, IDC_PROJECTIONS)),
      tabs_(new TSftTabs(this, IDC_TABS)), latlon_(new VCoordinateLatLonDPage(this, showHeight)),
      xy_(new VCoordinateXYDPage(this, showHeight)) {
    vEnsureProjectionDialogResources();
    // Made last because it needs the messenger, and from files_ because the parameter has been
    // moved from by now.
    rules_ = std::make_unique<VCoordinateEntryRules>(files_, configuredId, *messenger_);
}

VCoordinateDPage::~VCoordinateDPage() = default;

void VCoordinateDPage::SetupWindow() {
    TSftTabsPage::SetupWindow();
    // The order is fixed: the rest of the page takes index 0 for geographic definitions and 1 for
    // all others.
    tabs_->AddTab("LatLon");
    tabs_->SetTabPage(0, latlon_);
    tabs_->AddTab("XY");
    tabs_->SetTabPage(1, xy_);
    try {
        rules_->Setup();
    } catch (const VXIterProjection& e) {
        // Same exception type, but its text becomes the full message with the original text filled
        // in.
        throw VXIterProjection(sProjText(kTextProjDataFileMissing, {e.Text()}));
    }
    ActivateTabs(rules_->Geographic() ? 0 : 1, tabs_);
    for (const std::string& text : rules_->EntryTexts()) combo_->AddString(text);
    combo_->SetSelIndex(rules_->CurrentIndex());
    ShowCoordinate();
}

std::vector<HWND> VCoordinateDPage::TabStops() const {
    std::vector<TWindow*> fields = {combo_};
    if (rules_->Geographic())
        for (VDMSDPage* angle : {latlon_->Latitude(), latlon_->Longitude()})
            fields.insert(fields.end(), {angle->Degrees(), angle->Minutes(), angle->Seconds(), angle->Hemisphere()});
    else
        fields.insert(fields.end(), {xy_->Easting(), xy_->Northing()});
    if (!rules_->Geographic() && xy_->IsZoneShown()) fields.push_back(xy_->Zone());
    fields.push_back(Shown()->Height());
    std::vector<HWND> stops;
    for (TWindow* field : fields) stops.push_back(field->GetHandle());
    // The button comes second, right after the list. With an XY definition and a visible zone the
    // order is list, button, easting, northing, zone, height.
    stops.insert(stops.begin() + 1, GetDlgItem(IDC_BUTTON));
    return stops;
}

VSftTabsPageCoordinate* VCoordinateDPage::Shown() const {
    if (rules_->Geographic()) return latlon_;
    return xy_;
}

void VCoordinateDPage::ShowCoordinate() {
    // Before the window exists the point is only kept in rules_; SetupWindow shows it at its end.
    if (!GetHandle()) return;
    if (tabs_->GetCurSel() != (rules_->Geographic() ? 0 : 1)) tabs_->SelectAsUser(rules_->Geographic() ? 0 : 1);
    xy_->ShowZone(rules_->ZoneFromPosition() ? rules_->ZoneText() : std::string());
    Shown()->SetCoordinate(rules_->Displayed());
}

void VCoordinateDPage::SetCoordinate(const VCoordinate& wgs84) {
    rules_->SetCoordinate(wgs84);
    ShowCoordinate();
}

// True also when there is nothing to take: another tab is shown or the zone was not touched. False
// only when rules_ turns the typed zone down.
bool VCoordinateDPage::TakeTypedZone() {
    return Shown() != xy_ || !xy_->IsZoneModified() || rules_->SetTypedZone(xy_->Zone()->GetText());
}

bool VCoordinateDPage::GetCoordinate(VCoordinate* out) {
    // What was typed stays on the sub-page, which thus still counts as modified.
    return TakeTypedZone() && rules_->GetCoordinate(Shown()->Typed(), out);
}

bool VCoordinateDPage::IsModified() { return rules_->IsModified(Shown()->Typed().has_value()); }

void VCoordinateDPage::ProjectionChanged() {
    const int index = combo_->GetSelIndex();
    // The new index is already in the list but not in rules_, so Shown() is still the sub-page
    // that was typed on. If the zone or the change is refused, the list goes back to the
    // definition still in force.
    if (!TakeTypedZone() || !rules_->ChangeProjection(index, Shown()->Typed())) {
        combo_->SetSelIndex(rules_->CurrentIndex());
        return;
    }
    ShowCoordinate();
    TellValuePending();
}

void VCoordinateDPage::TellValuePending() {
    // The point now shown in the new definition has not been checked yet.
    if (GetParent()) GetParent()->PostMessage(WM_CHILDINVALID, static_cast<TParam1>(Attr.Id), 0);
}

void VCoordinateDPage::CmProjections() {
    if (!TakeTypedZone()) return;
    // Read before the dialog opens, while the definition it was typed in is still the current one.
    const std::optional<VCoordinate> typed = Shown()->Typed();
    // parent_path drops the last separator, so it is added again: "a/b.dat" gives "a" and then
    // "a/".
    const std::string user = std::filesystem::path(files_.definitions).parent_path().string() + "/";
    const std::string system = std::filesystem::path(files_.ellipsoids).parent_path().string() + "/";
    int16_t chosen = rules_->CurrentId();
    bool changed = false;
    if (iExecuteProjectionSelectionDialog(this, {system, user}, chosen, false, &chosen, &changed) != IDOK) return;
    try {
        rules_->ProjectionsEdited(chosen, changed, typed);
    } catch (const VXIterProjection& e) {
        // The list is left as it was, since it is refilled only after the rules have accepted the
        // edit.
        messenger_->Tell(kTextProjDataFileMissing, {e.Text()});
        return;
    }
    // The edit may have changed the entries, so the list is refilled before the index into it is
    // set.
    combo_->ClearList();
    for (const std::string& text : rules_->EntryTexts()) combo_->AddString(text);
    combo_->SetSelIndex(rules_->CurrentIndex());
    ShowCoordinate();
    TellValuePending();
    combo_->SetFocus();
}

void VCoordinateDPage::TabChosen() {
    const bool geographic = tabs_->GetCurSel() == 0;
    // Also ends the round when ShowCoordinate has switched the tab itself: by then tab and rules
    // agree.
    if (geographic == rules_->Geographic()) return;
    // A tab picked by hand takes the first definition of its kind, so that
    // the point it shows is the one typed on the other tab.
    const std::vector<VProjectionIDStruct>& entries = rules_->Entries();
    // With entries geographic, XY, XY and the XY tab picked, index 0 is passed over and index 1
    // taken.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if ((entries[i].type == kProjTypeGeographic) == geographic) {
            // ProjectionChanged reads its choice from the list, so the list must be set first.
            combo_->SetSelIndex(static_cast<int>(i));
            ProjectionChanged();
            break;
        }
    ShowCoordinate();  // the definition's own tab when none was taken
}

TResult VCoordinateDPage::EvCommand(unsigned id, HWND control, unsigned notifyCode) {
    if (id == IDC_TABS && notifyCode == TSftTabs::ntBecameCurrent) {
        // The base class handles the tab change first; TabChosen may then switch tabs again, and
        // the base's answer is still the one returned.
        const TResult result = TSftTabsPage::EvCommand(id, control, notifyCode);
        TabChosen();
        return result;
    }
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
