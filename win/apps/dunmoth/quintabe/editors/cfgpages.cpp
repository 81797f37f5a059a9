/*
 * Carries a configuration's position and point settings, as text, between the store and the
 * controls of two tab pages. On both pages SetupWindow reads the stored block, turns it into
 * texts, fills the controls and reads them back into loaded_, the baseline for later comparison.
 * Save hands the current texts, that baseline and the stored block to a helper that builds the
 * block to write. It writes under the name the edit holds at that moment, and only if the store
 * has that group, so the group must exist by then. Clicks on the radio buttons and the include box
 * only enable or disable fields.
 */
#include "win/apps/dunmoth/quintabe/editors/cfgpages.h"

#include "platform/os/textcase.h"
#include "platform/ui/controls.h"
#include "win/apps/dunmoth/quintabe/editors/editui.h"
#include "win/apps/dunmoth/quintabe/editors/edittexts.h"
#include "win/apps/dunmoth/quintabe/editors/groupcheck.h"
#include "win/apps/dunmoth/quintabe/grouphlp.h"
#include "win/owlext/combo/combo.h"
#include "win/owlext/validatr/floatval.h"

using namespace owl;

namespace {

// A new coordinate field has to be listed here as well, or StatusClicked leaves it enabled
// whichever status is chosen.
constexpr int kKnownControls[] = {IDC_POS_LATDEG, IDC_POS_LATMIN,  IDC_POS_LATSEC,  IDC_POS_LATHEMI, IDC_POS_LONDEG,
                                  IDC_POS_LONMIN, IDC_POS_LONSEC,  IDC_POS_LONHEMI, IDC_POS_HEIGHT};
constexpr int kAverageControls[] = {IDC_POS_TIME, IDC_POS_HORIZONTAL, IDC_POS_VERTICAL};
// The automatic logging box is not in this list, so it stays usable while the point information is
// switched off.
constexpr int kSiteControls[] = {IDC_SITE_MODEL, IDC_SITE_HEIGHT, IDC_SITE_NUMBER, IDC_SITE_CUTOFF, IDC_SITE_MINSATS};

// Neither object is kept or deleted here: as usual in OWL, the page owns its child controls and
// the edit owns its validator.
void Edit(TWindow* page, int id, double minimum, double maximum, int decimals, unsigned limit = 0) {
    auto* edit = new TEdit(page, id, limit);
    edit->SetValidator(new TFloatValidator(minimum, maximum, decimals));
}

}  // namespace

// --- Position ---

TPagePositionDetail::TPagePositionDetail(TWindow* parent, TEdit& nameEdit, VQuintabeGroupHelper& store,
                                         TModule* module)
    : VOptionsSftTabsDPage(parent, IDD_POSITIONPAGE, "", module), nameEdit_(nameEdit), store_(store),
      name_(sGroupNameFromEdit(nameEdit.GetText())), latHemisphere_(new TComboBox(this, IDC_POS_LATHEMI)),
      lonHemisphere_(new TComboBox(this, IDC_POS_LONHEMI)) {
    // Degrees are entered without a sign, since the hemisphere box carries it: 33 degrees south is
    // "33" with "S" selected. Minutes and seconds stop short of 60, where the next larger unit
    // would begin.
    Edit(this, IDC_POS_LATDEG, 0, 90, 0);
    Edit(this, IDC_POS_LATMIN, 0, 59, 0);
    Edit(this, IDC_POS_LATSEC, 0, 59.9999, 4);
    Edit(this, IDC_POS_LONDEG, 0, 180, 0);
    Edit(this, IDC_POS_LONMIN, 0, 59, 0);
    Edit(this, IDC_POS_LONSEC, 0, 59.9999, 4);
    Edit(this, IDC_POS_HEIGHT, -1000, 100000, 4);
    // The last argument limits the text's length: "60.0", the longest value in range with one
    // decimal, has four characters.
    Edit(this, IDC_POS_TIME, 1.5, 60, 1, 4);
    Edit(this, IDC_POS_HORIZONTAL, 0, 100, 1);
    Edit(this, IDC_POS_VERTICAL, 0, 100, 1);
}

