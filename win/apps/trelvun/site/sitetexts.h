#pragma once
// The site dialogs' and obstruction editor's entries of the program's string
// table. The program's own table takes them in; a text missing there is read
// from here.

#include <span>
#include <string>

#include "platform/os/stringtable.h"

enum VSiteTextId : uint32_t {
    kTextSiteCaption = 220,
    kTextSiteException = 403,
    kTextNameRequired = 404,
    kTextNameUsed = 405,
    kTextDialogCannotOpen = 1100,
    kTextEndButton = 2102,
    kTextResetButton = 2103,
    kTextObstructionInvalid = 2132,
    kTextObstructionsOverlap = 2141,
    kTextTooManyVertices = 2142,
    kTextTooManyObstructions = 2143,
    kTextObstructionMemory = 2144,
    kTextClearObstructions = 2151,
    kTextObstructionViewer = 2156,
    kTextObstructionCaption = 2157,
    kTextPointKind = 3007,
    kTextImportMemory = 3005,
    kTextColumnName = 3015,
    kTextColumnLatitude = 3016,
    kTextColumnLongitude = 3017,
    kTextColumnHeight = 3018,
    kTextColumnX = 3019,
    kTextColumnY = 3020,
    kTextColumnGridHeight = 3021,
    kTextObstructionFileDamaged = 3022,
    kTextFilterPointsOnly = 3024,
    kTextFilterAll = 3025,
    kTextCoordinatesTab = 3030,
    kTextConvertTable = 27016,
};

std::span<const os::StringEntry> SiteStringEntries();
std::string sSiteText(uint32_t id);
