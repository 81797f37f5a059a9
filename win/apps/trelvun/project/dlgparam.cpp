/*
 * Builds the parameters dialog and carries values between its controls and a VParametersForm.
 * SetupWindow fills the controls from the document's record, and EnableSlots then sets which
 * satellite boxes can be changed and has them coloured; the healthy-only box runs it again on each
 * click. CmOk lets the edits check themselves, reads all the controls into a form, and has the
 * form turn them into a record. The document is written only when that succeeds; on a refusal the
 * dialog stays open with the entries as they were typed.
 */
#include "win/apps/trelvun/project/dlgparam.h"

#include <wx/settings.h>
#include <wx/window.h>

#include "indep/convert/dtserv.h"
#include "indep/orlatec/singletn.h"
#include "indep/orlatec/srvdir.h"
#include "platform/ui/help.h"
#include "platform/ui/messagebox.h"
#include "win/apps/trelvun/project/paramsdoc.h"
#include "win/apps/trelvun/project/projtexts.h"
#include "win/owlext/dtedit/dtedit.h"
#include "win/owlext/validatr/dtvalsrv.h"

using namespace owl;

namespace {

// The last column starts at 12 + 9 x 32 = 300 and ends at 330, inside the group boxes, whose right
// edge is at 344.
constexpr int kGpsColumns = 10;
// Ten columns of boxes with their labels inside the group boxes.
constexpr int kBoxWidth = 30;
// The distance from row to row; the boxes are 10 high, which leaves one unit between them.
constexpr int kBoxHeight = 11;

TDialogRes ParametersResource() {
    TDialogRes res;
    res.Caption = "Orbelle Parameters";
    res.Cx = 350;
    res.Cy = 236;
    auto& c = res.Controls;
    c.push_back({TControlKind::Static, -1, "&Start Date and Time", 8, 8, 90, 9});
    c.push_back({TControlKind::Edit, IDC_PARAM_START_DATE, "", 100, 6, 60, 12});
    c.push_back({TControlKind::Edit, IDC_PARAM_START_TIME, "", 164, 6, 40, 12});
    c.push_back({TControlKind::Static, -1, "&End Date and Time", 8, 24, 90, 9});
    c.push_back({TControlKind::Edit, IDC_PARAM_END_DATE, "", 100, 22, 60, 12});
    c.push_back({TControlKind::Edit, IDC_PARAM_END_TIME, "", 164, 22, 40, 12});
    c.push_back({TControlKind::Static, -1, "Elevation &cut-off", 8, 42, 90, 9});
    c.push_back({TControlKind::ComboBox, IDC_PARAM_MASK, "", 100, 40, 40, 80});
    c.push_back({TControlKind::Static, -1, "degree", 144, 42, 40, 9});
    c.push_back({TControlKind::Static, -1, "Computation &interval", 8, 58, 90, 9});
    c.push_back({TControlKind::ComboBox, IDC_PARAM_INTERVAL, "", 100, 56, 40, 80});
    c.push_back({TControlKind::Static, -1, "minutes", 144, 58, 40, 9});
    // Thirty-seven boxes take four rows. The last row starts at 86 + 3 x 11 = 119 and ends at 129,
    // above the group's lower edge at 134; a fifth row would need a taller group and everything
    // below it moved.
    c.push_back({TControlKind::GroupBox, 3008, "&Rejected GPS Satellites", 6, 74, 338, 60});
    for (int slot = 1; slot <= VParametersForm::kGpsBoxes; ++slot) {
        int i = slot - 1;
        // Slot 12, for example, has i = 11: column 1 and row 1, so x = 44 and y = 97.
        c.push_back({TControlKind::CheckBox, IDC_PARAM_SLOT + slot, VParametersForm::SlotLabel(slot),
                     12 + (i % kGpsColumns) * (kBoxWidth + 2), 86 + (i / kGpsColumns) * kBoxHeight, kBoxWidth, 10});
    }
    c.push_back({TControlKind::GroupBox, 3090, "R&ejected GLONASS Satellites", 6, 138, 338, 50});
    for (int k = 0; k < VParametersForm::kGlonassBoxes; ++k) {
        // GLONASS slots go on where GPS ends: k = 0 is slot 38 with the label R1 and the id 3048.
        // The last, slot 61, has the id 3071, still below the 3090 of the group box.
        int slot = VParametersForm::kGpsBoxes + 1 + k;
        c.push_back({TControlKind::CheckBox, IDC_PARAM_SLOT + slot, VParametersForm::SlotLabel(slot),
                     12 + (k % kGpsColumns) * (kBoxWidth + 2), 150 + (k / kGpsColumns) * kBoxHeight, kBoxWidth, 10});
    }
    c.push_back({TControlKind::CheckBox, IDC_PARAM_HEALTHY, "Use &Healthy Satellites Only", 8, 194, 140, 10});
    c.push_back({TControlKind::DefButton, IDOK, "OK", 180, 214, 50, 14});
    c.push_back({TControlKind::Button, IDCANCEL, "Cancel", 236, 214, 50, 14});
    c.push_back({TControlKind::Button, IDHELP, "Help", 292, 214, 50, 14});
    return res;
}

}  // namespace

