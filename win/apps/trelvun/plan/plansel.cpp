/*
 * Makes the clicked name the only selected one in a document, writing just the locations whose
 * state changes.
 */
#include "win/apps/trelvun/plan/plansel.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "win/apps/trelvun/site/sitedoc.h"

void vSelectOnly(VLocationFileLayerDocument& doc, const char* name) {
    std::vector<std::pair<std::string, bool>> changes;
    VLocation clicked(kSiteNameCapacity);
    clicked.SetName(name);
    {
        // The iterator ends with this block, before the first write.
        std::unique_ptr<VLocationIterator> it(doc.GetIterator());
        while (it->IsValid()) {
            VSiteLocation loc = it->Next();
            const bool wanted = loc.IsSameName(clicked);
            if (loc.IsSelected() != wanted) changes.emplace_back(loc.GetName(), wanted);
        }
    }
    for (const auto& [locName, wanted] : changes) {
        VSite site;
        // A name that can no longer be found is passed over.
        if (!doc.GetLocation(site, locName.c_str())) continue;
        site.SetSelected(wanted);
        doc.Update(site);
    }
}
