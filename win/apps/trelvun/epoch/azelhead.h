#pragma once
// The header lines of the Az./El. table: program, project and almanac, time
// span, the site in the display projection, the satellites left out and
// those that rose above the mask, the mask and whether obstructions count.

#include <string>

#include "win/apps/trelvun/epoch/azelmgr.h"
#include "win/apps/trelvun/epoch/azeltables.h"
#include "win/apps/trelvun/epoch/satpos.h"

class VProjectionConversionHelper;

// What the header reads from the project besides the rise/set manager.
struct VAzElHeaderData {
    std::string projectPath;  // empty for a project never saved
    std::string almanacName;  // the file the almanac was read from
    std::string almanacIssue;  // when it applies (sAlmanacIssueText); may be empty
    VSkyvaneParameters parameters;
    VSitePosition site;  // WGS84, radians and metres
    std::string siteName;  // the point, or "Multiple Points" for a mean; empty for none
};

class VAzElViewHeader {
public:
    // No header line is longer than this.
    static constexpr size_t kMaxLine = 120;

    VAzElViewHeader(const VAzElRiseSetManager& manager, bool showObstructions,
                    const VProjectionConversionHelper& projection);
    // Adds the header lines; returns true.
    bool BuildLines(VTextLines& lines, const VAzElHeaderData& data) const;

    // A satellite list after `label`, wrapped onto as many lines as it needs;
    // "None" when the set is empty.
    static void AddSatelliteList(VTextLines& lines, const std::string& label, const VSatelliteSet& set);

private:
    std::string CoordinateSystemLine() const;
    std::string DatumLine() const;
    std::string PositionLine(const VSitePosition& site, const std::string& name) const;

    const VAzElRiseSetManager& manager_;
    bool showObstructions_;
    const VProjectionConversionHelper& projection_;
};