VSkyvaneParametersDlg::VSkyvaneParametersDlg(TWindow* parent, VSkyvaneParametersDocument& document,
                                             const VAlmanac& almanac, VDateTimeServer& server)
    : TDialog(parent, ParametersResource()), document_(document), almanac_(almanac) {
    startDate_ = new VDateTimeEditClient(this, IDC_PARAM_START_DATE, &server, VDateTimeServer::kDate);
    // Each time edit is given its date edit as partner, so the date edit has to be made first.
    // SetupWindow and CmOk reach the pair through the time edit.
    startTime_ = new VDateTimeEditClient(this, IDC_PARAM_START_TIME, &server, VDateTimeServer::kShortTime, startDate_);
    endDate_ = new VDateTimeEditClient(this, IDC_PARAM_END_DATE, &server, VDateTimeServer::kDate);
    endTime_ = new VDateTimeEditClient(this, IDC_PARAM_END_TIME, &server, VDateTimeServer::kShortTime, endDate_);
    // Each edit refuses, with a message, a date or time the shown format cannot
    // hold ("25:61"); the span's own limits are the form's to check.
    if (VStateValidatorServerAbstract* validators = VDateTimeStateValidatorServer::Of(&server))
        for (auto* edit : {startDate_, startTime_, endDate_, endTime_})
            edit->SetValidator(new VStateValidatorClient(edit->GetPartFlags(), validators));
    mask_ = new TComboBox(this, IDC_PARAM_MASK);
    interval_ = new TComboBox(this, IDC_PARAM_INTERVAL);
    healthy_ = new TCheckBox(this, IDC_PARAM_HEALTHY);
    for (int slot = 1; slot <= VParametersForm::kBoxes; ++slot)
        slots_[static_cast<size_t>(slot - 1)] = new TCheckBox(this, IDC_PARAM_SLOT + slot);
}

VSkyvaneParametersDlg::~VSkyvaneParametersDlg() = default;

// The dialog's own table is asked first; what it does not handle goes on to TDialog.
bool VSkyvaneParametersDlg::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnChildNotify(IDC_PARAM_HEALTHY, BN_CLICKED, &VSkyvaneParametersDlg::CmHealthyOnly),
        OnCommand(IDHELP, &VSkyvaneParametersDlg::CmHelp),
    };
    return table.Find(*this, info) || TDialog::Find(info);
}

void VSkyvaneParametersDlg::SetupWindow() {
    TDialog::SetupWindow();
    // The record's mask need not be among these choices, which go in steps of 5: the form accepts
    // any whole number from 0 to 90.
    for (const auto& m : VParametersForm::MaskChoices()) mask_->AddString(m);
    for (const auto& i : VParametersForm::IntervalChoices()) interval_->AddString(i);
    const VParametersForm form = VParametersForm::FromParameters(document_.GetParameters());
    // Date and time are set as a pair through the time edit; the date edits get no separate call
    // here.
    startTime_->SetPairDateTime(form.begin, true);
    endTime_->SetPairDateTime(form.end, true);
    mask_->SetText(form.mask);
    interval_->SetText(form.interval);
    for (int slot = 1; slot <= VParametersForm::kBoxes; ++slot)
        SlotBox(slot).SetCheck(form.rejected[static_cast<size_t>(slot - 1)] ? TCheckBox::BF_CHECKED
                                                                            : TCheckBox::BF_UNCHECKED);
    healthy_->SetCheck(form.healthyOnly ? TCheckBox::BF_CHECKED : TCheckBox::BF_UNCHECKED);
    // EnableSlots reads the healthy-only box, so it has to come after that box is set.
    EnableSlots();
    // The face can change with the desktop's colours: the warning colour follows.
    GetHandle()->Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
        EvSysColorChange();
        // Skip lets the toolkit go on with its own handling of the colour change.
        event.Skip();
    });
}

void VSkyvaneParametersDlg::EvSysColorChange() { ColourUnhealthySlots(); }

TColor VSkyvaneParametersDlg::WarningColour(TColor face) {
    return face == TColor::LtRed ? TColor::LtBlue : TColor::LtRed;
}

