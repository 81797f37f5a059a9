/*
 * Connects the projection edit window to its rules: the rules hold the selected datum and unit,
 * and the window shows them and reports choices back. The type-specific fields sit on a page made
 * by CreateProjectionPage, which calls ShowDatums when a change there affects the lists. On OK the
 * page is read first, then the rules decide whether the dialog may close.
 */
#include "win/project/dialogs/prjedit.h"

#include "indep/project/projerr.h"
#include "platform/ui/controls.h"
#include "win/owlext/centrdlg/centrdlg.h"
#include "win/owlext/sfttabs/sfttabs.h"
#include "win/project/dialogs/datumdlg.h"
#include "win/project/dialogs/prjhelp.h"
#include "win/project/dialogs/prjpage.h"
#include "win/project/dialogs/prjres.h"
#include "win/project/rules/selrules.h"

using namespace owl;

namespace {

enum : int {
    IDC_TABS = 961, IDC_DATUMS = 301, IDC_UNITS = 302, IDC_DATUM_BUTTON = 101,
    IDC_ELLIPSOID = 719, IDC_A = 711, IDC_B = 712, IDC_INVF = 103,
    IDC_TX = 713, IDC_TY = 714, IDC_TZ = 715, IDC_RX = 716, IDC_RY = 717, IDC_RZ = 718, IDC_SCALE = 751,
};

}  // namespace

VProjectionEditDlg::VProjectionEditDlg(TWindow* parent, VProjectionEditRules& rules, VProjectionSelectionRules& owner,
                                       TModule* module)
    : TSftTabsDialog(parent, IDD_PROJ_EDIT, module), rules_(rules), owner_(owner), tabs_(new TSftTabs(this, IDC_TABS)),
      datums_(new TComboBox(this, IDC_DATUMS)), units_(new TComboBox(this, IDC_UNITS)) {
    // The parameter page fills its group: the one tab ("&None") shows no row.
    tabs_->HideTabRow();
    // The page is made here but attached to its tab in SetupWindow, once the tab exists.
    page_ = CreateProjectionPage(this, rules_.Page(), [this] { ShowDatums(); });
}

void VProjectionEditDlg::SetupWindow() {
    TSftTabsDialog::SetupWindow();
    const std::string caption = rules_.Caption();
    if (!caption.empty()) SetWindowText(caption);
    tabs_->AddTab("&None");
    tabs_->SetTabPage(0, page_);
    ActivateTabs(0, tabs_);
    ShowDatums();
    VCentreDialog(this).Centre();
}

// Clears and refills both lists, so it can be called again after any change without doubling
// entries. The selection comes from the rules, not from what the lists showed before.
void VProjectionEditDlg::ShowDatums() {
    units_->ClearList();
    for (const VUnitRow& row : rules_.UnitRows()) units_->AddString(row.text);
    units_->SetSelIndex(rules_.UnitRow());
    datums_->ClearList();
    for (const VDatumRow& row : rules_.DatumRows()) datums_->AddString(row.name);
    datums_->SetSelIndex(rules_.DatumRow());
    ::owl::EnableWindow(datums_->GetHandle(), rules_.DatumListEnabled());
    ShowDatumInfo();
}

void VProjectionEditDlg::ShowDatumInfo() {
    VDatumInfoTexts t;
    // Without datum information the texts are reset, so the fields go blank instead of keeping the
    // previous datum's values.
    if (!rules_.DatumInfo(&t)) t = {};
    const std::pair<int, std::string*> fields[] = {
        {IDC_ELLIPSOID, &t.ellipsoid}, {IDC_A, &t.a}, {IDC_B, &t.b}, {IDC_INVF, &t.inverseFlattening},
        {IDC_TX, &t.tx}, {IDC_TY, &t.ty}, {IDC_TZ, &t.tz}, {IDC_RX, &t.rx}, {IDC_RY, &t.ry}, {IDC_RZ, &t.rz},
        {IDC_SCALE, &t.scale}};
    for (const auto& [id, text] : fields) SetDlgItemText(id, *text);
}

TResult VProjectionEditDlg::EvCommand(unsigned id, HWND control, unsigned notifyCode) {
    if (id == IDC_DATUMS && notifyCode == CBN_SELCHANGE) {
        rules_.SelectDatumRow(datums_->GetSelIndex());
        ShowDatumInfo();
        return 0;
    }
    if (id == IDC_UNITS && notifyCode == CBN_SELCHANGE) {
        rules_.SelectUnitRow(units_->GetSelIndex());
        return 0;
    }
    if (id == IDC_DATUM_BUTTON && notifyCode == BN_CLICKED) {
        CmDatum();
        return 0;
    }
    if (id == IDHELP && notifyCode == BN_CLICKED) {
        vShowProjectionHelp(this, rules_.HelpContext());
        return 0;
    }
    return TSftTabsDialog::EvCommand(id, control, notifyCode);
}

// Passes the page's limits on to the datum dialog, so that it works under the same ellipsoid
// filter and state plane restriction. Cancel leaves the list and the selected datum as they were.
void VProjectionEditDlg::CmDatum() {
    VDatumSelectionRules::Options options;
    options.definitionId = 0;
    options.statePlaneOnly = rules_.DatumFixed();
    options.ellipsoidFilter = rules_.Page().DatumFilterOn();
    options.ellipsoidCode = rules_.Page().DatumFilter();
    options.requestedId = rules_.SelectedDatumId();
    int16_t chosen = 0;
    if (iExecuteDatumSelectionDialog(this, owner_, options, &chosen) == IDOK) {
        rules_.FillDatumList(chosen);
        ShowDatums();
    }
}

void VProjectionEditDlg::CmOk() {
    if (!CanClose()) return;
    // The page's fields reach the rules only through this call, so it must come before Ok(), which
    // would otherwise judge old values.
    page_->ReadState();
    rules_.SelectUnitRow(units_->GetSelIndex());
    if (rules_.Ok()) {
        CloseWindow(IDOK);
        return;
    }
    // After a refusal the rules name the control to correct: 301 is this dialog's own datum list,
    // another nonzero id belongs to the page, and 0 leaves the focus alone.
    if (rules_.FocusControl() == 301)
        datums_->SetFocus();
    else if (rules_.FocusControl() != 0)
        page_->FocusControl(rules_.FocusControl());
}

int iExecuteProjectionEditDialog(TWindow* parent, VProjectionSelectionRules& owner, int16_t editType,
                                 VProjectionDef& definition) {
    vEnsureProjectionDialogResources();
    // The messenger and the rules are locals that outlive the dialog, which keeps only a reference
    // to the rules. The messenger is declared first, so it is also destroyed last.
    VWindowMessenger messenger(parent);
    std::unique_ptr<VProjectionEditRules> rules;
    try {
        rules = std::make_unique<VProjectionEditRules>(editType, owner.Templates(), owner.Folders().system,
                                                       owner.Ellipsoids(), owner.Datums(), owner.Definitions(),
                                                       definition, messenger);
    } catch (const VXInvalidFile&) {
        // An invalid file ends as a plain cancel; other exceptions pass on to the caller.
        return IDCANCEL;
    }
    if (!rules->Start()) return IDCANCEL;
    return VProjectionEditDlg(parent, *rules, owner).Execute();
}
