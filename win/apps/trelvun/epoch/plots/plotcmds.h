#pragma once
// The commands and speed menus of the epoch plots and the Az./El. table.

#include "platform/ui/menudescr.h"
#include "platform/ui/menures.h"
#include "win/owlext/print/prtsrv.h"

inline constexpr unsigned CM_OBSTRUCTIONS = 142;
// Print: the print dialog (a PDF file, paper, orientation), then the printout.
inline constexpr unsigned CM_PRINT = CM_FILEPRINT;
// Print Setup: the printer's set-up dialog, whose choice later prints keep.
inline constexpr unsigned CM_PRINTSETUP = CM_FILEPRINTERSETUP;
// DOP curves: the command of curve 0 GDOP .. 4 TDOP is kCurveCommands[curve].
inline constexpr unsigned CM_GDOP = 150;
inline constexpr unsigned CM_PDOP = 151;
inline constexpr unsigned CM_VDOP = 152;
inline constexpr unsigned CM_HDOP = 153;
inline constexpr unsigned CM_TDOP = 154;
inline constexpr unsigned kCurveCommands[5] = {CM_GDOP, CM_PDOP, CM_HDOP, CM_VDOP, CM_TDOP};

// Speed menus: 112 the plots', 113 the DOP plot's (with the curves), 114 the table's.
inline constexpr unsigned IDM_PLOTSPEED = 112;
inline constexpr unsigned IDM_DOPSPEED = 113;
inline constexpr unsigned IDM_AZELSPEED = 114;

// The project documents' view notifications that the plots answer.
enum : unsigned {
    kPlotAlmanacChanged = 100,
    kPlotParametersChanged = 101,
    kPlotSiteChanged = 102,
    kPlotQueryOpen = 103,
    kPlotGeneralChanged = 104,
    kPlotProjectionChanged = 105,
    kPlotQueryPalette = 106,
    kPlotPaletteChanged = 107,
    kPlotTimeChanged = 109,
};

// The speed menu `id` (112, 113 or 114) as one pop-up; an empty menu for any other id.
owl::TMenuRes SpeedMenu(unsigned id);

// The menus a plot's frame gives the main frame while the plot is active:
// 103 the two satellite-count plots' and the Az./El. table's (with Plan
// View), 104 the DOP plot's (with the curves), 105 the polar and 106 the
// rectangular sky plot's.
inline constexpr unsigned IDM_COUNTSANDTABLE = 103;
inline constexpr unsigned IDM_DOPPLOT = 104;
inline constexpr unsigned IDM_POLARPLOT = 105;
inline constexpr unsigned IDM_RECTPLOT = 106;
// The frame menu `id` (103 to 106): a View pop-up in the object group; an
// empty menu for any other id.
owl::TMenuDescr PlotFrameMenu(unsigned id);
