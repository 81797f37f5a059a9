/*
 * Holds the plots' titles, axis labels, format patterns and messages in one constant table, and
 * finds a text by its number.
 */
#include "win/apps/trelvun/epoch/plots/plottexts.h"

namespace {

// Some entries are format patterns, so their placeholders must stay in step with the code that
// fills them. kPlotTextPrintWritten, for one, has a single %s, which bPrintWithDialog fills with
// the output file.
constexpr os::StringEntry kEntries[] = {
    {kPlotTextDopTitle, "DOP Plots"},
    {kPlotTextCountTitle, "Total Satellites Visible"},
    {kPlotTextPolarTitle, "Polar Sky Plot"},
    {kPlotTextRectTitle, "Rectangular Sky Plot"},
    {kPlotTextVisibleTitle, "Visible Satellites"},
    {kPlotTextObstructionSuffix, " (with obstructions)"},
    {kPlotTextGdop, "GDOP"},
    {kPlotTextHdop, "HDOP"},
    {kPlotTextPdop, "PDOP"},
    {kPlotTextTdop, "TDOP"},
    {kPlotTextVdop, "VDOP"},
    {kPlotTextCountAxis, "Number of Satellites"},
    {kPlotTextDopAxis, "DOP Value"},
    {kPlotTextSatelliteAxis, "Satellites"},
    {kPlotTextAzimuthAxis, "Azimuth (\u00b0)"},
    {kPlotTextElevationAxis, "Elevation (\u00b0)"},
    {kPlotTextNorth, "N"},
    {kPlotTextSouth, "S"},
    {kPlotTextWest, "W"},
    {kPlotTextEast, "E"},
    {kPlotTextLatitude, "%s%s %s %s "},
    {kPlotTextLongitude, "%s%s %s %s "},
    {kPlotTextHeight, "Ell. Hgt: %5.3lf m"},
    {kPlotTextGridX, "X: %0.3f "},
    {kPlotTextGridY, "Y: %0.3f "},
    {kPlotTextFile, "File : "},
    {kPlotTextBuild, "Build "},
    {kPlotTextMaskPlaceholder, "Mask: 50"},
    {kPlotTextSitePlaceholder, "Point Name"},
    {kPlotTextNothingToPlot,
     "No information to plot.  Your almanac file may not contain all ephemeris parameters, or your planning "
     "parameters may be too strict.  You can modify those parameters through Edit/Parameters."},
    {kPlotTextCannotProject,
     "The coordinate of the selected point cannot be projected in the current mapping!  WGS84 coordinate will be "
     "used instead!\n%s"},
    {kPlotTextPrintWritten, "The printout was written to %s."},
};
// A new entry must go in at its place by number; putting 5046 after 5047 would stop the build
// here.
static_assert(os::IdsAscend(kEntries), "the texts' numbers must ascend: lookups search the table");

}  // namespace

std::span<const os::StringEntry> EpochPlotStringEntries() { return kEntries; }

// Walks the table from the front, so 5045 gives "X: %0.3f ". The result points to constant text
// that lasts for the whole run and must not be freed. A number without an entry gives an empty
// string, never null.
const char* lpszPlotText(VEpochPlotTextId id) {
    for (const os::StringEntry& e : kEntries)
        if (e.id == id) return e.text;
    return "";
}