// The table is static and holds only member pointers, so all instances of the page share it and
// *this is supplied at each lookup. The three buttons can share a handler because StatusClicked
// reads their state itself. Events not found here go on to the base page.
bool TPagePositionDetail::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(IDC_POS_NONE, &TPagePositionDetail::StatusClicked),
        OnCommand(IDC_POS_KNOWN, &TPagePositionDetail::StatusClicked),
        OnCommand(IDC_POS_AVERAGED, &TPagePositionDetail::StatusClicked),
    };
    return table.Find(*this, info) || VOptionsSftTabsDPage::Find(info);
}

void TPagePositionDetail::SetupWindow() {
    // The base class comes first: it creates the child windows that the calls below fill.
    VOptionsSftTabsDPage::SetupWindow();
    // The order matters: Show and CurrentTexts take index 1 as the negative hemisphere, so "S" and
    // "W" must be the second strings.
    latHemisphere_->AddString("N");
    latHemisphere_->AddString("S");
    lonHemisphere_->AddString("E");
    lonHemisphere_->AddString("W");
    // Both reads happen now because the logs are saved before this page, which can change the
    // answer of HasGroup and resets the position keys. Save relies on these earlier copies.
    existed_ = store_.HasGroup(name_.c_str());
    stored_ = store_.ReadPositionInfo(name_.c_str());
    VPositionTexts texts = vPositionTexts(stored_);
    // The survey configuration, matched without regard to case, can only have no position. The
    // status is forced before Show so that the checked button agrees with the two disabled ones;
    // stored_ keeps what was read.
    if (os::EqualsNoCase(name_, "*SURVEY")) {
        texts.status = 0;
        owl::EnableWindow(GetDlgItem(IDC_POS_KNOWN), false);
        owl::EnableWindow(GetDlgItem(IDC_POS_AVERAGED), false);
    }
    Show(texts);
    // As the controls hold them, so that an untouched field compares equal.
    loaded_ = CurrentTexts();
    // Checking a button from code sends no click, so the fields are enabled or disabled by hand
    // here.
    StatusClicked();
    // The page counts as changed from the start: saving the logs resets the position keys, so even
    // untouched values have to be written again.
    SetModified(true);
}

// Each button is set by its own comparison, so a status other than 0, 1 or 2 leaves all three
// clear, which CurrentTexts reports as -1.
void TPagePositionDetail::Show(const VPositionTexts& t) {
    CheckDlgButton(IDC_POS_NONE, t.status == 0);
    CheckDlgButton(IDC_POS_KNOWN, t.status == 1);
    CheckDlgButton(IDC_POS_AVERAGED, t.status == 2);
    SetDlgItemText(IDC_POS_LATDEG, t.latitude.degrees);
    SetDlgItemText(IDC_POS_LATMIN, t.latitude.minutes);
    SetDlgItemText(IDC_POS_LATSEC, t.latitude.seconds);
    latHemisphere_->SetSelIndex(t.latitude.negative ? 1 : 0);
    SetDlgItemText(IDC_POS_LONDEG, t.longitude.degrees);
    SetDlgItemText(IDC_POS_LONMIN, t.longitude.minutes);
    SetDlgItemText(IDC_POS_LONSEC, t.longitude.seconds);
    lonHemisphere_->SetSelIndex(t.longitude.negative ? 1 : 0);
    SetDlgItemText(IDC_POS_HEIGHT, t.height);
    SetDlgItemText(IDC_POS_TIME, t.time);
    SetDlgItemText(IDC_POS_HORIZONTAL, t.horizontal);
    SetDlgItemText(IDC_POS_VERTICAL, t.vertical);
}

