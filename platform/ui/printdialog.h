#pragma once
// The print dialog over a printer's set-up data: the PDF file printed to (no
// printer is chosen: output is a file) and the print range, all pages or the
// selection. Its resource may add controls of its own around these.

#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"

namespace owl {

inline constexpr uint32_t PD_ALLPAGES = 0x0;
inline constexpr uint32_t PD_SELECTION = 0x1;
inline constexpr uint32_t PD_NOPAGENUMS = 0x8;
inline constexpr uint32_t PD_PRINTSETUP = 0x40;
inline constexpr uint32_t PD_SHOWHELP = 0x800;

// The dialog's controls; the range buttons and Help keep the platform's ids.
inline constexpr int IDC_PRINTDLG_FILE = 101;
inline constexpr int IDC_PRINTDLG_BROWSE = 102;
inline constexpr int IDC_PRINTDLG_ALL = 1056;
inline constexpr int IDC_PRINTDLG_SELECTION = 1057;
inline constexpr int IDC_PRINTDLG_HELP = 1038;

// The file a printout goes to: the name given, with ".pdf" when it has no extension.
std::string PdfFileName(const std::string& name);

class TPrintDialog : public TDialog {
public:
    // The set-up data a printer shares with its dialog.
    struct TData {
        uint32_t Flags = 0;            // PD_...; PD_SELECTION on return: the selection is printed
        std::string OutputFile;        // the PDF written
        TSize PaperPoints{595, 842};   // A4
        int Dpi = 300;
        int FromPage = 1, ToPage = -1, MinPage = 1, MaxPage = -1;
    };

    // res: the dialog's template; it holds at least the controls above.
    TPrintDialog(TWindow* parent, TData& data, const TDialogRes& res = DefaultResource(),
                 TModule* module = nullptr);

    // The file, the range (not in set-up mode) and OK, Cancel and Help.
    static TDialogRes DefaultResource();

    TData& GetData() { return Data; }
    void SetupWindow() override;
    // Refuses an empty file name; otherwise the choices go into the data.
    void CmOk() override;
    bool Find(TEventInfo& info) override;

protected:
    // OK was accepted: a derived dialog stores its own controls' choices here
    // (the data already holds the file and the range).
    virtual void StoreChoices() {}

    TData& Data;

private:
    void CmBrowse();
};

}  // namespace owl
