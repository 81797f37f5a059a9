/*
 * Keeps the project's messages in one constant table and hands them out whole, for the program's
 * string table, singly by number, or with an argument put in. Longer messages come from nesting: a
 * finished sentence is the argument of the next text, so "Access denied." becomes "Access denied.
 * Unable to load project file."
 */
#include "win/apps/trelvun/project/projtexts.h"

#include <algorithm>

namespace {

constexpr os::StringEntry kEntries[] = {
    {kTextCaption, "Orbelle"},
    {kTextNeedsNewerVersion,
     "This project file requires at least version %s of the Travek Orbelle software.  Unable to load project."},
    {kTextCannotSave, "%s  Unable to save project information to disk."},
    {kTextCannotLoad, "%s  Unable to load project file."},
    {kTextInvalidPoint, "Invalid or corrupted point %s."},
    {kTextLoadAdvice, "%s\n\nOpen a copy of this project saved earlier, or start a new one with File > New Project."},
    {kTextUnreadableComputation,
     "The project's computation settings are stored in version %s, which this version of Orbelle cannot read.  "
     "Open the project with the Orbelle version that saved it, or start a new one with File > New Project."},
    {kTextNewProject, "New Orbelle Project"},
    {kTextInvalidProjectFile, "Invalid project file."},
    {kTextCorruptedProjectFile, "Corrupted project file."},
    {kTextNotEnoughMemoryProject, "Not enough memory."},
    {kTextAccessDenied, "Access denied."},
    {kTextOutOfDiskSpace, "Out of disk space."},
    {kTextCopyOf, "Copy of %s"},
    {kTextReadOnly, "%s {Read Only}"},
    {kTextSpanTooLong, "The total planning period can not exceed 24 hours."},
    {kTextNoAlmanacForParameters,
     "The current project does not have an almanac.  Load one before opening this dialog."},
    {kTextEndBeforeStart, "Ending time cannot preceed starting time."},
};
static_assert(os::IdsAscend(kEntries), "the texts' numbers must ascend: lookups search the table");

}  // namespace

std::span<const os::StringEntry> ProjectStringEntries() { return kEntries; }

// Scans the table from its start. A number without an entry gives an empty string rather than
// null, so the result can go straight into a std::string.
const char* lpszProjectText(VProjectTextId id) {
    auto it = std::find_if(std::begin(kEntries), std::end(kEntries), [id](const auto& e) { return e.id == id; });
    return it == std::end(kEntries) ? "" : it->text;
}

// The inserted text is not searched again, so a path that itself contains "%s" is kept as it is. A
// text without a placeholder comes back unchanged and the argument is dropped.
std::string sProjectText(VProjectTextId id, const std::string& argument) {
    std::string text = lpszProjectText(id);
    size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, argument);
    return text;
}