// Reads disabled fields too, so values typed under one status are still returned after the user
// switches to another.
VPositionTexts TPagePositionDetail::CurrentTexts() const {
    VPositionTexts t;
    t.status = IsDlgButtonChecked(IDC_POS_AVERAGED) ? 2 : IsDlgButtonChecked(IDC_POS_KNOWN) ? 1
               : IsDlgButtonChecked(IDC_POS_NONE)   ? 0
                                                    : -1;
    // With no selection the index is not 1, so the value counts as north, or east for the
    // longitude.
    t.latitude = {GetDlgItemText(IDC_POS_LATDEG), GetDlgItemText(IDC_POS_LATMIN), GetDlgItemText(IDC_POS_LATSEC),
                  latHemisphere_->GetSelIndex() == 1};
    t.longitude = {GetDlgItemText(IDC_POS_LONDEG), GetDlgItemText(IDC_POS_LONMIN), GetDlgItemText(IDC_POS_LONSEC),
                   lonHemisphere_->GetSelIndex() == 1};
    t.height = GetDlgItemText(IDC_POS_HEIGHT);
    t.time = GetDlgItemText(IDC_POS_TIME);
    t.horizontal = GetDlgItemText(IDC_POS_HORIZONTAL);
    t.vertical = GetDlgItemText(IDC_POS_VERTICAL);
    return t;
}

bool TPagePositionDetail::NoPosition() const { return IsDlgButtonChecked(IDC_POS_NONE); }
bool TPagePositionDetail::FixedKnownPosition() const { return IsDlgButtonChecked(IDC_POS_KNOWN); }

// Averaged wins over known, so at most one of the two sets of fields is enabled, and with no
// position neither is. Disabling a field leaves its text in place.
void TPagePositionDetail::StatusClicked() {
    const bool averaged = IsDlgButtonChecked(IDC_POS_AVERAGED);
    const bool known = !averaged && IsDlgButtonChecked(IDC_POS_KNOWN);
    for (int id : kKnownControls)
        owl::EnableWindow(GetDlgItem(id), known);
    for (int id : kAverageControls)
        owl::EnableWindow(GetDlgItem(id), averaged);
}

bool TPagePositionDetail::Save() {
    // The name is taken from the edit again because the user may have changed it since the
    // constructor filled name_.
    const std::string name = sGroupNameFromEdit(nameEdit_.GetText());
    // A group the store does not have is skipped and the page still reports success. For a
    // configuration that was not stored at setup the helper gets a null baseline, as there are no
    // earlier values to preserve.
    if (store_.HasGroup(name.c_str()))
        store_.WritePositionInfo(name.c_str(), vPositionToSave(CurrentTexts(), existed_ ? &loaded_ : nullptr, stored_));
    return true;
}

// --- Point ---

TPageSiteDetail::TPageSiteDetail(TWindow* parent, TEdit& nameEdit, VQuintabeGroupHelper& store, TModule* module)
    : VOptionsSftTabsDPage(parent, IDD_SITEPAGE, "", module), nameEdit_(nameEdit), store_(store),
      name_(sGroupNameFromEdit(nameEdit.GetText())), minSats_(new TComboBox(this, IDC_SITE_MINSATS)),
      cutoff_(new VComboBoxEdit(this, IDC_SITE_CUTOFF)) {
    new TEdit(this, IDC_SITE_MODEL, kAntennaChars);
    Edit(this, IDC_SITE_HEIGHT, -100, 100, 4);
    new TEdit(this, IDC_SITE_NUMBER, kAntennaChars);
    // The mask can be typed as well as picked, so the validator accepts whole numbers from 0 to 90
    // that the list lacks, such as 12.
    cutoff_->SetValidator(new TFloatValidator(0, 90, 0));
}

bool TPageSiteDetail::Find(TEventInfo& info) {
    static const TResponseTable table{OnCommand(IDC_SITE_INCLUDE, &TPageSiteDetail::IncludeClicked)};
    return table.Find(*this, info) || VOptionsSftTabsDPage::Find(info);
}

