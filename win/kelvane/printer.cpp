/*
 * Prints a printout to a file and keeps the user's paper and orientation between runs. A printer
 * loads its stored choice when constructed and turns it into a page size; the dialog edits the
 * same choice and set-up data in place, and an accepted dialog saves and applies them. Print then
 * drives the printout page by page onto a device context for the chosen file. The settings file
 * path is shared by every printer, so it must be set before the first one is constructed for the
 * stored choice to be loaded.
 */
#include "win/kelvane/printer.h"

#include <climits>
#include <filesystem>
#include <memory>

#include "platform/ui/controls.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/application.h"
#include "win/owlext/config/cfgmng.h"

namespace {

// One path for the whole program, held in a function static so that it exists at first use.
std::string& SettingsFile() {
    static std::string path;
    return path;
}

// The settings section of the printer; null when no settings file is set.
std::unique_ptr<VConfigManagerAbstract> Settings() {
    if (SettingsFile().empty())
        return nullptr;
    return std::unique_ptr<VConfigManagerAbstract>(
        VConfigManagerAbstract::Create(VConfigManagerAbstract::kProfile, "PRINTER", SettingsFile().c_str()));
}

owl::TDialogRes PrintDialogRes() {
    using K = owl::TControlKind;
    return owl::TDialogRes{"Print", 230, 150, false, {
        {K::Static, -1, "Print to &file:", 7, 9, 50, 9},
        {K::Edit, IDC_PRINT_FILE, "", 60, 7, 110, 12},
        {K::Button, IDC_PRINT_BROWSE, "&Browse...", 174, 6, 50, 14},
        {K::Static, -1, "&Paper:", 7, 28, 50, 9},
        {K::ComboList, IDC_PRINT_PAPER, "", 60, 26, 80, 60},
        {K::Static, -1, "&Orientation:", 7, 46, 50, 9},
        {K::ComboList, IDC_PRINT_ORIENTATION, "", 60, 44, 80, 40},
        {K::GroupBox, -1, "Print range", 60, 66, 110, 44},
        {K::RadioButton, IDC_PRINT_ALL, "&All", 67, 78, 80, 12},
        {K::RadioButton, IDC_PRINT_CURRENT, "Curr&ent", 67, 92, 80, 12},
        {K::DefButton, owl::IDOK, "OK", 60, 128, 50, 14},
        {K::Button, owl::IDCANCEL, "Cancel", 116, 128, 50, 14},
        {K::Button, IDC_PRINT_HELP, "&Help", 172, 128, 50, 14},
    }};
}

}  // namespace

const std::vector<VPaperSize>& PaperSizes() {
    // The settings store a position in this list, so reordering it would change the meaning of
    // saved choices; new sizes belong at the end.
    static const std::vector<VPaperSize> sizes = {
        {"A4", {595, 842}}, {"Letter", {612, 792}}, {"Legal", {612, 1008}}, {"A3", {842, 1191}}};
    return sizes;
}

VPrintServerAbstract* VPrintServerCreator::Create() { return new VPrintKelvaneServer; }

void VPrintKelvaneServer::PrinterSetup(owl::TWindow* parent) {
    // Skips a printer of another class, which has no such dialog.
    if (auto* printer = dynamic_cast<VPrinterKelvane*>(GetPrinter())) {
        // A copy, because the dialog changes the set-up in place and the old state is needed for
        // the comparison afterwards.
        const owl::TPrintDialog::TData before = printer->GetSetup();
        printer->PrinterSetup(parent);
        NotifyIfPrinterChanged(before);
    }
}

void VPrinterKelvane::SetSettingsFile(const std::string& iniPath) { SettingsFile() = iniPath; }

VPrinterKelvane::VPrinterKelvane() {
    LoadChoice();
    ApplyChoice();
}

void VPrinterKelvane::ApplyChoice() {
    const VPaperSize& paper = PaperSizes()[static_cast<size_t>(choice_.paper)];
    // Landscape swaps the sides: A4 becomes 842 by 595 points.
    Setup.PaperPoints = choice_.landscape ? owl::TSize{paper.points.cy, paper.points.cx} : paper.points;
}

void VPrinterKelvane::LoadChoice() {
    std::unique_ptr<VConfigManagerAbstract> cfg = Settings();
    if (!cfg)
        return;
    int paper = 0, landscape = 0;
    cfg->GetInt("Paper", &paper, 0);
    cfg->GetInt("Landscape", &landscape, 0);
    // A stored number outside the list falls back to the first size, since ApplyChoice indexes the
    // list without a check.
    choice_.paper = paper >= 0 && paper < static_cast<int>(PaperSizes().size()) ? paper : 0;
    choice_.landscape = landscape != 0;
}

void VPrinterKelvane::SaveChoice() const {
    std::unique_ptr<VConfigManagerAbstract> cfg = Settings();
    if (!cfg)
        return;
    // The page range is not stored, so it starts as the current pages in each new printer.
    cfg->WriteInt("Paper", choice_.paper);
    cfg->WriteInt("Landscape", choice_.landscape ? 1 : 0);
}

