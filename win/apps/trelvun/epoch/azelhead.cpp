/*
 * Composes the text block above the table from the project data, the rise/set manager and the
 * display projection. The lines are added in a fixed order, with empty lines between the groups.
 * Long parts are fitted to the line limit in different ways: paths are shortened, satellite lists
 * wrap, and the projection, datum and position lines are cut at the end. The manager and the
 * projection are held by reference and must outlive the header.
 */
#include "win/apps/trelvun/epoch/azelhead.h"

#include <cmath>
#include <cstdio>

#include "indep/convert/hlpangle.h"
#include "indep/strutil/strutil.h"
#include "win/apps/trelvun/epoch/epochtexts.h"
#include "win/apps/trelvun/epoch/hlptime.h"
#include "win/project/hlpprojc.h"
#include "win/wingraph/ruler.h"

namespace {

constexpr const char* kProgramVersion = "4.21";

std::string text(VEpochTextId id) { return lpszEpochText(id); }

// snprintf cuts the text at the buffer's size; a very large double can need over 300 digits in
// this format.
std::string fixed3(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    return buffer;
}

// The buffer holds a full line and its terminating null; the result is copied into the string
// before the buffer goes away.
std::string shortenedPath(const std::string& path, size_t room) {
    char buffer[VAzElViewHeader::kMaxLine + 1];
    return lpszShortenPath(path.c_str(), static_cast<int>(room), buffer, sizeof buffer);
}

std::string cut(std::string line) {
    if (line.size() > VAzElViewHeader::kMaxLine) line.resize(VAzElViewHeader::kMaxLine);
    return line;
}

}  // namespace

VAzElViewHeader::VAzElViewHeader(const VAzElRiseSetManager& manager, bool showObstructions,
                                 const VProjectionConversionHelper& projection)
    : manager_(manager), showObstructions_(showObstructions), projection_(projection) {}

bool VAzElViewHeader::BuildLines(VTextLines& lines, const VAzElHeaderData& data) const {
    lines.push_back(sProgramName() + " " + kProgramVersion);
    lines.emplace_back();
    const std::string projectLabel = text(kTextProjectLabel);
    // The path gets only the room the label leaves, so that both together stay within the limit.
    lines.push_back(projectLabel + (data.projectPath.empty()
                                        ? text(kTextHeaderNewProject)
                                        : shortenedPath(data.projectPath, kMaxLine - projectLabel.size())));
    const std::string almanacLabel = text(kTextAlmanacLabel);
    // Built before the line because its length, with the two blanks and the brackets, is taken
    // from the room for the almanac's path. The issue is thus kept whole and the path gives way.
    const std::string issue = data.almanacIssue.empty() ? std::string() : "  (" + data.almanacIssue + ")";
    lines.push_back(almanacLabel +
                    shortenedPath(data.almanacName, kMaxLine - almanacLabel.size() - issue.size()) +
                    issue);
    const VTimeHelper times(data.parameters);
    // One buffer serves both lines, since emplace_back copies the text before the next call
    // overwrites it.
    char buffer[kMaxLine + 1];
    times.FormatDateLine(buffer, sizeof buffer);
    lines.emplace_back(buffer);
    times.FormatTimeLine(buffer, sizeof buffer);
    lines.emplace_back(buffer);
    lines.emplace_back();
    lines.push_back(CoordinateSystemLine());
    lines.push_back(DatumLine());
    lines.push_back(PositionLine(data.site, data.siteName));
    lines.emplace_back();
    // The project stores the satellites in use, so the disabled ones are the rest of slots 1 to
    // 61.
    VSatelliteSet disabled;
    for (uint8_t slot = 1; slot <= 61; ++slot)
        if (!data.parameters.satellites.Contains(slot)) disabled.Add(slot);
    AddSatelliteList(lines, text(kTextDisabledLabel), disabled);
    AddSatelliteList(lines, text(kTextVisibleLabel), manager_.GetRisen());
    // The line appears only when unhealthy satellites are included; otherwise nothing is said
    // about health.
    if (data.parameters.skipUnhealthy == 0) lines.push_back(text(kTextHealthyLabel) + text(kTextBothHealthStates));
    lines.emplace_back();
    lines.push_back(text(kTextMaskLabel) + std::to_string(data.parameters.elevationMask) + text(kTextDegree));
    lines.push_back(text(kTextObstructionsLabel) + text(showObstructions_ ? kTextYes : kTextNo));
    return true;
}

