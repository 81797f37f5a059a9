/*
 * Holds the option pages' texts in one constant table, and serves them as a whole or one by one.
 */
#include "win/options/opttexts.h"

#include "win/owlext/validatr/valtexts.h"

namespace {

// Insert a new text at its number's place, for example 8010 between 8004 and 8020, or the
// assertion below stops the build.
constexpr os::StringEntry kEntries[] = {
    {kTextCommitFailed, "Unable to commit changes to disk.\nThe changes will not take effect."},
    {kTextColourCounts, "2, 16,  256"},
    {kTextTimeCaption, "Time Customizer"},
    {kTextDefaultOffset, "+0.0"},
    {kTextDefaultZone, "2,+0.0"},
    {kTextNoZoneFile, "Cannot find timezone file %s."},
    {kTextBadZoneFile, "Invalid time zone file."},
    {kTextGpsTime, "GPS Time"},
    {kTextUtcTime, "UTC Time"},
    {kTextLocalTime, "Local Time"},
    {kTextToolbarCaption, "Toolbar Customizer"},
    {kTextSpacer, "Spacer"},
    {kTextNoCommandsTable, "Internal error: Commands resource not found."},
    {kTextNoToolbarValue, "No value were found for the toolbar in the configuration file"},
};
static_assert(os::IdsAscend(kEntries), "the texts' numbers must ascend: lookups search the table");

}  // namespace

// The span points at static data, so it stays valid for the whole run.
std::span<const os::StringEntry> OptionsStringEntries() { return kEntries; }

std::string sOptionsText(uint32_t id) { return sModuleText(kEntries, id); }
