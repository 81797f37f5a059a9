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

bool bAzElRuleLine(const std::string& line) {
    return !line.empty() && line.find_first_not_of("-+") == std::string::npos;
}

bool bAzElBlankLine(const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; }

// For each line, the head of the table block it lies in (npos outside one):
// a block starts after a blank line with a head underlined by a rule and
// runs to the next blank line.
std::vector<size_t> AzElBlockHeads(const VTextLines& lines) {
    std::vector<size_t> heads(lines.size(), std::string::npos);
    size_t current = std::string::npos;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (bAzElBlankLine(lines[i]))
            current = std::string::npos;
        else if ((i == 0 || bAzElBlankLine(lines[i - 1])) && i + 1 < lines.size() && bAzElRuleLine(lines[i + 1]))
            current = i;
        heads[i] = current;
    }
    return heads;
}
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
    Paginate();
}

// A page that starts inside a table repeats the table's head and rule, so a
// loose page still says which column is which satellite.
void VAzElPrintout::Paginate() {
    pages_.clear();
    if (linesPerPage_ <= 0) return;
    const std::vector<size_t> heads = AzElBlockHeads(lines_);
    const auto perPage = static_cast<size_t>(linesPerPage_);
    for (size_t i = 0; i < lines_.size();) {
        Page page;
        page.first = i;
        if (heads[i] != std::string::npos && i > heads[i] + 1 && perPage > 2) page.head = heads[i];
        const size_t room = page.head == std::string::npos ? perPage : perPage - 2;
        page.count = std::min(room, lines_.size() - i);
        pages_.push_back(page);
        i += page.count;
    }
}

int VAzElPrintout::GetPageCount() const { return static_cast<int>(pages_.size()); }

bool VAzElPrintout::HasPage(int page) { return page >= 1 && page <= GetPageCount(); }

void VAzElPrintout::PrintPage(int page, owl::TRect&, unsigned) {
    owl::TPrintDC& dc = *GetPrintDC();
    dc.SelectObject(font_);
    const Page& lines = pages_[static_cast<size_t>(page - 1)];
    int y = margin_;
    auto print = [&](const std::string& line) {
        dc.TextOut(margin_, y, line);
        y += lineHeight_;
    };
    if (lines.head != std::string::npos) {
        print(lines_[lines.head]);
        print(lines_[lines.head + 1]);
    }
    for (size_t j = 0; j < lines.count; ++j) print(lines_[lines.first + j]);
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
