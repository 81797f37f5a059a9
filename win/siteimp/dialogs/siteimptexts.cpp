/*
 * Holds the built-in texts of both import dialogs and looks them up by id. The same entries are
 * handed out as a span, from which the import dialog fills gaps in the module's strings.
 */
#include "win/siteimp/dialogs/siteimptexts.h"

#include "win/owlext/validatr/valtexts.h"

namespace {

// kTextImportDone is used as a printf format with one int argument.
constexpr os::StringEntry kEntries[] = {
    {kTextImportCaption, "Orbelle"},
    {kTextImportColumnName, "Name"},
    {kTextImportColumnLatitude, "Latitude"},
    {kTextImportColumnLongitude, "Longitude"},
    {kTextImportColumnHeight, "Height"},
    {kTextImportDone, "%d points have been imported."},
    {kTextImportNameRequired, "A point name is required."},
    {kTextImportSelectedLeft, "There are new points selected, do you want to import them ?"},
    {kTextImportEmptyName, "This point name is empty.  You may change it, or choose not to import this point."},
    {kTextImportEmptyNameCaption, "Empty Point Name"},
};
// Swapping 12810 and 12811, for example, stops the build here.
static_assert(os::IdsAscend(kEntries), "the texts' numbers must ascend: lookups search the table");

}  // namespace

std::span<const os::StringEntry> SiteImportStringEntries() { return kEntries; }

std::string sSiteImportText(uint32_t id) { return sModuleText(kEntries, id); }
