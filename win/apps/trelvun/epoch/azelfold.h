#pragma once
// Folding the Az./El. tables to a page width, and the pages of a printout.

#include <cstddef>
#include <string>
#include <vector>

// The width a table folds to for a text of `columns` characters: the
// 12-character label column and as many whole 8-character cells as fit.
size_t uAzElFoldWidth(int columns);

// Folds the block [first, first + count) of lines in place into blocks of at
// most `width` characters, each repeating the 12-character row labels; lines
// shorter than `width` are repeated whole in every block. Returns the
// block's new line count.
size_t uFoldBlock(std::vector<std::string>& lines, size_t first, size_t count, size_t width);

// The pages of a printout of `lines` lines at `linesPerPage` a page.
int iPageCount(size_t lines, int linesPerPage);
