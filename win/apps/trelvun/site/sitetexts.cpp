/*
 * Holds the default English texts of the site dialogs in one constant table, which is handed out
 * whole or searched for a single id.
 */
#include "win/apps/trelvun/site/sitetexts.h"

#include "win/owlext/validatr/valtexts.h"

namespace {

// The %s and %d marks are filled in by callers, so their number, type and order must stay in step
// with the arguments passed. An & marks the following letter as the button's keyboard shortcut.
constexpr os::StringEntry kEntries[] = {
    {kTextSiteCaption, "Orbelle"},
    {kTextSiteException, "%s"},
    {kTextNameRequired, "A %s name is required."},
    {kTextNameUsed, "This %s name is already used.  Please select another one."},
    {kTextDialogCannotOpen, "The \"%s\" dialog cannot be opened:\n%s"},
    {kTextEndButton, "&End"},
    {kTextResetButton, "R&eset"},
    {kTextObstructionInvalid,
     "This obstruction is not valid and will not be added. Polyline segments must not cross each other."},
    {kTextObstructionsOverlap, "Obstructions cannot overlap one another."},
    {kTextTooManyVertices, "An obstruction cannot contain more than %d vertices."},
    {kTextTooManyObstructions, "A point cannot contain more than %d obstructions."},
    {kTextObstructionMemory, "Memory problem.  Cannot start a new obstruction."},
    {kTextClearObstructions, "Clear all obstructions for this point?"},
    {kTextObstructionViewer, "Obstructions Viewer"},
    {kTextObstructionCaption, "%s - %s"},
    {kTextImportMemory, "There is not enough memory to open import dialog."},
    {kTextPointKind, "point"},
    {kTextColumnName, "Name"},
    {kTextColumnLatitude, "Latitude"},
    {kTextColumnLongitude, "Longitude"},
    {kTextColumnHeight, "Height"},
    {kTextColumnX, "X"},
    {kTextColumnY, "Y"},
    {kTextColumnGridHeight, "Height"},
    {kTextObstructionFileDamaged,
     "The obstruction file for %s is corrupted or missing.\nCreate a new one and reset all obstructions?"},
    {kTextFilterPointsOnly, "Points Only"},
    {kTextFilterAll, "All"},
    {kTextCoordinatesTab, "Coordinates"},
    {kTextConvertTable, "This software requires additional fields not found in %s.\n\nConvert table to new format?"},
};
// Checked at compile time. The order here follows the numbers, not the enum: kTextImportMemory
// (3005) is declared after kTextPointKind (3007) but must stand before it in the table.
static_assert(os::IdsAscend(kEntries), "the texts' numbers must ascend: lookups search the table");

}  // namespace

// The span points into static storage, so it stays valid for the whole run.
std::span<const os::StringEntry> SiteStringEntries() { return kEntries; }

std::string sSiteText(uint32_t id) { return sModuleText(kEntries, id); }
