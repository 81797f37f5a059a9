#pragma once
// What the Point Selection dialog writes back: each row's selection state
// into the site table or, for the rows that follow a site of the same name,
// into the control-point table.

#include <string>
#include <vector>

class VSiteFileLayerDocument;

struct VSelectionRow {
    std::string name;
    bool selected = false;
};

// Writes every row, also when none is selected (a "deselect all" is a
// selection too). Rows after an earlier row of the same name (letter case
// ignored), or whose name the site table lacks, go to the control points.
void vWriteSiteSelections(VSiteFileLayerDocument& sites, VSiteFileLayerDocument* controls,
                          const std::vector<VSelectionRow>& rows);
