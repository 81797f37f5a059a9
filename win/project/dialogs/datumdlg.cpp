/*
 * Runs the dialogs for choosing, editing and deleting datums, while the rules classes hold the
 * state and make the decisions. The selection dialog passes each command to its rules and then
 * redraws list and buttons from them. The rules reach back through the VDatumDialogs interface,
 * where ChooseTemplate and EditDatum open the templates list and the editor on top of the
 * selection. The editor copies texts from its rules into the fields at setup and back on OK, and
 * closes only if the rules accept them.
 */
#include "win/project/dialogs/datumdlg.h"

#include "indep/project/recfile.h"
#include "platform/ui/controls.h"
#include "win/owlext/centrdlg/centrdlg.h"
#include "win/owlext/listbox/tabstops.h"
#include "win/owlext/validatr/floatval.h"
#include "win/project/dialogs/msgwin.h"
#include "win/project/dialogs/prjhelp.h"
#include "win/project/dialogs/prjres.h"
#include "win/project/rules/pagerules.h"
#include "win/project/rules/selrules.h"

using namespace owl;

namespace {

enum : int {
    IDC_DELETE_TEXT = 703, IDC_DELETE_LIST = 503, IDC_DELETE_SECOND = 704,
    IDC_DATUM_LIST = 502, IDC_DATUM_ADD = 105, IDC_DATUM_EDIT = 103, IDC_DATUM_DELETE = 104,
    IDC_TEMPLATE_LIST = 501,
    IDC_ELLIPSOIDS = 301, IDC_NAME = 401, IDC_DESCRIPTION = 402, IDC_ELL_A = 701, IDC_ELL_B = 702, IDC_ELL_INVF = 102,
};

}  // namespace

VDatumDeleteDlg::VDatumDeleteDlg(TWindow* parent, std::string subject, std::vector<std::string> names,
                                 std::string second, TModule* module)
    : VDialog(parent, IDD_DATUM_DELETE, module), subject_(std::move(subject)), second_(std::move(second)),
      names_(std::move(names)), list_(new TListBox(this, IDC_DELETE_LIST)) {
    vEnsureProjectionDialogResources();
}

void VDatumDeleteDlg::SetupWindow() {
    VDialog::SetupWindow();
    SetDlgItemText(IDC_DELETE_TEXT, sProjText(kTextDeletingWillDelete, {subject_}));
    if (!second_.empty()) SetDlgItemText(IDC_DELETE_SECOND, second_);
    // An empty second text marks the deletion of a projection, a filled one that of a datum.
    SetWindowText(sProjText(second_.empty() ? kTextDeletingProjection : kTextDeletingDatum));
    // A copy is sorted, so names_ keeps the caller's order. The comparison goes by byte value,
    // which puts "Zone" before "alpha".
    std::vector<std::string> sorted = names_;
    std::sort(sorted.begin(), sorted.end());
    for (const auto& n : sorted) list_->AddString(n);
    VCentreDialog(this).Centre();
}

// --- Datum editor ---------------------------------------------------------

VDatumEditDlg::VDatumEditDlg(TWindow* parent, VDatumEditRules& rules, TModule* module)
    : VDialog(parent, IDD_DATUM_EDIT, module), rules_(rules), ellipsoids_(new TComboBox(this, IDC_ELLIPSOIDS)) {
    for (const auto& [id, limit] : {std::pair{IDC_NAME, 12u}, std::pair{IDC_DESCRIPTION, 60u}})
        edits_.emplace_back(id, new TEdit(this, id, limit));
    // These ids are tied to the datum's values in SetupWindow and CmOk: 403 to 405 are the shifts
    // dx, dy and dz, 406 to 408 the rotations, 409 the scale. A shift may be as large as 6378137
    // either way, the others 100.
    for (const auto& [id, bound] : {std::pair{403, 6378137.0}, std::pair{404, 6378137.0}, std::pair{405, 6378137.0},
                                    std::pair{406, 100.0}, std::pair{407, 100.0}, std::pair{408, 100.0},
                                    std::pair{409, 100.0}}) {
        auto* e = new TEdit(this, id, 17);
        e->SetValidator(new TFloatValidator(-bound, bound, 5));
        edits_.emplace_back(id, e);
    }
}

// Gives null for an id that has no edit field. The loops over the text tables use the result
// unchecked, so each id in those tables needs an entry in edits_.
TEdit* VDatumEditDlg::Edit(int id) const {
    for (const auto& [i, e] : edits_)
        if (i == id) return e;
    return nullptr;
}

