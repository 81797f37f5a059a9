/*
 * Runs the dialog for choosing a coordinate system, together with the template chooser it opens
 * for new ones. The dialog holds little state of its own: clicks are passed to
 * VProjectionSelectionRules, and Show then redraws the list and buttons from the rules. Add and
 * Edit receive the dialog itself, whose ChooseTemplate, EditDefinition and EditLocalGrid open the
 * child dialogs. iExecuteProjectionSelectionDialog ties it together: it registers templates,
 * builds the rules, runs the dialog and hands back the result.
 */
#include "win/project/dialogs/prjsel.h"

#include <filesystem>

#include "indep/orlatec/singletn.h"
#include "indep/orlatec/srvdir.h"
#include "indep/project/projerr.h"
#include "platform/os/paths.h"
#include "platform/ui/controls.h"
#include "win/owlext/centrdlg/centrdlg.h"
#include "win/owlext/listbox/tabstops.h"
#include "win/project/dialogs/lgriddlg.h"
#include "win/project/dialogs/msgwin.h"
#include "win/project/dialogs/prjedit.h"
#include "win/project/dialogs/prjhelp.h"
#include "win/project/dialogs/prjres.h"

using namespace owl;

namespace {

enum : int { IDC_LIST = 501, IDC_TEMPLATES = 502, IDC_ADD = 105, IDC_EDIT = 103, IDC_DELETE = 104,
             IDC_IMPORT = 106, IDC_EXPORT = 107 };

}  // namespace

// The rows are computed once here and stay fixed while the dialog is open.
VProjectionTemplatesDlg::VProjectionTemplatesDlg(TWindow* parent, const VProjectionDefManager& templates,
                                                 bool projectedOnly, TModule* module)
    : VDialog(parent, IDD_PROJ_TEMPLATES, module), rows_(ProjectionTemplateRows(templates, projectedOnly)),
      list_(new TListBoxTabStops(this, IDC_TEMPLATES, 1, &IDC_SECOND_COLUMN)) {}

void VProjectionTemplatesDlg::SetupWindow() {
    VDialog::SetupWindow();
    // Item data carries the type, attached at the index AddString returns. The cast to 16 unsigned
    // bits is undone in CmOk, so a negative type survives: -1 is stored as 65535 and read back as
    // -1.
    for (const auto& r : rows_) list_->SetItemData(list_->AddString(r.text), static_cast<uint16_t>(r.type));
    list_->SetSelIndex(rows_.empty() ? -1 : 0);
    // Nothing to choose: OK has no type to give.
    ::owl::EnableWindow(GetDlgItem(IDOK), !rows_.empty());
    VCentreDialog(this).Centre();
}

TResult VProjectionTemplatesDlg::EvCommand(unsigned id, HWND control, unsigned notifyCode) {
    // A double click takes the same path as OK, including its check for a selected row.
    if (id == IDC_TEMPLATES && notifyCode == LBN_DBLCLK) {
        CmOk();
        return 0;
    }
    if (id == IDHELP && notifyCode == BN_CLICKED) {
        vShowProjectionHelp(this, 350);
        return 0;
    }
    return VDialog::EvCommand(id, control, notifyCode);
}

void VProjectionTemplatesDlg::CmOk() {
    const int i = list_->GetSelIndex();
    // With no row selected the dialog stays open and selected_ is left alone.
    if (i < 0) return;
    selected_ = static_cast<int16_t>(list_->GetItemData(i));
    CloseWindow(IDOK);
}

VProjectionSelectionDlg::VProjectionSelectionDlg(TWindow* parent, VProjectionSelectionRules& rules, TModule* module)
    : VDialog(parent, IDD_PROJ_SELECTION, module), rules_(rules),
      list_(new TListBoxTabStops(this, IDC_LIST, 1, &IDC_SECOND_COLUMN)) {}

VProjectionSelectionDlg::~VProjectionSelectionDlg() = default;

void VProjectionSelectionDlg::SetupWindow() {
    VDialog::SetupWindow();
    // Must come before Show, which reads rows, selection and button states from the rules.
    rules_.Setup();
    Show();
    VCentreDialog(this).Centre();
}

