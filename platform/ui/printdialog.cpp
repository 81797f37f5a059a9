/*
 * Moves the print choices between the dialog's controls and the caller's TData, which is held by
 * reference. SetupWindow fills the controls from it and CmOk writes them back, so cancelling
 * leaves the data as it was. Browse changes only the edit field, whose text counts once OK is
 * accepted.
 */
#include "platform/ui/printdialog.h"

#include <filesystem>

#include "platform/ui/commondialog.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/wxhost.h"

namespace owl {

std::string PdfFileName(const std::string& name) {
    // Whatever follows the last dot counts as an extension: "report" becomes "report.pdf", but
    // "report.v2" stays as it is.
    return std::filesystem::path(name).has_extension() ? name : name + ".pdf";
}

TPrintDialog::TPrintDialog(TWindow* parent, TData& data, const TDialogRes& res, TModule* module)
    : TDialog(parent, res, module), Data(data) {}

TDialogRes TPrintDialog::DefaultResource() {
    using K = TControlKind;
    return TDialogRes{"Print", 230, 110, false, {
        {K::Static, -1, "Print to &file:", 7, 9, 50, 9},
        {K::Edit, IDC_PRINTDLG_FILE, "", 60, 7, 110, 12},
        {K::Button, IDC_PRINTDLG_BROWSE, "&Browse...", 174, 6, 50, 14},
        {K::GroupBox, -1, "Print range", 7, 28, 105, 44},
        {K::RadioButton, IDC_PRINTDLG_ALL, "&All", 14, 40, 80, 12},
        {K::RadioButton, IDC_PRINTDLG_SELECTION, "&Selection", 14, 54, 80, 12},
        {K::DefButton, IDOK, "OK", 60, 88, 50, 14},
        {K::Button, IDCANCEL, "Cancel", 116, 88, 50, 14},
        {K::Button, IDC_PRINTDLG_HELP, "&Help", 172, 88, 50, 14},
    }};
}

bool TPrintDialog::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(IDC_PRINTDLG_BROWSE, &TPrintDialog::CmBrowse),
    };
    // The dialog's own table is asked first; events it does not hold go on to the base class.
    return table.Find(*this, info) || TDialog::Find(info);
}

void TPrintDialog::SetupWindow() {
    TDialog::SetupWindow();
    SetDlgItemText(IDC_PRINTDLG_FILE, Data.OutputFile);
    if (HWND help = GetDlgItem(IDC_PRINTDLG_HELP); help && !(Data.Flags & PD_SHOWHELP))
        help->Hide();
    // In set-up mode neither range button is checked or usable, and CmOk skips them too, so
    // PD_SELECTION keeps the value the caller gave.
    if (Data.Flags & PD_PRINTSETUP) {
        for (int id : {IDC_PRINTDLG_ALL, IDC_PRINTDLG_SELECTION})
            owl::EnableWindow(GetDlgItem(id), false);
        return;
    }
    CheckDlgButton((Data.Flags & PD_SELECTION) ? IDC_PRINTDLG_SELECTION : IDC_PRINTDLG_ALL, true);
}

void TPrintDialog::CmOk() {
    const std::string file = GetDlgItemText(IDC_PRINTDLG_FILE);
    if (file.empty()) {
        MessageBox(this, "Give the PDF file to print to, or choose one with Browse.", GetCaption(),
                   MB_ICONWARNING | MB_OK);
        // Returning before the base class's CmOk leaves the data untouched and the OK unaccepted.
        return;
    }
    Data.OutputFile = PdfFileName(file);
    if (!(Data.Flags & PD_PRINTSETUP)) {
        if (IsDlgButtonChecked(IDC_PRINTDLG_SELECTION))
            Data.Flags |= PD_SELECTION;
        else
            Data.Flags &= ~PD_SELECTION;
    }
    // Called before the base class handles OK, and only for an accepted file name.
    StoreChoices();
    TDialog::CmOk();
}

void TPrintDialog::CmBrowse() {
    TOpenSaveDialog::TData data;
    data.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    data.Filter = "PDF documents (*.pdf)|*.pdf";
    data.FileName = GetDlgItemText(IDC_PRINTDLG_FILE);
    TFileSaveDialog chooser(this, data, 0, "Print to file");
    if (chooser.Execute() == IDOK)
        SetDlgItemText(IDC_PRINTDLG_FILE, data.FileName);
}

}  // namespace owl
