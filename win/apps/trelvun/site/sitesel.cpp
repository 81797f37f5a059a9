/*
 * Moves selection flags, table texts and obstructions between the point tables and a dialog's
 * rows. SiteSelectionRows reads one table through its iterator into display text,
 * vWriteSiteSelections puts the edited flags back by name, and MergedObstructions gathers the
 * obstructions of named points. Both lookups by name try the site table first and the control
 * points second, and a null control-point table is simply passed over.
 */
#include "win/apps/trelvun/site/sitesel.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "indep/convert/hlpangle.h"
#include "platform/os/textcase.h"
#include "win/apps/trelvun/site/sitetexts.h"
#include "win/project/hlpprojc.h"
#include "win/apps/trelvun/site/sitedoc.h"

void vWriteSiteSelections(VSiteFileLayerDocument& sites, VSiteFileLayerDocument* controls,
                          const std::vector<VSelectionRow>& rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const VSelectionRow& row = rows[i];
        bool control = false;
        // For rows "A", "B", "a" the third finds "A" at k = 0, so it skips the site table and goes
        // to the control points.
        for (size_t k = 0; k < i && !control; ++k) control = os::EqualsNoCase(rows[k].name, row.name);
        VSite site;
        if (!control && sites.GetLocation(site, row.name.c_str())) {
            if (site.IsSelected() != row.selected) {
                site.SetSelected(row.selected);
                sites.Update(site);
            }
            // A row found in the site table ends here, so a control point of the same name keeps
            // its flag.
            continue;
        }
        if (controls && controls->GetLocation(site, row.name.c_str()) && site.IsSelected() != row.selected) {
            site.SetSelected(row.selected);
            controls->Update(site);
        }
    }
}

std::array<uint32_t, 4> SiteSelectionColumns(bool geographic) {
    if (geographic)
        return {kTextColumnName, kTextColumnLatitude, kTextColumnLongitude, kTextColumnHeight};
    return {kTextColumnName, kTextColumnX, kTextColumnY, kTextColumnGridHeight};
}

namespace {

std::string Fixed3(double value) {
    // snprintf cuts a longer number to 63 characters, so huge values cannot overrun the buffer.
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

}  // namespace

std::vector<VSelectionTableRow> SiteSelectionRows(VSiteFileLayerDocument& doc,
                                                  const VProjectionConversionHelper& display) {
    std::vector<VSelectionTableRow> rows;
    const VDMSConvert dms(5, 0);
    std::unique_ptr<VLocationIterator> it(doc.GetIterator());
    while (it->IsValid()) {
        const VSiteLocation location = it->Next();
        const VCoordinate wgs84 = location.GetCoordinate();
        VCoordinate shown;
        VSelectionTableRow row;
        row.texts[0] = location.GetName();
        if (display.IsGeographic()) {
            display.ConvertToDatum(&wgs84, &shown);
            // Coordinates are in radians with y as latitude: 0.5 becomes about 28.648 degrees. The
            // order of the texts must match SiteSelectionColumns.
            row.texts[1] = dms.Latitude().ToText(shown.y * 180 / M_PI);
            row.texts[2] = dms.Longitude().ToText(shown.x * 180 / M_PI);
        } else {
            display.ConvertToProjection(&wgs84, &shown);
            row.texts[1] = Fixed3(shown.x);
            row.texts[2] = Fixed3(shown.y);
        }
        row.texts[3] = Fixed3(shown.z);
        row.selected = location.IsSelected();
        rows.push_back(std::move(row));
    }
    return rows;
}

VObstructionListPtr MergedObstructions(VSiteFileLayerDocument& sites, VSiteFileLayerDocument* controls,
                                       const std::vector<std::string>& names) {
    VObstructionListPtr merged(new VObstructionDataManager(true));
    for (const std::string& name : names) {
        VSite site;
        // A name in neither table is skipped, and a name given twice is read twice.
        if (!sites.GetLocation(site, name.c_str()) && !(controls && controls->GetLocation(site, name.c_str())))
            continue;
        const VObstructionDataManager& list = site.GetObstructionDataManager();
        // Each entry is copied because the source list belongs to the local site, which is gone
        // after this pass.
        for (int i = 0; i < list.GetCount(); ++i)
            merged->Add(new VObstructionData(list.GetAt(i)));
    }
    return merged;
}