void VProjectionSelectionDlg::Show() {
    // The list is rebuilt from scratch, since adding, editing or deleting can change both the rows
    // and the selection.
    list_->ClearList();
    for (const auto& r : rules_.Rows()) list_->SetItemData(list_->AddString(r.text), static_cast<uint16_t>(r.id));
    list_->SetSelIndex(rules_.Selected());
    ::owl::EnableWindow(GetDlgItem(IDOK), rules_.OkEnabled());
    ::owl::EnableWindow(GetDlgItem(IDC_DELETE), rules_.DeleteEnabled());
    ::owl::EnableWindow(GetDlgItem(IDC_ADD), rules_.AddEnabled());
    ::owl::EnableWindow(GetDlgItem(IDC_EDIT), rules_.EditEnabled());
}

TResult VProjectionSelectionDlg::EvCommand(unsigned id, HWND control, unsigned notifyCode) {
    if (id == IDC_LIST && notifyCode == LBN_SELCHANGE) {
        // The rules learn of the new row at once, because Edit and Delete are called without an
        // index.
        rules_.Select(list_->GetSelIndex());
        return 0;
    }
    // A double click in the list is let through here and shares the Edit case below.
    if (notifyCode == BN_CLICKED || (id == IDC_LIST && notifyCode == LBN_DBLCLK)) {
        switch (id) {
        case IDC_ADD: rules_.Add(*this); Show(); return 0;
        case IDC_LIST:
        case IDC_EDIT: rules_.Edit(*this); Show(); return 0;
        case IDC_DELETE: rules_.Delete(); Show(); return 0;
        case IDHELP: vShowProjectionHelp(this, 349); return 0;
        default: break;
        }
    }
    return VDialog::EvCommand(id, control, notifyCode);
}

void VProjectionSelectionDlg::CmOk() {
    // A refusal from the rules keeps the dialog open.
    if (rules_.Ok()) CloseWindow(IDOK);
}

bool VProjectionSelectionDlg::ChooseTemplate(const VProjectionDefManager& templates, bool projectedOnly,
                                             int16_t* type) {
    VProjectionTemplatesDlg dialog(this, templates, projectedOnly);
    // On cancel the type is not written, so the caller must test the result before using it.
    if (dialog.Execute() != IDOK) return false;
    *type = dialog.GetSelectedId();
    return true;
}

bool VProjectionSelectionDlg::EditDefinition(VProjectionSelectionRules& owner, int16_t editType,
                                             VProjectionDef& def) {
    return iExecuteProjectionEditDialog(this, owner, editType, def) == IDOK;
}

bool VProjectionSelectionDlg::EditLocalGrid(VProjectionSelectionRules& owner, VProjectionLinkManager& links,
                                            VLocalGridFileMgr& file) {
    return iExecuteLocalGridDialog(this, owner, links, file) == IDOK;
}

// Gives the user folder its own copies of the two data files on first use, then returns both
// folders.
VProjectionFolders ProgramProjectionFolders() {
    VSingletonServerT<VDirectoryServer> directories;
    const VProjectionFolders folders{directories->GetSystemDirectory(), directories->GetUserSystemDirectory()};
    for (const char* name : {"USRPRJ.DAT", "USRDATUM.DAT"}) {
        std::error_code ec;
        const std::filesystem::path shipped = std::filesystem::path(folders.system) / name,
                                    own = std::filesystem::path(folders.user) / name;
        // The user's file is looked up without regard to case, so "usrprj.dat" also counts and is
        // not doubled. A copy is made only if a shipped file exists; a failure lands in ec and the
        // folders are returned all the same.
        if (!os::FindFileNoCase(folders.user, name) && std::filesystem::exists(shipped, ec))
            std::filesystem::copy_file(shipped, own, ec);
    }
    return folders;
}

// Both output pointers may be null, and they are written only on OK.
int iExecuteProjectionSelectionDialog(TWindow* parent, const VProjectionFolders& folders, int16_t selectedId,
                                      bool projectedOnly, int16_t* chosenId, bool* listChanged) {
    vEnsureProjectionDialogResources();
    // Declared before the rules that receive it, so it is destroyed after them.
    VWindowMessenger messenger(parent);
    std::unique_ptr<VProjectionSelectionRules> rules;
    try {
        rules = std::make_unique<VProjectionSelectionRules>(folders, selectedId, projectedOnly, messenger);
    } catch (const VXInvalidFile&) {
        // A data file that the rules reject as invalid looks like a cancel to the caller, and no
        // dialog appears.
        return IDCANCEL;
    }
    const int result = VProjectionSelectionDlg(parent, *rules).Execute();
    if (result == IDOK) {
        if (chosenId) *chosenId = rules->GetSelectedId();
        if (listChanged) *listChanged = rules->IsListChanged();
    }
    return result;
}
