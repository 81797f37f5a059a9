/*
 * Breaks wide tables into stacked blocks that fit a page and counts the pages needed. The fold
 * width is worked out first, so that a cut falls between cells, and is then passed to the folding,
 * which edits the caller's lines in place. Impossible arguments raise an assertion.
 */
#include "win/apps/trelvun/epoch/azelfold.h"

#include <algorithm>

#include "indep/except/vxbase.h"

namespace {
constexpr size_t kFoldLabelWidth = 12;
constexpr size_t kCellWidth = 8;
}  // namespace

// For 80 columns, 68 remain after the label and hold 8 whole cells, which gives 8 * 8 + 12 = 76.
// Fewer than 20 columns cannot hold one cell.
size_t uAzElFoldWidth(int columns) {
    if (columns < static_cast<int>(kFoldLabelWidth + kCellWidth)) vThrowAssert(__FILE__, __LINE__);
    return (static_cast<size_t>(columns) - kFoldLabelWidth) / kCellWidth * kCellWidth + kFoldLabelWidth;
}

size_t uFoldBlock(std::vector<std::string>& lines, size_t first, size_t count, size_t width) {
    // Each pass takes width - 12 characters off a long line, so a width of 12 or less would never
    // finish.
    if (first + count > lines.size() || width <= kFoldLabelWidth) vThrowAssert(__FILE__, __LINE__);
    size_t block = first;
    size_t total = count;
    auto longest = [&](size_t from) {
        size_t n = 0;
        for (size_t i = from; i < from + count; ++i) n = std::max(n, lines[i].size());
        return n;
    };
    // Each pass leaves its block cut to `width` and appends the rest as the next block.
    while (count > 0 && longest(block) > width) {
        std::vector<std::string> rest;
        rest.reserve(count);
        for (size_t i = block; i < block + count; ++i) {
            std::string& line = lines[i];
            if (line.size() < width) {
                rest.push_back(line);
                continue;
            }
            // With width 76, a line of 148 characters leaves 12 + 72 = 84, which is folded again
            // into 76 and 20.
            rest.push_back(line.substr(0, kFoldLabelWidth) + line.substr(width));
            line.resize(width);
        }
        const auto at = lines.begin() + static_cast<std::ptrdiff_t>(block + count);
        lines.insert(at, rest.begin(), rest.end());
        block += count;
        total += count;
    }
    return total;
}

// Rounds up: 61 lines at 60 a page make 2 pages, and no lines make 0.
int iPageCount(size_t lines, int linesPerPage) {
    if (linesPerPage <= 0) vThrowAssert(__FILE__, __LINE__);
    return static_cast<int>((lines + static_cast<size_t>(linesPerPage) - 1) / static_cast<size_t>(linesPerPage));
}
