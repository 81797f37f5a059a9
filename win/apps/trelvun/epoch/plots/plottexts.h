/*
 * Numbers the plots' texts and gives access to them, either as a whole table or one at a time.
 */
#pragma once
// The epoch plots' entries of the program's string table.

#include <span>
#include <string>

#include "platform/os/stringtable.h"

// The numbers have gaps, as between 5024 and 5030. A new one needs a matching entry in the table
// in plottexts.cpp, or its lookup yields an empty text.
enum VEpochPlotTextId : uint32_t {
    kPlotTextDopTitle = 5000,
    kPlotTextCountTitle = 5001,
    kPlotTextPolarTitle = 5002,
    kPlotTextRectTitle = 5003,
    kPlotTextVisibleTitle = 5004,
    kPlotTextObstructionSuffix = 5005,
    kPlotTextGdop = 5020,
    kPlotTextHdop = 5021,
    kPlotTextPdop = 5022,
    kPlotTextTdop = 5023,
    kPlotTextVdop = 5024,
    kPlotTextCountAxis = 5030,
    kPlotTextDopAxis = 5034,
    kPlotTextSatelliteAxis = 5035,
    kPlotTextAzimuthAxis = 5036,
    kPlotTextElevationAxis = 5037,
    kPlotTextNorth = 5038,
    kPlotTextSouth = 5039,
    kPlotTextWest = 5040,
    kPlotTextEast = 5041,
    kPlotTextLatitude = 5042,
    kPlotTextLongitude = 5043,
    kPlotTextHeight = 5044,
    kPlotTextGridX = 5045,
    kPlotTextGridY = 5047,
    kPlotTextFile = 5048,
    kPlotTextBuild = 5053,
    kPlotTextMaskPlaceholder = 5054,
    kPlotTextSitePlaceholder = 5055,
    kPlotTextNothingToPlot = 5100,
    kPlotTextCannotProject = 5120,
    kPlotTextPrintWritten = 5130,
};

// The span refers to the constant table itself, so it stays valid for the whole run and copies
// nothing.
std::span<const os::StringEntry> EpochPlotStringEntries();
const char* lpszPlotText(VEpochPlotTextId id);
