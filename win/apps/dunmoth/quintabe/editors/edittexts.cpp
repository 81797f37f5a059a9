/*
 * Holds the wording of the editors' messages, column titles, tab names and file chooser in one
 * table keyed by text number. sEditorText looks up a single text for the code that needs it, such
 * as iEditorMessage, which then fills in any "%s". EditorStringEntries exposes the whole table so
 * that vAddEditorStrings can copy into a module's string table the entries missing there. The
 * table is constant and shared by both paths, so a text changed here changes for both.
 */
#include "win/apps/dunmoth/quintabe/editors/edittexts.h"

#include "win/owlext/validatr/valtexts.h"

namespace {

// A new text goes in at the place its number dictates, not next to related texts, which is why the
// messages about switching modes are scattered. An entry with "%s" needs an argument from its
// caller: with "ABC" the delete question asks about the configuration 'ABC'. Limits such as 35
// sessions, 10 logs per group or 16 characters are written out in the wording and not taken from
// constants, so changing a limit in code means changing its text too. In the file filter, the bar
// separates the description from the pattern.
constexpr os::StringEntry kEntries[] = {
    {kTextCaption, "Orbelle"},
    {kTextResourcesUnavailable,
     "Resources unavailable.  Either the required files cannot be found or there are insufficient system "
     "resources available."},
    {kTextSwitchCorvaleQ, "The selected schedule file is in Corvale Q format\n\nSwitch to Corvale Q mode?"},
    {kTextSwitchCorvale, "The selected schedule file is in Corvale format\n\nSwitch to Corvale mode?"},
    {kTextSwitchTavarin62, "The selected schedule file is in Tavarin 62 format\n\nSwitch to Tavarin 62 mode?"},
    {kTextSwitchTavarin61Q, "The selected schedule file is in Tavarin 61Q format\n\nSwitch to Tavarin 61Q mode?"},
    {kTextNoGroupToEdit, "No configuration selected to edit"},
    {kTextCannotDeleteSurvey, "Can not delete the '*Survey' configuration"},
    {kTextConfirmDeleteGroup, "This will permanently delete the configuration '%s'.\nAre you sure?"},
    {kTextCannotDeletePowerup, "Can not delete the 'powerup' configuration"},
    {kTextReceiverCorvale, "Corvale"},
    {kTextReceiverCorvaleQ, "Corvale Q"},
    {kTextReceiverTavarin61Q, "Tavarin 61Q"},
    {kTextReceiverTavarin62, "Tavarin 62"},
    {kTextReceiverHalvorJ, "HalvorJ"},
    {kTextReceiverZez3Av, "ZEZ3-AV"},
    {kTextReceiverZid4Ar, "ZID4-AR"},
    {kTextColumnLogName, "Log Name"},
    {kTextColumnDestination, "Destination"},
    {kTextColumnInterval, "Interval"},
    {kTextColumnDescription, "Description"},
    {kTextNoLogToRemove, "No Log selected to remove"},
    {kTextNoGroupName, "No configuration name specified"},
    {kTextSaveLogsFailed, "Error saving log group information"},
    {kTextGroupNameDigit, "First letter of the configuration name can not be a number."},
    {kTextGroupNameBlank, "Spaces are not allowed in a configuration name."},
    {kTextNeedOneLog, "You need at least one log in the configuration"},
    {kTextSwitchZid4Ar, "The selected schedule file is in ZID4-AR format\n\nSwitch to ZID4-AR mode?"},
    {kTextSwitchZez3Av, "The selected schedule file is in ZEZ3-AV format\n\nSwitch to ZEZ3-AV mode?"},
    {kTextSwitchHalvorJ, "The selected schedule file is in HalvorJ format\n\nSwitch to HalvorJ mode?"},
    {kTextPickerColumnLog, "Log"},
    {kTextPickerColumnDescription, "Description"},
    {kTextEditLogs, "Edit Logs"},
    {kTextRtcm1819NeedsKnownPosition,
     "Use of RTCM1819 requires a fixed known position.\nPlease ensure that a fixed position is specified\nwith "
     "appropriate coordinates on the Position Tab."},
    {kTextRtcm1819Caption, "RTCM1819 Error"},
    {kTextIntervalCaption, "Interval Detail - "},
    {kTextPeriodRange, "Period must be between 0.1 and 3600 seconds"},
    {kTextPeriodTenths, "Periods between 0.1 and 1 second \nmust be rounded to one decimal"},
    {kTextPeriodWhole, "Periods between 1 and 3600 seconds \nmust be whole numbers"},
    {kTextTimeLocal, "LOCAL"},
    {kTextTimeUtc, "UTC"},
    {kTextTimeGps, "GPS"},
    {kTextAntennaModelBadChars,
     "The antenna model name contains one or more of the illegal characters '<' '>' or ' ' and will be reset to an "
     "empty string."},
    {kTextAntennaModelTooLong,
     "The antenna model name exceeds the maximum name length of 16 characters and will be truncated automatically."},
    {kTextPointCaption, "Orbelle"},
    {kTextColumnSession, "  #    "},
    {kTextColumnStart, "Start"},
    {kTextColumnEnd, "End"},
    {kTextColumnConfiguration, "Configuration"},
    {kTextColumnTiming, "Timing"},
    {kTextStartAfterStop, "Start time must be before the stop time"},
    {kTextTooManySessions, "A maximum of 35 sessions per schedule is allowed."},
    {kTextNoDay, "You must select at least one day to collect data."},
    {kTextGroupNotFound, "Can not find the log group '%s'"},
    {kTextNoSessionToEdit, "No session selected to edit."},
    {kTextNoSessionToDelete, "No session selected to delete."},
    {kTextOverlap, "Can not have overlapping time in sessions."},
    {kTextSessionTooShort, "You must have a minimum of 5 minutes in a session."},
    {kTextScheduleFilter, "Receiver Schedule File (*.SCH)|*.SCH"},
    {kTextScheduleChooserTitle, "Open/SaveAs Receiver Schedule File"},
    {kTextTooManyGroups, "You can not have more than 10 unique log groups in a schedule."},
    {kTextScheduleCorrupt, "Schedule file is corrupt.\n%s"},
    {kTextScheduleNotSaved, "The schedule could not be saved: %s\nCheck that the folder exists and can be written."},
    {kTextTooManyLogs, "There is a maximum of 10 logs per group"},
    {kTextTabLogs, "Logs"},
    {kTextTabPoint, "Point"},
    {kTextTabPosition, "Position"},
    {kTextRtkNeedsPosition,
     "RTK logs have been selected for output, but no base position information has been provided."},
};
// Checked while compiling, which is possible because the table is constexpr: a misplaced entry
// stops the build and does not turn into a failed lookup when the message is due.
static_assert(os::IdsAscend(kEntries), "the texts' numbers must ascend: lookups search the table");

}  // namespace

// The span refers to the table itself, which lives as long as the program, so callers may keep it
// without copying.
std::span<const os::StringEntry> EditorStringEntries() { return kEntries; }

// Returns a string of its own, so the caller may alter or fill it without touching the table.
std::string sEditorText(uint32_t id) { return sModuleText(kEntries, id); }