void TPageSiteDetail::SetupWindow() {
    VOptionsSftTabsDPage::SetupWindow();
    for (char c = '1'; c <= '9'; ++c)
        minSats_->AddString(std::string(1, c));
    for (const char* mask : {"0", "5", "10", "15", "20", "25"})
        cutoff_->AddString(mask);
    // Index 3 is "4" in the first list and "15" in the second. The "4" remains if the stored
    // number is not found in the list below, while the mask's text is replaced by the stored one.
    minSats_->SetSelIndex(3);
    cutoff_->SetSelIndex(3);
    existed_ = store_.HasGroup(name_.c_str());
    stored_ = store_.ReadSiteInfo(name_.c_str());
    const VSiteTexts t = vSiteTexts(stored_);
    SetDlgItemText(IDC_SITE_MODEL, t.model);
    SetDlgItemText(IDC_SITE_HEIGHT, t.height);
    SetDlgItemText(IDC_SITE_NUMBER, t.number);
    cutoff_->SetText(t.cutoff);
    if (const int at = minSats_->FindExactString(t.minSats); at >= 0)
        minSats_->SetSelIndex(at);
    CheckDlgButton(IDC_SITE_INCLUDE, t.include);
    CheckDlgButton(IDC_SITE_AUTOLOG, t.autoLog);
    // The baseline comes from the controls and not from t. If t.minSats were "12", the list would
    // still show "4"; comparing against "12" would then look like a change made by the user.
    loaded_ = CurrentTexts();
    if (TWindow* include = ChildWithId(IDC_SITE_INCLUDE))
        include->SetFocus();
    // Called by hand for the same reason as StatusClicked on the position page: setting the box
    // from code sends no click.
    IncludeClicked();
    SetModified(true);
}

VSiteTexts TPageSiteDetail::CurrentTexts() const {
    VSiteTexts t;
    t.include = IsDlgButtonChecked(IDC_SITE_INCLUDE);
    t.autoLog = IsDlgButtonChecked(IDC_SITE_AUTOLOG);
    t.model = GetDlgItemText(IDC_SITE_MODEL);
    t.height = GetDlgItemText(IDC_SITE_HEIGHT);
    t.number = GetDlgItemText(IDC_SITE_NUMBER);
    // A negative index means nothing is selected, and GetString must not be asked for it; the
    // default number stands in.
    const int sats = minSats_->GetSelIndex();
    t.minSats = sats >= 0 ? minSats_->GetString(sats) : kDefaultMinSats;
    t.cutoff = cutoff_->GetText();
    return t;
}

void TPageSiteDetail::IncludeClicked() {
    const bool on = IsDlgButtonChecked(IDC_SITE_INCLUDE);
    for (int id : kSiteControls)
        owl::EnableWindow(GetDlgItem(id), on);
}

bool TPageSiteDetail::Save() {
    const std::string name = sGroupNameFromEdit(nameEdit_.GetText());
    // Without a stored group there is nothing to attach the point to, so the page succeeds without
    // writing and without showing a message.
    if (!store_.HasGroup(name.c_str()))
        return true;
    const VSiteSave save = vSiteToSave(CurrentTexts(), existed_ ? &loaded_ : nullptr, stored_);
    // The message only informs: the box offers just OK, the adjusted site is written afterwards,
    // and Save still returns true.
    if (save.message)
        iEditorMessage(this, save.message, os::MB_OK | os::MB_ICONEXCLAMATION, kTextPointCaption);
    store_.WriteSiteInfo(name.c_str(), save.site);
    return true;
}