void VDatumEditDlg::SetupWindow() {
    VDialog::SetupWindow();
    for (const auto& row : rules_.EllipsoidRows()) ellipsoids_->AddString(row.description);
    ellipsoids_->SetSelIndex(rules_.EllipsoidRow());
    const VDatumEditTexts& t = rules_.Texts();
    // CmOk holds the same table for the way back; a field added here has to be added there and in
    // the constructor as well.
    const std::pair<int, const std::string*> texts[] = {{IDC_NAME, &t.name}, {IDC_DESCRIPTION, &t.description},
                                                        {403, &t.dx}, {404, &t.dy}, {405, &t.dz}, {406, &t.rx},
                                                        {407, &t.ry}, {408, &t.rz}, {409, &t.scale}};
    for (const auto& [id, text] : texts) Edit(id)->SetText(*text);
    VCentreDialog(this).Centre();
    ShowEllipsoid();
    // View only disables the fields and the ellipsoid list; the buttons are not touched here.
    if (rules_.ViewOnly()) {
        for (const auto& [id, e] : edits_) ::owl::EnableWindow(e->GetHandle(), false);
        ::owl::EnableWindow(ellipsoids_->GetHandle(), false);
    }
}

void VDatumEditDlg::ShowEllipsoid() {
    std::string a, b, f;
    // When the rules have no texts for the ellipsoid, the three labels keep what they showed
    // before.
    if (!rules_.EllipsoidTexts(&a, &b, &f)) return;
    SetDlgItemText(IDC_ELL_A, a);
    SetDlgItemText(IDC_ELL_B, b);
    SetDlgItemText(IDC_ELL_INVF, f);
}

TResult VDatumEditDlg::EvCommand(unsigned id, HWND control, unsigned notifyCode) {
    if (id == IDC_ELLIPSOIDS && notifyCode == CBN_SELCHANGE) {
        // The rules must learn the row first, because ShowEllipsoid reads the axes and flattening
        // from them.
        rules_.SelectEllipsoidRow(ellipsoids_->GetSelIndex());
        ShowEllipsoid();
        return 0;
    }
    if (id == IDHELP && notifyCode == BN_CLICKED) {
        vShowProjectionHelp(this, 357);
        return 0;
    }
    return VDialog::EvCommand(id, control, notifyCode);
}

// Writes the fields straight into the rules' texts and lets the rules judge them. If they refuse,
// the dialog stays open with the input intact and the focus moves to the field they name.
void VDatumEditDlg::CmOk() {
    VDatumEditTexts& t = rules_.Texts();
    std::pair<int, std::string*> texts[] = {{IDC_NAME, &t.name}, {IDC_DESCRIPTION, &t.description},
                                            {403, &t.dx}, {404, &t.dy}, {405, &t.dz}, {406, &t.rx},
                                            {407, &t.ry}, {408, &t.rz}, {409, &t.scale}};
    for (const auto& [id, text] : texts) *text = Edit(id)->GetText();
    rules_.SelectEllipsoidRow(ellipsoids_->GetSelIndex());
    if (rules_.Ok()) {
        CloseWindow(IDOK);
        return;
    }
    // FocusControl may name an id that is not an edit field; the focus then stays where it is.
    if (TEdit* e = Edit(rules_.FocusControl())) e->SetFocus();
}

// --- Datum templates ------------------------------------------------------

VDatumTemplatesDlg::VDatumTemplatesDlg(TWindow* parent, const VDatumManager& templates, TModule* module)
    : VDialog(parent, IDD_DATUM_TEMPLATES, module), templates_(templates),
      list_(new TListBoxTabStops(this, IDC_TEMPLATE_LIST, 1, &IDC_SECOND_COLUMN)) {}

void VDatumTemplatesDlg::SetupWindow() {
    VDialog::SetupWindow();
    int selected = -1;
    rows_ = DatumTemplateRows(templates_, &selected);
    // The id travels with its row as item data. It passes through uint16_t so that a negative id
    // is not widened: -3 is stored as 65533, and the cast to int16_t in CmOk makes it -3 again.
    for (const auto& r : rows_) list_->SetItemData(list_->AddString(r.text), static_cast<uint16_t>(r.id));
    list_->SetSelIndex(selected);
    VCentreDialog(this).Centre();
}

TResult VDatumTemplatesDlg::EvCommand(unsigned id, HWND control, unsigned notifyCode) {
    // A double click on a template counts as OK.
    if (id == IDC_TEMPLATE_LIST && notifyCode == LBN_DBLCLK) {
        CmOk();
        return 0;
    }
    if (id == IDHELP && notifyCode == BN_CLICKED) {
        vShowProjectionHelp(this, 357);
        return 0;
    }
    return VDialog::EvCommand(id, control, notifyCode);
}

void VDatumTemplatesDlg::CmOk() {
    const int i = list_->GetSelIndex();
    // With no row selected the id is 0.
    selected_ = i >= 0 ? static_cast<int16_t>(list_->GetItemData(i)) : 0;
    CloseWindow(IDOK);
}

// --- Datum selection ------------------------------------------------------

