/*
 * Asks about one candidate point and turns the way the dialog is closed into an answer for the
 * import driver. vAskDuplicate registers the dialog resource if needed, runs the dialog modally
 * and maps its close code to rename, skip or cancel all. The dialog edits its own copy of the
 * candidate, so a new name reaches the caller only through GetName after OK.
 */
#include "win/siteimp/dialogs/sitedupdlg.h"

#include <cstdio>

#include "indep/convert/hlpangle.h"
#include "platform/ui/controls.h"
#include "platform/ui/module.h"
#include "win/owlext/centrdlg/centrdlg.h"
#include "win/siteimp/dialogs/siteimphelp.h"
#include "win/siteimp/dialogs/siteimptexts.h"
#include "win/winext/msgboxr.h"

using namespace owl;

// The edit's text limit is one more than the longest name, as OWL counts the terminating null in
// it.
VSiteDuplicateDlg::VSiteDuplicateDlg(TWindow* parent, const VSiteImportData& candidate,
                                     const VSiteImportDestinationAbstract& destination, TModule* module)
    : VDialog(parent, IDD_SITE_DUPLICATE, module), candidate_(candidate),
      name_(new TEdit(this, IDC_DUP_NAME, static_cast<unsigned>(destination.MaxNameLength()) + 1)) {
    // A destination may have no validator to offer. release() gives up ownership, because the edit
    // control keeps the validator from here on.
    if (std::unique_ptr<TValidator> validator = destination.CreateNameValidator())
        name_->SetValidator(validator.release());
}

// OK and Cancel have no entry here, so they fall through to the base class.
bool VSiteDuplicateDlg::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(IDC_DUP_CANCEL_ALL, &VSiteDuplicateDlg::CmCancelAll),
        OnCommand(IDHELP, &VSiteDuplicateDlg::CmHelp),
        OnChildNotify(IDC_DUP_NAME, EN_CHANGE, &VSiteDuplicateDlg::NameEdited),
    };
    return table.Find(*this, info) || VDialog::Find(info);
}

void VSiteDuplicateDlg::SetupWindow() {
    VDialog::SetupWindow();
    VCentreDialog(this).Centre();
    name_->SetText(candidate_.name);
    // Filling in the old name is not an edit by the user.
    name_->ClearModify();
    // Fills four controls with consecutive ids: hemisphere, degrees, minutes, seconds. A latitude
    // of 20 degrees north puts "N" in 140 and "20" in 141; longitude starts at 144, so the two
    // groups just fit side by side.
    auto show = [this](int first, double radians, int kind) {
        std::string d, m, s, h;
        vRadToDMSText(d, m, s, h, radians, kind, nullptr, 5, true);
        SetDlgItemText(first, h);
        SetDlgItemText(first + 1, d);
        SetDlgItemText(first + 2, m);
        SetDlgItemText(first + 3, s);
    };
    show(IDC_DUP_LATITUDE, candidate_.coordinate.y, kAngleLatitude);
    show(IDC_DUP_LONGITUDE, candidate_.coordinate.x, kAngleLongitude);
    char height[32];
    std::snprintf(height, sizeof height, "%.3lf", candidate_.coordinate.z);
    SetDlgItemText(IDC_DUP_HEIGHT, height);
    if (candidate_.name.empty()) {
        SetCaption(sSiteImportText(kTextImportEmptyNameCaption));
        SetDlgItemText(IDC_DUP_TEXT, sSiteImportText(kTextImportEmptyName));
    }
    // Done after SetText, so that a change notification raised by filling the field cannot leave
    // OK enabled.
    owl::EnableWindow(GetDlgItem(IDOK), false);
}

// Any change enables OK, even one that empties the field; CmOk deals with the empty name.
void VSiteDuplicateDlg::NameEdited() { owl::EnableWindow(GetDlgItem(IDOK), true); }

