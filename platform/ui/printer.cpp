/*
 * Runs a printout through a PDF device context. Print settles the output file, opens the context,
 * narrows the page range and then calls the printout's hooks in a fixed order, from SetPrintParams
 * through the pages to EndPrinting. Setup outlives the call, so a file chosen at one prompt is
 * proposed at the next.
 */
#include "platform/ui/printer.h"

#include <climits>

#include "platform/ui/commondialog.h"

namespace owl {

TPrintout::TPrintout(const std::string& title) : Title(title) {}

TPrintout::~TPrintout() = default;

void TPrintout::SetPrintParams(TPrintDC* dc, TSize pageSize) {
    DC = dc;
    PageSize = pageSize;
}

void TPrintout::GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) {
    minPage = 1;
    maxPage = INT_MAX;
    selFromPage = 1;
    selToPage = INT_MAX;
}

void TPrintout::BeginDocument(int, int, unsigned) {}

// By default a printout has one page; longer ones must override this, as the page loop stops at
// the first false.
bool TPrintout::HasPage(int pageNumber) { return pageNumber == 1; }

bool TPrinter::Print(TWindow* parent, TPrintout& printout, bool prompt) {
    PagesPrinted = 0;
    Error.clear();
    if (prompt) {
        TOpenSaveDialog::TData data;
        data.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
        data.Filter = "PDF documents (*.pdf)|*.pdf";
        data.FileName = Setup.OutputFile.empty() ? printout.GetTitle() + ".pdf" : Setup.OutputFile;
        TFileSaveDialog dlg(parent, data, 0, "Print to file");
        if (dlg.Execute() != IDOK)
            return false;
        Setup.OutputFile = PdfFileName(data.FileName);
    }
    if (Setup.OutputFile.empty()) {
        Error = "No output file was given for printing.";
        return false;
    }
    TPrintDC dc(Setup.OutputFile, Setup.PaperPoints, Setup.Dpi);
    if (!dc.IsOk()) {
        Error = "The file " + Setup.OutputFile + " cannot be written; choose another folder.";
        return false;
    }
    int minPage = 1, maxPage = INT_MAX, from = 1, to = INT_MAX;
    printout.SetPrintParams(&dc, dc.GetPageSize());
    printout.GetDialogInfo(minPage, maxPage, from, to);
    // The set-up can only narrow the printout's own range, and 0 or less sets no limit. With
    // FromPage 2, ToPage 4 and a printout of three pages, pages 2 and 3 are printed.
    if (Setup.FromPage > 0)
        from = std::max(from, Setup.FromPage);
    if (Setup.ToPage > 0)
        to = std::min(to, Setup.ToPage);
    printout.BeginPrinting();
    dc.StartDoc(printout.GetTitle());
    printout.BeginDocument(from, to, 0);
    TRect rect(TPoint{0, 0}, dc.GetPageSize());
    for (int page = std::max(from, minPage); page <= std::min(to, maxPage) && printout.HasPage(page); ++page) {
        dc.StartPage();
        printout.PrintPage(page, rect, 0);
        dc.EndPage();
        ++PagesPrinted;
    }
    printout.EndDocument();
    bool ok = dc.EndDoc();
    printout.EndPrinting();
    // Done after a failed write as well, because dc is local and the printout must not keep a
    // pointer to it.
    printout.SetPrintParams(nullptr, {});
    if (!ok)
        Error = "The printout could not be written to " + Setup.OutputFile + ".";
    return ok;
}

}  // namespace owl
