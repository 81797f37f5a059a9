#pragma once
// The epoch computation's entries of the program's string table. The
// program's own table takes them in (EpochStringEntries); the computation
// reads them from here.

#include <span>
#include <string>

#include "platform/os/stringtable.h"

enum VEpochTextId : uint32_t {
    kTextProgramName = 220,  // the program's own entry
    kTextProjectFilter = 2211,
    kTextProjectExtension = 2216,
    kTextRetrieveFailed = 2301,
    kTextAzElFileName = 2306,
    kTextAzElCaption = 2311,
    kTextHeaderNewProject = 2321,
    kTextProjectLabel = 2322,
    kTextAlmanacLabel = 2323,
    kTextDateLabel = 2324,
    kTextTimeLabel = 2325,
    kTextFrom = 2326,
    kTextTo = 2327,
    kTextGpsSuffix = 2328,
    kTextUtcSuffix = 2329,
    kTextLocalSuffix = 2330,
    kTextCoordinateSystemLabel = 2331,
    kTextDatumLabel = 2332,
    kTextPositionLabel = 2333,
    kTextMeters = 2334,
    kTextUsFeet = 2335,
    kTextIntFeet = 2336,
    kTextWorkingUnit = 2337,
    kTextNorth = 2338,
    kTextSouth = 2339,
    kTextWest = 2340,
    kTextEast = 2341,
    kTextEastingLabel = 2342,
    kTextNorthingLabel = 2343,
    kTextDisabledLabel = 2345,
    kTextVisibleLabel = 2346,
    kTextNone = 2347,
    kTextListContinuation = 2348,
    kTextHealthyLabel = 2349,
    kTextBothHealthStates = 2350,
    kTextMaskLabel = 2351,
    kTextDegree = 2352,
    kTextObstructionsLabel = 2354,
    kTextYes = 2355,
    kTextNo = 2356,
    kTextNoPlanning = 2361,
    kTextPrnLabel = 2362,
    kTextRiseLabel = 2363,
    kTextSetLabel = 2364,
    kTextInViewLabel = 2365,
    kTextAzimuthLabel = 2366,
    kTextAzimuthCell = 2367,
    kTextNeverRose = 2368,
    kTextTimeHeading = 2371,
    kTextCountHeading = 2372,
    kTextAbsentCell = 2374,
    kTextMorePassesLabel = 2375,
    kTextMorePassesCell = 2376,
    kTextMultiplePoints = 3010,
    kTextNotEnoughMemory = 3102,
    kTextComputationFailed = 3104,
    kTextNoAlmanac = 3106,
    kTextComputing = 3150,
    kTextNoProgressWindow = 3151,
    kTextZeroInterval = 3152,
    kTextMaskStatus = 5006,
};

class VAlmanac;

std::span<const os::StringEntry> EpochStringEntries();
const char* lpszEpochText(VEpochTextId id);
// The program's name (the program's own entry 220, "Orbelle" before one is set).
std::string sProgramName();
// Text 3104 with the reason put in.
std::string sEpochComputationFailed(const char* reason);
// When the almanac applies: "week 2400, 2026/01/09" (UTC date of its
// reference time); "" when no record gives one.
std::string sAlmanacIssueText(const VAlmanac& almanac);