// Closes with IDOK only when CanClose agrees and a name is present. On an empty name the dialog
// stays open with the focus back in the field, and candidate_ is untouched.
void VSiteDuplicateDlg::CmOk() {
    if (!CanClose()) return;
    const std::string typed = name_->GetText();
    if (typed.empty()) {
        iMessageBox(GetHandle(), sSiteImportText(kTextImportNameRequired).c_str(),
                    sSiteImportText(kTextImportCaption).c_str(), os::MB_OK | os::MB_ICONEXCLAMATION, nullptr);
        name_->SetFocus();
        return;
    }
    // The cut applies even if the destination's own limit is longer than kImportNameLength.
    candidate_.name = typed.substr(0, kImportNameLength);
    CloseWindow(IDOK);
}

void VSiteDuplicateDlg::CmHelp() { vShowSiteImportHelp(this); }

void vAddSiteDuplicateDialogResource(TModule& module) {
    using K = TControlKind;
    // Cancel is the default button, since OK starts disabled. The ids after IDC_DUP_LATITUDE and
    // IDC_DUP_LONGITUDE must stay in step with the offsets used in SetupWindow.
    module.AddDialog(IDD_SITE_DUPLICATE, TDialogRes{"Duplicate Point", 250, 126, false, {
        {K::Static, IDC_DUP_TEXT,
         "This point name is already used in the current project.  You may change it, or choose not to import "
         "this point.", 6, 6, 176, 26},
        {K::Static, -1, "Point &name", 6, 38, 50, 9},
        {K::Edit, IDC_DUP_NAME, "", 60, 36, 122, 12},
        {K::GroupBox, -1, "Position (WGS84)", 6, 54, 176, 66},
        {K::Static, -1, "Latitude", 12, 68, 46, 9},
        {K::Static, IDC_DUP_LATITUDE, "", 60, 68, 10, 9},
        {K::Static, IDC_DUP_LATITUDE + 1, "", 72, 68, 20, 9},
        {K::Static, IDC_DUP_LATITUDE + 2, "", 94, 68, 14, 9},
        {K::Static, IDC_DUP_LATITUDE + 3, "", 110, 68, 40, 9},
        {K::Static, -1, "Longitude", 12, 84, 46, 9},
        {K::Static, IDC_DUP_LONGITUDE, "", 60, 84, 10, 9},
        {K::Static, IDC_DUP_LONGITUDE + 1, "", 72, 84, 20, 9},
        {K::Static, IDC_DUP_LONGITUDE + 2, "", 94, 84, 14, 9},
        {K::Static, IDC_DUP_LONGITUDE + 3, "", 110, 84, 40, 9},
        {K::Static, -1, "Height (m)", 12, 100, 46, 9},
        {K::Static, IDC_DUP_HEIGHT, "", 60, 100, 60, 9},
        {K::Button, IDOK, "OK", 190, 6, 54, 14},
        {K::DefButton, IDCANCEL, "Cancel", 190, 24, 54, 14},
        {K::Button, IDC_DUP_CANCEL_ALL, "Cancel &All", 190, 42, 54, 14},
        {K::Button, IDHELP, "Help", 190, 66, 54, 14},
    }});
}

VDuplicateAnswer vAskDuplicate(TWindow* parent, const VSiteImportData& candidate,
                               const VSiteImportDestinationAbstract& destination) {
    TModule& module = ProgramModule();
    // The Point Import dialog registers this resource too; the check serves callers that ask
    // without having opened it.
    if (!module.FindDialog(IDD_SITE_DUPLICATE)) vAddSiteDuplicateDialogResource(module);
    VSiteDuplicateDlg dialog(parent, candidate, destination);
    VDuplicateAnswer answer;
    switch (dialog.Execute()) {
    case IDOK:
        answer.result = VDuplicateAnswer::Rename;
        answer.name = dialog.GetName();
        break;
    case IDC_DUP_CANCEL_ALL: answer.result = VDuplicateAnswer::CancelAll; break;
    // Cancel arrives here, as does every other close code, so an unexpected end skips one point
    // and does not stop the import.
    default: answer.result = VDuplicateAnswer::Skip; break;
    }
    return answer;
}
