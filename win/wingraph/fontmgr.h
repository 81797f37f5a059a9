#pragma once
// A font description shared by the decorations whose texts must have one
// size. Its height is the one chosen for all of them; kFontHeightPending
// means the next layout must compute it.

#include <climits>
#include <string>

#include "platform/ui/gdiobjects.h"

constexpr int kFontHeightPending = INT_MAX;

// The largest size, in points, of a legend row and of an axis caption, which share one font.
constexpr int kLegendMaxPoints = 12;

enum : int { FW_NORMAL = 400, FW_BOLD = 700 };

struct VGraphFontManager {
    int height = 0;  // cell height in device pixels of the measuring device
    int width = 0;
    int escapement = 0;  // tenths of a degree
    int orientation = 0;
    int weight = 0;
    bool italic = false;
    // Every face is drawn in the one shipped font, so metrics agree everywhere.
    std::string faceName;

    void SetFaceName(const std::string& face) { faceName = face.substr(0, 31); }
    // The window layer's font for this description (the angle is given when drawing).
    owl::TFont MakeFont() const;
};