void VSkyvaneParametersDlg::ColourUnhealthySlots() {
    const wxColour face = GetHandle()->GetBackgroundColour();
    const TColor warning = WarningColour(TColor(face.Red(), face.Green(), face.Blue()));
    for (int slot = 1; slot <= VParametersForm::kBoxes; ++slot) {
        if (!VParametersForm::IsUnhealthy(almanac_, slot)) continue;
        // A disabled box reads as disabled: the toolkit's greyed label, not the warning.
        wxWindow* box = SlotBox(slot).GetHandle();
        // The colour depends on whether the box is enabled now, so this has to run after the boxes
        // are enabled or disabled. wxNullColour takes the warning colour off again and gives the
        // box its default back.
        box->SetForegroundColour(box->IsEnabled() ? wxColour(warning.Red(), warning.Green(), warning.Blue())
                                                  : wxNullColour);
    }
}

void VSkyvaneParametersDlg::CmHelp() {
    std::string file = VSingletonServerT<VDirectoryServer>()->GetProgramDirectory();
    // The slash is added only when the directory does not end in one; an empty directory leaves
    // the bare file name. In WinHelp's notation the part after '>' names the help window to use.
    if (!file.empty() && file.back() != '/') file += '/';
    WinHelp(this, file + "trelvun.hlp>second", HELP_CONTEXT, kParametersHelpContext);
}

// Only the enabled state changes here, not the check marks. A box that healthy-only disables keeps
// its mark, and ReadForm still reads it, so turning the option off again brings back the same
// choice.
void VSkyvaneParametersDlg::EnableSlots() {
    const bool healthyOnly = healthy_->GetCheck() == TCheckBox::BF_CHECKED;
    for (int slot = 1; slot <= VParametersForm::kBoxes; ++slot)
        SlotBox(slot).EnableWindow(VParametersForm::IsBoxEnabled(almanac_, slot, healthyOnly));
    ColourUnhealthySlots();
}

void VSkyvaneParametersDlg::CmHealthyOnly() { EnableSlots(); }

VParametersForm VSkyvaneParametersDlg::ReadForm() {
    VParametersForm form;
    auto read = [](VDateTimeEditClient* date, VDateTimeEditClient* time) {
        GPSTEMPS t = date->GetDateTime() + time->GetDateTime();
        // The sum is normalised because the records' operator== compares week and time of week
        // separately, not the instant as a whole.
        t.Normalize();
        return t;
    };
    form.begin = read(startDate_, startTime_);
    form.end = read(endDate_, endTime_);
    form.mask = mask_->GetText();
    form.interval = interval_->GetText();
    for (int slot = 1; slot <= VParametersForm::kBoxes; ++slot)
        form.rejected[static_cast<size_t>(slot - 1)] = SlotBox(slot).GetCheck() == TCheckBox::BF_CHECKED;
    form.healthyOnly = healthy_->GetCheck() == TCheckBox::BF_CHECKED;
    return form;
}

// FindFocus gives null when no window of the program has the focus. The null test keeps that from
// matching an edit that has no window.
VDateTimeEditClient* VSkyvaneParametersDlg::DateTimeWithFocus() const {
    const wxWindow* focus = wxWindow::FindFocus();
    for (auto* edit : {startDate_, startTime_, endDate_, endTime_})
        if (focus != nullptr && focus == edit->GetHandle()) return edit;
    return nullptr;
}

// Three checks in turn: each edit by itself, each date and time as a pair, then the form's rules
// for the whole record. The first that fails ends the method before the document is touched.
void VSkyvaneParametersDlg::CmOk() {
    for (auto* edit : {startDate_, startTime_, endDate_, endTime_})
        if (!edit->CanClose()) return;
    for (auto* time : {startTime_, endTime_}) {
        if (!time->ReadPairText()) {
            MessageBox(this, "Please enter a valid date and time.", lpszProjectText(kTextCaption),
                       MB_OK | MB_ICONWARNING);
            // The focus goes to the date edit of the pair that could not be read, not to the time
            // edit.
            time->GetPartner()->SetFocus();
            return;
        }
    }
    // The document's present record is the base, so fields the dialog does not show keep their
    // values.
    auto result = ReadForm().ToParameters(document_.GetParameters());
    if (!result.parameters) {
        // The user who was changing a date or a time goes on there; from
        // elsewhere the span is taken up at its start.
        VDateTimeEditClient* dateTime = DateTimeWithFocus();
        // The focus was looked up before this call because the message box takes it for itself.
        MessageBox(this, result.message, lpszProjectText(kTextCaption), MB_OK | MB_ICONWARNING);
        // After a mask or interval error no focus is set here; only span errors choose an edit.
        if (result.spanError) (dateTime ? dateTime : startDate_)->SetFocus();
        return;
    }
    // One call hands over the whole record, so the document does not see a half-changed one.
    document_.SetProperty(VSkyvaneParametersDocument::ComputationParametersProperty, &*result.parameters);
    CloseWindow(IDOK);
}