bool VPrinterKelvane::ExecPrintDialog(owl::TWindow* parent, bool setupOnly, int maxPage) {
    Setup.Flags |= owl::PD_NOPAGENUMS | owl::PD_SHOWHELP | owl::PD_SELECTION;
    // Setup lives on between calls, so the mode flag must also be cleared, or printing after a
    // set-up would show the set-up dialog.
    if (setupOnly)
        Setup.Flags |= owl::PD_PRINTSETUP;
    else
        Setup.Flags &= ~owl::PD_PRINTSETUP;
    Setup.MaxPage = maxPage;
    VPrintKelvaneDlg dialog(parent, Setup, choice_);
    // Cancelling returns before anything is saved or applied.
    if (dialog.Execute() != owl::IDOK)
        return false;
    SaveChoice();
    ApplyChoice();
    return true;
}

bool VPrinterKelvane::PrinterSetup(owl::TWindow* parent) { return ExecPrintDialog(parent, true, 0); }

bool VPrinterKelvane::Print(owl::TWindow* parent, owl::TPrintout& printout, bool prompt) {
    PagesPrinted = 0;
    Error.clear();
    // A range of page 1 alone stands unless the printout supplies another.
    int minPage = 0, maxPage = 0, selFrom = 1, selTo = 1;
    printout.GetDialogInfo(minPage, maxPage, selFrom, selTo);
    if (prompt && !ExecPrintDialog(parent, false, maxPage))
        return false;
    // Possible without a prompt, when no earlier dialog has chosen a file.
    if (Setup.OutputFile.empty()) {
        Error = "No file was chosen to print to.";
        return false;
    }
    // GetChoice hands out a changeable reference, so the choice may have been altered since the
    // dialog or without one.
    ApplyChoice();
    owl::TPrintDC dc(Setup.OutputFile, Setup.PaperPoints, Setup.Dpi);
    if (!dc.IsOk()) {
        Error = "The file " + Setup.OutputFile + " cannot be written; choose another folder.";
        return false;
    }
    printout.SetPrintParams(&dc, dc.GetPageSize());
    int from = selFrom, to = selTo;
    // With minPage 0 and maxPage 5 this prints 1 to 5. A maxPage of 0 means the count is unknown,
    // and the selection's range is kept.
    if (choice_.allPages && maxPage > 0) {
        from = std::max(1, minPage);
        to = maxPage;
    }
    printout.BeginPrinting();
    dc.StartDoc(printout.GetTitle());
    printout.BeginDocument(from, to, 0);
    owl::TRect rect(owl::TPoint{0, 0}, dc.GetPageSize());
    // The printout can end the run before the last page by having no further page.
    for (int page = from; page <= to && printout.HasPage(page); ++page) {
        dc.StartPage();
        printout.PrintPage(page, rect, 0);
        dc.EndPage();
        ++PagesPrinted;
    }
    printout.EndDocument();
    // The result is kept while the printout finishes, and decides success only afterwards.
    const bool ok = dc.EndDoc();
    printout.EndPrinting();
    // The device context is local, so the printout must not keep its address after this call.
    printout.SetPrintParams(nullptr, {});
    if (!ok)
        Error = "The printout could not be written to " + Setup.OutputFile + ".";
    return ok;
}

// --- dialog ---

VPrintKelvaneDlg::VPrintKelvaneDlg(owl::TWindow* parent, owl::TPrintDialog::TData& data,
                                   VPrinterKelvane::TChoice& choice)
    : owl::TPrintDialog(parent, data, PrintDialogRes()), choice_(choice),
      paper_(new owl::TComboBox(this, IDC_PRINT_PAPER)),
      orientation_(new owl::TComboBox(this, IDC_PRINT_ORIENTATION)) {}

bool VPrintKelvaneDlg::Find(owl::TEventInfo& info) {
    static const owl::TResponseTable table{
        owl::OnCommand(IDC_PRINT_HELP, &VPrintKelvaneDlg::CmHelp),
    };
    // The help command is looked up here first; everything else goes to the base dialog.
    return table.Find(*this, info) || owl::TPrintDialog::Find(info);
}

void VPrintKelvaneDlg::SetupWindow() {
    owl::TPrintDialog::SetupWindow();
    for (const VPaperSize& p : PaperSizes())
        paper_->AddString(p.name);
    paper_->SetSelIndex(choice_.paper);
    orientation_->AddString("Portrait");
    orientation_->AddString("Landscape");
    orientation_->SetSelIndex(choice_.landscape ? 1 : 0);
    // Set-up mode offers no page range, so the rest is left out.
    if (Data.Flags & owl::PD_PRINTSETUP)
        return;
    SetDlgItemText(IDC_PRINT_CURRENT, "Curr&ent");
    // Without a known number of pages there is no "all".
    if (Data.MaxPage == 0)
        owl::EnableWindow(GetDlgItem(IDC_PRINT_ALL), false);
}

void VPrintKelvaneDlg::StoreChoices() {
    // A negative index means nothing is selected, and the former paper is kept.
    if (paper_->GetSelIndex() >= 0)
        choice_.paper = paper_->GetSelIndex();
    // Index 1 is Landscape because SetupWindow adds it second.
    choice_.landscape = orientation_->GetSelIndex() == 1;
    // Set-up mode leaves the page range as it was.
    if (!(Data.Flags & owl::PD_PRINTSETUP))
        choice_.allPages = !(Data.Flags & owl::PD_SELECTION);
}

void VPrintKelvaneDlg::CmHelp() {
    // Help is passed on as the main window's own help command; without an application or main
    // window nothing happens.
    if (owl::TApplication* app = owl::TApplication::Current(); app && app->GetMainWindow())
        app->GetMainWindow()->HandleMessage(owl::WM_COMMAND, owl::IDHELP, 0);
}