VDatumSelectionDlg::VDatumSelectionDlg(TWindow* parent, VProjectionSelectionRules& owner,
                                       const VDatumSelectionRules::Options& options, TModule* module)
    : VDialog(parent, IDD_DATUM_SELECTION, module), owner_(owner), messenger_(new VWindowMessenger(this)),
      list_(new TListBoxTabStops(this, IDC_DATUM_LIST, 1, &IDC_SECOND_COLUMN)) {
    // The rules are built in the body because they need the messenger, which must exist first. The
    // cast is written out because VDatumDialogs is a private base: only members of this class may
    // convert to it, and make_unique is not one.
    rules_ = std::make_unique<VDatumSelectionRules>(owner.Datums(), owner.Definitions(), owner.LocalGrids(), options,
                                                    static_cast<VDatumDialogs&>(*this), *messenger_);
}

VDatumSelectionDlg::~VDatumSelectionDlg() = default;

void VDatumSelectionDlg::SetupWindow() {
    VDialog::SetupWindow();
    Show();
    VCentreDialog(this).Centre();
}

// Rebuilds the list, selection and buttons from the rules, so the window holds no state of its
// own. Whatever changes the rules has to be followed by a call to this.
void VDatumSelectionDlg::Show() {
    list_->ClearList();
    for (const auto& r : rules_->Rows()) list_->SetItemData(list_->AddString(r.text), static_cast<uint16_t>(r.id));
    list_->SetSelIndex(rules_->Selected());
    ::owl::EnableWindow(GetDlgItem(IDOK), rules_->OkEnabled());
    ::owl::EnableWindow(GetDlgItem(IDC_DATUM_ADD), rules_->AddEnabled());
    ::owl::EnableWindow(GetDlgItem(IDC_DATUM_DELETE), rules_->EditLive());
    // The ampersand makes the first letter of the caption its access key; the caption itself comes
    // from the rules and can change with the selection.
    SetDlgItemText(IDC_DATUM_EDIT, "&" + rules_->EditCaption() + "...");
}

TResult VDatumSelectionDlg::EvCommand(unsigned id, HWND control, unsigned notifyCode) {
    if (id == IDC_DATUM_LIST && notifyCode == LBN_SELCHANGE) {
        rules_->Select(list_->GetSelIndex());
        Show();
        return 0;
    }
    // A double click on the list shares the case of the edit button below.
    if (notifyCode == BN_CLICKED || (id == IDC_DATUM_LIST && notifyCode == LBN_DBLCLK)) {
        switch (id) {
        case IDC_DATUM_ADD: rules_->Add(); Show(); return 0;
        case IDC_DATUM_LIST:
        case IDC_DATUM_EDIT: rules_->Edit(); Show(); return 0;
        case IDC_DATUM_DELETE: rules_->Delete(); Show(); return 0;
        case IDHELP: vShowProjectionHelp(this, 357); return 0;
        default: break;
        }
    }
    return VDialog::EvCommand(id, control, notifyCode);
}

void VDatumSelectionDlg::CmOk() {
    // The id is fetched before closing, since GetSelectedId is read after Execute has returned.
    chosen_ = rules_->Ok();
    CloseWindow(IDOK);
}

// Opens the templates file from the system folder and lets the user pick one. False means that the
// file could not be opened, which the user is told with its path, or that the list was cancelled.
bool VDatumSelectionDlg::ChooseTemplate(VDatum* out) {
    const std::string path = findFileNoCase(owner_.Folders().system, "datums.dat");
    std::unique_ptr<VDatumManager> templates;
    try {
        templates = std::make_unique<VDatumManager>(path.c_str(), 0);
    } catch (const OrbelleException&) {
        messenger_->Tell(kTextDatumFileMissing, {path});
        return false;
    }
    // The dialog keeps only a reference to the templates, so the manager has to live until the
    // lookup below is done.
    VDatumTemplatesDlg dialog(this, *templates);
    if (dialog.Execute() != IDOK) return false;
    VDatum chosen;
    if (templates->GetById(dialog.GetSelectedId(), &chosen)) *out = chosen;
    return true;
}

// The rules work on the caller's datum by reference and must outlive the dialog, which refers to
// them; true means that the dialog was closed with OK.
bool VDatumSelectionDlg::EditDatum(VDatum& datum, bool viewOnly, const VDatumManager& datums) {
    VDatumEditRules rules(owner_.Ellipsoids(), datums, datum, viewOnly, *messenger_);
    return VDatumEditDlg(this, rules).Execute() == IDOK;
}

int iExecuteDatumSelectionDialog(TWindow* parent, VProjectionSelectionRules& owner,
                                 const VDatumSelectionRules::Options& options, int16_t* chosen) {
    // The selection, editor and templates dialogs do not make this call in their constructors, as
    // the delete dialog does, so it is made here before the first of them is built.
    vEnsureProjectionDialogResources();
    VDatumSelectionDlg dialog(parent, owner, options);
    const int result = dialog.Execute();
    // The caller's id is written only on OK, and chosen may be null when only the result matters.
    if (result == IDOK && chosen) *chosen = dialog.GetSelectedId();
    return result;
}
