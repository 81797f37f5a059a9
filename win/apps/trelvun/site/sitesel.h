#pragma once
// The Point Selection dialog's rules: the table's columns and rows in the
// display projection, what it writes back (each row's selection state into
// the site table or, for the rows that follow a site of the same name, into
// the control-point table) and the merged obstructions of the selected rows.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "win/apps/trelvun/site/obsedit.h"

class VProjectionConversionHelper;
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

// The string ids of the four column titles.
std::array<uint32_t, 4> SiteSelectionColumns(bool geographic);

struct VSelectionTableRow {
    std::array<std::string, 4> texts;  // name, latitude/X, longitude/Y, height
    bool selected = false;
};

// One row per record of the document, in table order, in the display projection.
std::vector<VSelectionTableRow> SiteSelectionRows(VSiteFileLayerDocument& doc,
                                                  const VProjectionConversionHelper& display);

// The obstructions of the named points (from the site table, else from the
// control points) in one read-only list, as the viewer shows them.
VObstructionListPtr MergedObstructions(VSiteFileLayerDocument& sites, VSiteFileLayerDocument* controls,
                                       const std::vector<std::string>& names);
