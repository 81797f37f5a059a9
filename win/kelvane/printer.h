#pragma once
// The suite's printer: its print dialog chooses the PDF file to write, the
// paper size and orientation (kept in the settings) and the pages: all of
// them, or the current ones ("Curr&ent", the default).

#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/printdialog.h"
#include "platform/ui/printer.h"
#include "win/owlext/print/prtsrv.h"

inline constexpr int IDC_PRINT_FILE = owl::IDC_PRINTDLG_FILE;
inline constexpr int IDC_PRINT_BROWSE = owl::IDC_PRINTDLG_BROWSE;
inline constexpr int IDC_PRINT_PAPER = 103;
inline constexpr int IDC_PRINT_ORIENTATION = 104;
inline constexpr int IDC_PRINT_ALL = owl::IDC_PRINTDLG_ALL;
inline constexpr int IDC_PRINT_CURRENT = owl::IDC_PRINTDLG_SELECTION;
inline constexpr int IDC_PRINT_HELP = owl::IDC_PRINTDLG_HELP;

struct VPaperSize {
    const char* name;
    owl::TSize points;  // portrait, 1/72 inch
};
// A4, Letter, Legal, A3.
const std::vector<VPaperSize>& PaperSizes();

class VPrinterKelvane : public owl::TPrinter {
public:
    struct TChoice {
        int paper = 0;           // index into PaperSizes
        bool landscape = false;
        bool allPages = false;   // else the current pages
    };

    VPrinterKelvane();

    // With prompt, the print dialog first; false when cancelled or when the
    // file cannot be written (GetError says why).
    bool Print(owl::TWindow* parent, owl::TPrintout& printout, bool prompt) override;
    // The print dialog in set-up mode: file, paper and orientation only.
    bool PrinterSetup(owl::TWindow* parent);

    TChoice& GetChoice() { return choice_; }
    // Where the paper and orientation are kept: an INI file; empty keeps them for the run only.
    static void SetSettingsFile(const std::string& iniPath);

private:
    bool ExecPrintDialog(owl::TWindow* parent, bool setupOnly, int maxPage);
    void LoadChoice();
    // The paper and orientation chosen become the set-up's page.
    void ApplyChoice();
    void SaveChoice() const;

    TChoice choice_;
};

// The print dialog of the suite: the paper and orientation besides the file,
// and the selection offered as the current pages.
class VPrintKelvaneDlg : public owl::TPrintDialog {
public:
    VPrintKelvaneDlg(owl::TWindow* parent, owl::TPrintDialog::TData& data, VPrinterKelvane::TChoice& choice);

    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;

protected:
    void StoreChoices() override;

private:
    void CmHelp();

    VPrinterKelvane::TChoice& choice_;
    owl::TComboBox* paper_;
    owl::TComboBox* orientation_;
};

class VPrintKelvaneServer : public VPrintGenericServer {
public:
    owl::TPrinter* CreatePrinter() override { return new VPrinterKelvane; }
    void PrinterSetup(owl::TWindow* parent) override;
};
