#pragma once
// Text with tab characters laid out at tab stops (pixels from the left of the
// line): a tab moves to the first stop right of the text before it; beyond
// the last stop, tabs go to the next multiple of 32 dialog units.

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/dc.h"

// Where the text ends when it starts at start; width measures a piece without tabs.
int iTabbedTextEnd(const std::string& text, const std::vector<int>& stops, int start,
                   const std::function<int(const std::string&)>& width);
// Writes the text with its top-left corner at (x, y).
void vTabbedTextOut(owl::TDC& dc, int x, int y, const std::string& text, const std::vector<int>& stops);
