/*
 * Puts the text of the Az./El. view together from header, rise/set table and azimuth/elevation
 * table, and notes where each table begins and how many lines it has. vFoldAzElText later uses
 * these positions to fold the tables in place, so they must be kept in step with the lines.
 */
#include "win/apps/trelvun/epoch/azeltext.h"

#include "indep/convert/dtserv.h"
#include "win/apps/trelvun/epoch/azelfold.h"
#include "win/apps/trelvun/epoch/docepoch.h"
#include "win/apps/trelvun/epoch/epochtexts.h"

VAzElHeaderData vAzElHeaderData(const VEpochProjectAbstract& project, const VEpochDocument& document,
                                 const std::string& projectPath) {
    VAzElHeaderData data;
    data.projectPath = projectPath;
    VAlmanac almanac;
    // Without an almanac its name and issue keep their defaults, and the rest of the header is
    // still filled.
    if (project.GetAlmanac(almanac)) {
        data.almanacName = almanac.GetName();
        data.almanacIssue = sAlmanacIssueText(almanac);
    }
    data.parameters = project.GetComputationParameters();
    data.site = document.GetSite();
    data.siteName = document.SelectSite().name;
    return data;
}

bool bBuildAzElText(const VEpochProjectAbstract& project, VEpochDocument& document, const std::string& projectPath,
                    const VProjectionConversionHelper& projection, bool showObstructions, VAzElText& text) {
    VAlmanac almanac;
    // Computing first means CreateEpochIterator below finds the epochs up to date. On failure
    // `text` is left as it was.
    if ((document.IsDirty() && !document.ComputeEpoch()) || !project.GetAlmanac(almanac)) return false;
    std::unique_ptr<VEpochIterator> epochs = document.CreateEpochIterator();
    const VAzElHeaderData data = vAzElHeaderData(project, document, projectPath);
    const VAzElRiseSetManager manager(data.parameters, almanac, *epochs);
    const VDateTimeServer& server = VDateTimeServer::Instance();
    text = VAzElText{};
    VAzElViewHeader(manager, showObstructions, projection).BuildLines(text.lines, data);
    text.riseSetFirst = text.lines.size();
    VAzElRiSeTable(manager, server).BuildLines(text.lines);
    text.riseSetCount = text.lines.size() - text.riseSetFirst;
    text.azElFirst = text.lines.size();
    VAzElAzElTable(manager, server, showObstructions).BuildLines(text.lines, *epochs);
    text.azElCount = text.lines.size() - text.azElFirst;
    return true;
}

void vFoldAzElText(VAzElText& text, int columns) {
    const size_t width = uAzElFoldWidth(columns);
    const size_t riseSet = uFoldBlock(text.lines, text.riseSetFirst, text.riseSetCount, width);
    // Folding the first table moves the second: if 20 lines become 45, azElFirst goes up by 25.
    // This has to be done before the second table is folded.
    text.azElFirst += riseSet - text.riseSetCount;
    text.riseSetCount = riseSet;
    text.azElCount = uFoldBlock(text.lines, text.azElFirst, text.azElCount, width);
}