void VAzElViewHeader::AddSatelliteList(VTextLines& lines, const std::string& label, const VSatelliteSet& set) {
    std::string line = label;
    bool any = false;
    for (uint8_t slot = 1; slot <= 61; ++slot) {
        if (!set.Contains(slot)) continue;
        const std::string name = sSatelliteName(slot) + " ";
        // The running length counts each name with its blank but not the
        // line's trailing blank, as the one-digit and two-digit steps of 3 and 4.
        if (line.size() + name.size() > kMaxLine) {
            // The full line is stored and the name starts the next one. A three-character step
            // still fits on a line of 117 characters, making 120, but wraps at 118.
            lines.push_back(line);
            line = text(kTextListContinuation);
        }
        line += name;
        any = true;
    }
    // The flag is needed because the line already holds the label and so is no sign of an empty
    // set.
    if (!any) line += text(kTextNone);
    lines.push_back(line);
}

// Puts the projection type at the right edge: 40 characters on the left and 30 in brackets get 50
// blanks between them, 120 in all. Where not even one blank would fit, a single blank is used and
// the end is cut.
std::string VAzElViewHeader::CoordinateSystemLine() const {
    char name[64], type[64];
    std::string line = text(kTextCoordinateSystemLabel) + projection_.GetProjectionName(name, sizeof name);
    std::string description = projection_.GetProjectionTypeName(type, sizeof type);
    if (description.size() >= 80) description = description.substr(0, 77) + "...";
    const std::string bracketed = "[" + description + "]";
    if (line.size() + 1 + bracketed.size() <= kMaxLine)
        line += std::string(kMaxLine - line.size() - bracketed.size(), ' ');
    else
        line += " ";
    return cut(line + bracketed);
}

std::string VAzElViewHeader::DatumLine() const {
    char datum[64];
    // The factor is compared as metres per unit. The US and the international foot differ by only
    // about 6.1e-7, so the tolerance of 1e-7 tells them apart where 1e-6 would not. Other factors
    // get the general unit text.
    const double factor = projection_.GetUnitFactor();
    VEpochTextId unit = kTextWorkingUnit;
    if (std::fabs(factor - 1.0) < 1e-7) unit = kTextMeters;
    else if (std::fabs(factor - 0.30480060960122) < 1e-7) unit = kTextUsFeet;
    else if (std::fabs(factor - 0.3048) < 1e-7) unit = kTextIntFeet;
    return cut(text(kTextDatumLabel) + projection_.GetDatumName(datum, sizeof datum) + " " + text(unit));
}

std::string VAzElViewHeader::PositionLine(const VSitePosition& site, const std::string& name) const {
    // Longitude goes in first, so x is the longitude and y the latitude in the converted points as
    // well.
    const VCoordinate wgs84(site.longitude, site.latitude, site.height);
    std::string position;
    if (projection_.IsGeographic()) {
        VCoordinate local;
        projection_.ConvertToDatum(&wgs84, &local);
        auto angle = [](double radians, int kind, VEpochTextId positive, VEpochTextId negative) {
            std::string d, m, s, h;
            vRadToDMSText(d, m, s, h, radians, kind, nullptr, 5, true);
            // The sign of the angle chooses the direction text, and zero takes the positive one,
            // north or east.
            return text(radians < 0 ? negative : positive) + " " + d + " " + m + " " + s;
        };
        position = angle(local.y, kAngleLatitude, kTextNorth, kTextSouth) + ", " +
                   angle(local.x, kAngleLongitude, kTextEast, kTextWest) + ", " + fixed3(local.z);
    } else {
        // On a grid the line gives easting and northing only; the height appears just in the
        // geographic form.
        VCoordinate grid;
        projection_.ConvertToProjection(&wgs84, &grid);
        position = text(kTextEastingLabel) + fixed3(grid.x) + ", " + text(kTextNorthingLabel) + fixed3(grid.y);
    }
    // A saved or printed table must say which point it is for, and that a
    // position of two selected points is their mean.
    if (!name.empty()) position += "  (" + name + ")";
    // The name stands last, so it is the first part lost when the line is too long.
    return cut(text(kTextPositionLabel) + position);
}
