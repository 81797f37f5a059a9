#pragma once
// Printing: a printout draws its pages on a printer device context; the
// printer runs it page by page. Printer output is a PDF file (no print server
// is needed); the prompt asks for the file with the save chooser.

#include <string>

#include "platform/ui/dc.h"
#include "platform/ui/printdialog.h"

namespace owl {

class TWindow;

class TPrintout {
public:
    explicit TPrintout(const std::string& title);
    virtual ~TPrintout();

    virtual void SetPrintParams(TPrintDC* dc, TSize pageSize);
    virtual void GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage);
    virtual void BeginPrinting() {}
    virtual void BeginDocument(int startPage, int endPage, unsigned flags);
    virtual bool HasPage(int pageNumber);
    virtual void PrintPage(int page, TRect& rect, unsigned flags) = 0;
    virtual void EndDocument() {}
    virtual void EndPrinting() {}

    const std::string& GetTitle() const { return Title; }
    TPrintDC* GetPrintDC() const { return DC; }
    TSize GetPageSize() const { return PageSize; }

protected:
    std::string Title;
    TPrintDC* DC = nullptr;
    TSize PageSize;
};

class TPrinter {
public:
    TPrinter() = default;
    virtual ~TPrinter() = default;

    // The set-up data the printer shares with its print dialog.
    using TSetup = TPrintDialog::TData;
    TPrintDialog::TData& GetSetup() { return Setup; }
    // Prints every page the printout has (within the set-up's range). With
    // prompt, the user chooses the output file first. False on failure or cancel.
    virtual bool Print(TWindow* parent, TPrintout& printout, bool prompt);
    // Pages written by the last Print.
    int GetPagesPrinted() const { return PagesPrinted; }
    const std::string& GetError() const { return Error; }

protected:
    TPrintDialog::TData Setup;
    int PagesPrinted = 0;
    std::string Error;
};

}  // namespace owl
