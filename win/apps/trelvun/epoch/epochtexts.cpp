/*
 * Holds the epoch texts as one constant table and builds finished messages from them.
 * EpochStringEntries hands the table to the program's string table, while lpszEpochText searches
 * it directly and needs no loaded module. The program's name is the exception: it is asked of the
 * program module at run time, with a built-in fallback. The functions that build messages return
 * new strings, whereas lpszEpochText returns pointers to literals that stay valid for the whole
 * run.
 */
#include "win/apps/trelvun/epoch/epochtexts.h"

#include <cstdio>
#include <string_view>

#include "indep/almanac/almanac/almanac.h"
#include "indep/convert/timecnvt.h"

namespace {

// Spacing in these texts is layout. The header labels are padded to 19 characters, as is the blank
// continuation text, so values start in one column. The row labels ending in a bar are 12 wide and
// the cells 8: "  +%-4d " filled with 3 gives "  +3    ". Where a text has a % marker, code fills
// it in, so marker and code must change together.
constexpr os::StringEntry kEntries[] = {
    {kTextProjectFilter, "Orbelle Project (*.OVB)|*.OVB"},
    {kTextProjectExtension, ".OVB"},
    {kTextRetrieveFailed, "Unable to retrieve all the data."},
    {kTextAzElFileName, "azeltabl.txt"},
    {kTextAzElCaption, "Azimuth/Elevation Table"},
    {kTextHeaderNewProject, "New project"},
    {kTextProjectLabel, "Project:           "},
    {kTextAlmanacLabel, "Almanac:           "},
    {kTextDateLabel, "Date:              "},
    {kTextTimeLabel, "Time:              "},
    {kTextFrom, "From "},
    {kTextTo, " to "},
    {kTextGpsSuffix, " (GPS)"},
    {kTextUtcSuffix, " (UTC)"},
    {kTextLocalSuffix, " (Local %+.1fh)"},
    {kTextCoordinateSystemLabel, "Coordinate System: "},
    {kTextDatumLabel, "Datum:             "},
    {kTextPositionLabel, "Position:          "},
    {kTextMeters, "(meters)"},
    {kTextUsFeet, "(US feet)"},
    {kTextIntFeet, "(INT feet)"},
    {kTextWorkingUnit, "(Working unit)"},
    {kTextNorth, "N"},
    {kTextSouth, "S"},
    {kTextWest, "W"},
    {kTextEast, "E"},
    {kTextEastingLabel, "X: "},
    {kTextNorthingLabel, "Y: "},
    {kTextDisabledLabel, "SVs Disabled:      "},
    {kTextVisibleLabel, "SVs Visible:       "},
    {kTextNone, "None"},
    {kTextListContinuation, "                   "},
    {kTextHealthyLabel, "Healthy Sat.:      "},
    {kTextBothHealthStates, "Using both healthy and unhealthy satellites"},
    {kTextMaskLabel, "Mask Angle:        "},
    {kTextDegree, " degree"},
    {kTextObstructionsLabel, "Obstructions Used: "},
    {kTextYes, "Yes"},
    {kTextNo, "No"},
    {kTextNoPlanning, "No planning could be performed using the current parameters."},
    {kTextPrnLabel, "PRN      "},
    {kTextRiseLabel, "Rise:      |"},
    {kTextSetLabel, "Set:       |"},
    {kTextInViewLabel, "In View:   |"},
    {kTextAzimuthLabel, "Azimuth    |"},
    {kTextAzimuthCell, "%6d  "},
    {kTextNeverRose, "  none  "},
    {kTextTimeHeading, "Time     "},
    {kTextCountHeading, " N"},
    {kTextAbsentCell, "    .   "},
    {kTextMorePassesLabel, "More Passes|"},
    {kTextMorePassesCell, "  +%-4d "},
    {kTextMultiplePoints, "Multiple Points"},
    {kTextNotEnoughMemory,
     "There is not enough memory to complete epochs or DOPs computation.  Please close all other applications "
     "before trying again."},
    {kTextComputationFailed, "%s\nEpochs or DOPs computation cannot be completed."},
    {kTextNoAlmanac, "The current project does not have an almanac loaded!"},
    {kTextComputing, "Computing Epochs and DOPs..."},
    {kTextNoProgressWindow,
     "The progress window could not be shown. The computation goes on without it and cannot be cancelled."},
    {kTextZeroInterval,
     "The computation interval is 0 minutes. Set an interval of at least one minute in the project parameters."},
    {kTextMaskStatus, "Mask : "},
};
static_assert(os::IdsAscend(kEntries), "the texts' numbers must ascend: lookups search the table");

}  // namespace

std::span<const os::StringEntry> EpochStringEntries() { return kEntries; }

// A linear scan. An id without a row gives an empty string, not null, so the result can go
// straight into a std::string; kTextProgramName is such an id.
const char* lpszEpochText(VEpochTextId id) {
    for (const os::StringEntry& e : kEntries)
        if (e.id == id) return e.text;
    return "";
}

std::string sProgramName() {
    // A missing module and a missing entry both end in the fallback name.
    const os::ResourceModule* program = os::ProgramModule();
    const char* name = program != nullptr ? program->FindString(kTextProgramName) : nullptr;
    return name != nullptr ? name : "Orbelle";
}

std::string sEpochComputationFailed(const char* reason) {
    std::string text = lpszEpochText(kTextComputationFailed);
    // The marker is replaced as plain text, so a % inside the reason is not read as a format. The
    // entry must keep its "%s": without it find gives npos and replace throws.
    text.replace(text.find("%s"), 2, reason);
    return text;
}

std::string sAlmanacIssueText(const VAlmanac& almanac) {
    GPSTEMPS reference;
    if (!bAlmanacReference(almanac, reference)) return {};
    GREGORIANDATE d;
    vGPSToGregorian(reference, &d);
    char text[64];
    std::snprintf(text, sizeof text, "week %d, %04d/%02d/%02d", static_cast<int>(reference.GetWeek()),
                  static_cast<int>(d.year), d.month, d.day);
    return text;
}
