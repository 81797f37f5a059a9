#include "win/apps/trelvun/epoch/plots/azelprint.h"

#include <algorithm>

#include "win/apps/trelvun/epoch/azelfold.h"
#include "win/kelvane/printer.h"

namespace {
constexpr int kColumns = 80;
constexpr int kLinesPerPageAtMost = 66;
constexpr int kLargestPoints = 12;
constexpr int kSmallestPoints = 4;
constexpr int kMarginPoints = 36;
}  // namespace

VAzElPrintout::VAzElPrintout(const std::string& title, const VTextLines& lines)
    : owl::TPrintout(title), lines_(lines), font_("DejaVu Sans Mono", -10) {}

void VAzElPrintout::GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) {
    // The real count needs the printer's font; no page holds less than one
    // line. The current pages are the whole table, as with all pages.
    minPage = selFromPage = 1;
    maxPage = selToPage = std::max<int>(1, static_cast<int>(lines_.size()));
}

void VAzElPrintout::BeginPrinting() {
    owl::TPrintDC& dc = *GetPrintDC();
    const owl::TSize page = GetPageSize();
    const int dpi = dc.GetDeviceCaps(owl::LOGPIXELSY);
    const int largest = dpi * kLargestPoints / 72, smallest = std::max(1, dpi * kSmallestPoints / 72);
    margin_ = dpi * kMarginPoints / 72;
    const owl::TSize room{page.cx - 2 * margin_, page.cy - 2 * margin_};
    int height = std::min(largest, room.cy / kLinesPerPageAtMost);
    // The header's lines are wider than the tables: the widest line decides.
    size_t columns = kColumns;
    for (const std::string& line : lines_) columns = std::max(columns, line.find_last_not_of(' ') + 1);
    const std::string sample(columns, 'M');
    for (; height > smallest; --height) {
        dc.SelectObject(owl::TFont("DejaVu Sans Mono", -height));
        const bool fits = dc.GetTextExtent(sample).cx <= room.cx;
        dc.RestoreFont();
        if (fits) break;
    }
    font_ = owl::TFont("DejaVu Sans Mono", -height);
    dc.SelectObject(font_);
    owl::TEXTMETRIC tm;
    lineHeight_ = dc.GetTextMetrics(tm) ? tm.tmHeight + tm.tmExternalLeading : 10;
    dc.RestoreFont();
    linesPerPage_ = lineHeight_ > 0 ? room.cy / lineHeight_ : 0;
}

int VAzElPrintout::GetPageCount() const { return linesPerPage_ > 0 ? iPageCount(lines_.size(), linesPerPage_) : 0; }

bool VAzElPrintout::HasPage(int page) { return page >= 1 && page <= GetPageCount(); }

void VAzElPrintout::PrintPage(int page, owl::TRect&, unsigned) {
    owl::TPrintDC& dc = *GetPrintDC();
    dc.SelectObject(font_);
    const size_t first = static_cast<size_t>(page - 1) * static_cast<size_t>(linesPerPage_);
    for (size_t j = 0; j < static_cast<size_t>(linesPerPage_) && first + j < lines_.size(); ++j)
        dc.TextOut(margin_, margin_ + static_cast<int>(j) * lineHeight_, lines_[first + j]);
    // A loose page of a long table must say where it belongs.
    const std::string number = std::to_string(page) + " / " + std::to_string(GetPageCount());
    const owl::TSize paper = GetPageSize();
    dc.TextOut(paper.cx - margin_ - dc.GetTextExtent(number).cx, paper.cy - margin_ + lineHeight_ / 2, number);
    dc.RestoreFont();
}

bool bPrintAzElPrintout(owl::TPrintout& printout, const std::string& pdfPath, std::string& error) {
    VPrinterKelvane printer;
    printer.GetChoice().paper = 0;
    printer.GetChoice().landscape = false;
    printer.GetChoice().allPages = true;
    printer.GetSetup().OutputFile = pdfPath;
    const bool printed = printer.Print(nullptr, printout, false);
    if (!printed) error = printer.GetError();
    return printed;
}

bool bPrintAzElText(const VTextLines& lines, const std::string& title, const std::string& pdfPath,
                    std::string& error, int* linesPerPage) {
    VAzElPrintout printout(title, lines);
    const bool printed = bPrintAzElPrintout(printout, pdfPath, error);
    if (linesPerPage) *linesPerPage = printout.GetLinesPerPage();
    return printed;
}

VAzElPrintView::VAzElPrintView(owl::TDocument& document, owl::TWindow* parent, VEpochProjectAbstract& project,
                               VEpochDocument& epochs, const VProjectionConversionHelper& projection,
                               bool showObstructions, std::string printTitle, int columns)
    : VEpochAzElView(document, parent, project, epochs, projection), printTitle_(std::move(printTitle)),
      columns_(columns) {
    // Made only to print or save: never shown.
    Attr.Style &= ~owl::WS_VISIBLE;
    showObstructions_ = showObstructions;
}

void VAzElPrintView::FoldTables(VAzElText& text) {
    vFoldAzElText(text, columns_);
    lines_ = text.lines;
}

bool VAzElPrintView::SaveToFile(const char* path, std::ios::openmode mode) { return VTextListView::SaveToFile(path, mode); }

owl::TPrintout* VAzElPrintView::CreatePrintout() { return new VAzElPrintout(printTitle_, lines_); }

void VAzElPrintView::GetTextExtent(int& columns, int& lines) {
    columns = kColumns;
    lines = static_cast<int>(lines_.size());
}
