/*
 * Tells whether two sessions are configured alike, through three part comparisons that can also be
 * called alone. They pick out fields instead of using the records' own equality, so bytes after a
 * text's NUL, reserved bytes and a log's description make no difference.
 */
#include "win/apps/dunmoth/quintabe/schedblk.h"

bool SameLogList(const LogInfoList& a, const LogInfoList& b) {
    if (a.size() != b.size()) return false;
    // A NaN period equals nothing, so a list holding one differs even from its own copy.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].logIndex != b[i].logIndex || a[i].trigger != b[i].trigger || !(a[i].period == b[i].period))
            return false;
    return true;
}

bool SameSiteInfo(const StaticSiteInfoBlock& a, const StaticSiteInfoBlock& b) {
    return a.siteStatus == b.siteStatus && FieldText(a.siteName) == FieldText(b.siteName) &&
           FieldText(a.antennaModel) == FieldText(b.antennaModel) &&
           FieldText(a.antennaNumber) == FieldText(b.antennaNumber) && a.antennaHeight == b.antennaHeight &&
           a.minSats == b.minSats && a.eCutoff == b.eCutoff;
}

bool SamePositionInfo(const PositionInfoBlock& a, const PositionInfoBlock& b) {
    if (a.positionStatus != b.positionStatus) return false;
    if (a.positionStatus == 1)
        return a.latitude == b.latitude && a.longitude == b.longitude && a.height == b.height;
    if (a.positionStatus == 2)
        return a.time == b.time && a.horizontal == b.horizontal && a.vertical == b.vertical;
    // Status 0, or any other value left here, makes the numbers irrelevant.
    return true;
}

bool SameSessionSetup(const ScheduleInformationBlock& a, const ScheduleInformationBlock& b) {
    return FieldText(a.name) == FieldText(b.name) && SameLogList(a.logs, b.logs) && SameSiteInfo(a.site, b.site) &&
           SamePositionInfo(a.position, b.position);
}
