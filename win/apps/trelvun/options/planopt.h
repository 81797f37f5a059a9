#pragma once
// The rules of the plan-view options: whether points and control points are
// shown, the symbol of each (an index into the 3 x 3 symbol grid) and the
// symbols' height in pixels, kept in section PlanView of the settings file.

#include <string>

class VConfigManagerAbstract;

// Symbol indices, row by row on the grid.
enum VPlanSymbol : int {
    kSymbolPoint = 0, kSymbolDiagonalCross, kSymbolStar, kSymbolTriangle, kSymbolCircle, kSymbolSquare,
    kSymbolCircleTriangle, kSymbolCircleSquare, kSymbolCircleCross, kSymbolCount
};

struct VPlanViewOptions {
    bool showSites = true;
    bool showGlobalSites = true;
    std::string symbolSize = "10";  // the height box's text
    int siteSymbol = kSymbolTriangle;
    int globalSiteSymbol = kSymbolDiagonalCross;

    static VPlanViewOptions Load(VConfigManagerAbstract& config);
    // Stops at the first failing write and returns false.
    bool Save(VConfigManagerAbstract& config) const;
};

// An empty text when the height is a whole number from 1 to 9999, else the message that says so.
std::string sSymbolSizeError(const std::string& text);

// The grid index after an arrow key, wrapping round the grid.
enum class VGridMove { Left, Right, Up, Down };
int iMoveOnSymbolGrid(int index, VGridMove move);
