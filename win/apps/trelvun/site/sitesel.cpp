#include "win/apps/trelvun/site/sitesel.h"

#include "platform/os/textcase.h"
#include "win/apps/trelvun/site/sitedoc.h"

void vWriteSiteSelections(VSiteFileLayerDocument& sites, VSiteFileLayerDocument* controls,
                          const std::vector<VSelectionRow>& rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const VSelectionRow& row = rows[i];
        bool control = false;
        for (size_t k = 0; k < i && !control; ++k) control = os::EqualsNoCase(rows[k].name, row.name);
        VSite site;
        if (!control && sites.GetLocation(site, row.name.c_str())) {
            if (site.IsSelected() != row.selected) {
                site.SetSelected(row.selected);
                sites.Update(site);
            }
            continue;
        }
        if (controls && controls->GetLocation(site, row.name.c_str()) && site.IsSelected() != row.selected) {
            site.SetSelected(row.selected);
            controls->Update(site);
        }
    }
}
