#pragma once
// The printout of the Az./El. table: its lines (folded to 76 characters) in
// a fixed-pitch font sized for 80 columns, as many pages as the lines need.

#include <string>

#include "platform/ui/printer.h"
#include "win/apps/trelvun/epoch/azeltables.h"

class VAzElPrintout : public owl::TPrintout {
public:
    VAzElPrintout(const std::string& title, const VTextLines& lines);

    void GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) override;
    void BeginPrinting() override;
    bool HasPage(int page) override;
    void PrintPage(int page, owl::TRect& rect, unsigned flags) override;

    int GetLinesPerPage() const { return linesPerPage_; }
    int GetPageCount() const;

private:
    const VTextLines& lines_;
    owl::TFont font_;
    int lineHeight_ = 10;
    int linesPerPage_ = 0;
};

// Prints the lines to a PDF file (A4 portrait); false with the reason in
// `error` when the file cannot be written. `linesPerPage` gets the lines of a page.
bool bPrintAzElText(const VTextLines& lines, const std::string& title, const std::string& pdfPath,
                    std::string& error, int* linesPerPage = nullptr);
