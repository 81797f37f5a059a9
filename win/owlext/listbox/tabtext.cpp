/*
 * Lays out text with tabs, for measuring and for drawing. Both public functions split the text at
 * its tabs and take the piece positions from PieceStarts, so a measured width and the drawn
 * columns follow the same rule.
 */
#include "win/owlext/listbox/tabtext.h"

#include <algorithm>

#include "platform/ui/dialog.h"

namespace {

constexpr int kDefaultTabUnits = 32;

// The result has one piece more than there are tabs: two tabs in a row leave an empty piece
// between them, and an empty text gives one empty piece.
std::vector<std::string> SplitTabs(const std::string& text) {
    std::vector<std::string> pieces(1);
    for (char c : text) {
        if (c == '\t')
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    return pieces;
}

// The x where each piece starts.
std::vector<int> PieceStarts(const std::vector<std::string>& pieces, const std::vector<int>& stops, int start,
                             const std::function<int(const std::string&)>& width, int* end) {
    std::vector<int> starts;
    int x = start;
    const int step = owl::DialogUnitsToPixelsX(kDefaultTabUnits);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            // stops must be ascending. Text that ends exactly on a stop moves on to the next: with
            // stops 50 and 100, x 50 goes to 100. Past the last stop, with a step of 56, x 120
            // goes to 168.
            auto next = std::upper_bound(stops.begin(), stops.end(), x);
            x = next != stops.end() ? *next : (x / step + 1) * step;
        }
        starts.push_back(x);
        x += pieces[i].empty() ? 0 : width(pieces[i]);
    }
    if (end)
        *end = x;
    return starts;
}

}  // namespace

int iTabbedTextEnd(const std::string& text, const std::vector<int>& stops, int start,
                   const std::function<int(const std::string&)>& width) {
    int end = start;
    PieceStarts(SplitTabs(text), stops, start, width, &end);
    return end;
}

void vTabbedTextOut(owl::TDC& dc, int x, int y, const std::string& text, const std::vector<int>& stops) {
    const std::vector<std::string> pieces = SplitTabs(text);
    const std::vector<int> starts =
        PieceStarts(pieces, stops, x, [&dc](const std::string& s) { return dc.GetTextExtent(s).cx; }, nullptr);
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (!pieces[i].empty())
            dc.TextOut(starts[i], y, pieces[i]);
}
