#pragma once
// The Az./El. table's print view and its printout: the table's lines folded
// to 76 characters, in a fixed-pitch font sized for its widest line (at least
// 80 columns) within half-inch margins, as many pages as the lines need.

#include <string>

#include "platform/ui/printer.h"
#include "win/apps/trelvun/epoch/azeltables.h"
#include "win/apps/trelvun/epoch/plots/azelview.h"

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
    // A page's lines [first, first + count), under the repeated heads of the
    // table it continues (head and its rule) when head is not npos.
    struct Page {
        size_t first = 0, count = 0;
        size_t head = std::string::npos;
    };
    void Paginate();

    const VTextLines& lines_;
    std::vector<Page> pages_;
    owl::TFont font_;
    int lineHeight_ = 10;
    int linesPerPage_ = 0;
    int margin_ = 0;  // printer pixels on every side
};

// Prints the printout to a PDF file (A4 portrait); false with the reason in
// `error` when the file cannot be written.
bool bPrintAzElPrintout(owl::TPrintout& printout, const std::string& pdfPath, std::string& error);
// The same for a printout of the lines. `linesPerPage` gets the lines of a page.
bool bPrintAzElText(const VTextLines& lines, const std::string& title, const std::string& pdfPath,
                    std::string& error, int* linesPerPage = nullptr);

// The table as printed and saved: never shown, its lines folded to `columns`.
class VAzElPrintView : public VEpochAzElView, public VPrintWindowAbstract {
public:
    VAzElPrintView(owl::TDocument& document, owl::TWindow* parent, VEpochProjectAbstract& project,
                   VEpochDocument& epochs, const VProjectionConversionHelper& projection, bool showObstructions,
                   std::string printTitle, int columns);

    // Writes its own (folded) lines.
    bool SaveToFile(const char* path, std::ios::openmode mode) override;
    // A printout of the lines, titled with the print title; the caller deletes it.
    owl::TPrintout* CreatePrintout() override;
    void GetTextExtent(int& columns, int& lines) override;
    const VTextLines& GetLines() const { return lines_; }

protected:
    void FoldTables(VAzElText& text) override;

private:
    std::string printTitle_;
    int columns_;
    VTextLines lines_;
};