// The numbers must match those the page constructors attach their controls to. Labels use -1
// because no code looks them up.
void vAddPointPageResources(TModule& module) {
    module.AddDialog(IDD_POSITIONPAGE, TDialogRes{"", 348, 150, false, {
        {TControlKind::RadioButton, IDC_POS_NONE, "No Position Information", 8, 6, 120, 11},
        {TControlKind::RadioButton, IDC_POS_KNOWN, "Fixed Known Position", 8, 19, 120, 11},
        {TControlKind::RadioButton, IDC_POS_AVERAGED, "Fixed Averaged Position", 8, 32, 120, 11},
        {TControlKind::GroupBox, IDC_POS_KNOWNGROUP, "Known Position", 4, 46, 280, 58},
        {TControlKind::Static, -1, "Latitude", 10, 60, 40, 10},
        {TControlKind::Edit, IDC_POS_LATDEG, "", 52, 58, 26, 12},
        {TControlKind::Edit, IDC_POS_LATMIN, "", 82, 58, 20, 12},
        {TControlKind::Edit, IDC_POS_LATSEC, "", 106, 58, 44, 12},
        {TControlKind::ComboList, IDC_POS_LATHEMI, "", 154, 57, 44, 14},
        {TControlKind::Static, -1, "Longitude", 10, 75, 40, 10},
        {TControlKind::Edit, IDC_POS_LONDEG, "", 52, 73, 26, 12},
        {TControlKind::Edit, IDC_POS_LONMIN, "", 82, 73, 20, 12},
        {TControlKind::Edit, IDC_POS_LONSEC, "", 106, 73, 44, 12},
        {TControlKind::ComboList, IDC_POS_LONHEMI, "", 154, 72, 44, 14},
        {TControlKind::Static, -1, "Ell. Height", 10, 90, 40, 10},
        {TControlKind::Edit, IDC_POS_HEIGHT, "", 52, 88, 60, 12},
        {TControlKind::GroupBox, IDC_POS_AVERAGEGROUP, "Position Average", 4, 108, 280, 38},
        {TControlKind::Static, -1, "Time:", 10, 122, 22, 10},
        {TControlKind::Edit, IDC_POS_TIME, "", 34, 120, 26, 12},
        {TControlKind::Static, -1, "(minutes)", 62, 122, 36, 10},
        {TControlKind::Static, -1, "Horizontal", 102, 122, 40, 10},
        {TControlKind::Edit, IDC_POS_HORIZONTAL, "", 144, 120, 30, 12},
        {TControlKind::Static, -1, "(m)", 176, 122, 14, 10},
        {TControlKind::Static, -1, "Vertical", 196, 122, 30, 10},
        {TControlKind::Edit, IDC_POS_VERTICAL, "", 228, 120, 30, 12},
        {TControlKind::Static, -1, "(m)", 260, 122, 14, 10},
    }});
    // The satellites box is a pick-only list, which suits the exact lookup in SetupWindow, while
    // the mask's box also takes typed text, which its validator checks.
    module.AddDialog(IDD_SITEPAGE, TDialogRes{"", 348, 150, false, {
        {TControlKind::CheckBox, IDC_SITE_INCLUDE, "Include Point Information", 8, 6, 130, 11},
        {TControlKind::CheckBox, IDC_SITE_AUTOLOG, "Automatically log point on startup", 8, 20, 160, 11},
        {TControlKind::Static, -1, "Antenna Model", 10, 40, 64, 10},
        {TControlKind::Edit, IDC_SITE_MODEL, "", 80, 38, 80, 12},
        {TControlKind::Static, -1, "Antenna Height", 10, 56, 64, 10},
        {TControlKind::Edit, IDC_SITE_HEIGHT, "", 80, 54, 60, 12},
        {TControlKind::Static, -1, "Antenna Number", 10, 72, 64, 10},
        {TControlKind::Edit, IDC_SITE_NUMBER, "", 80, 70, 80, 12},
        {TControlKind::Static, -1, "Minimum Satellites", 10, 90, 68, 10},
        {TControlKind::ComboList, IDC_SITE_MINSATS, "", 80, 88, 44, 14},
        {TControlKind::Static, -1, "Elevation Mask", 10, 106, 68, 10},
        {TControlKind::ComboBox, IDC_SITE_CUTOFF, "", 80, 104, 50, 14},
    }});
}
