/*
 * Builds the program's one string table on first use and hands out the same module from then on.
 * Merged gathers the parts, sorts them by number, asserts that a repeated number has one text, and
 * then drops the repeats.
 */
#include "win/apps/trelvun/trelvun/skystrings.h"

#include <algorithm>
#include <vector>

#include "indep/except/vxbase.h"
#include "win/apps/trelvun/epoch/epochtexts.h"
#include "win/apps/trelvun/epoch/plots/plottexts.h"
#include "win/apps/trelvun/project/projtexts.h"
#include "win/options/tbcmds.h"
#include "win/transf/xfertexts.h"

namespace {

constexpr os::StringEntry kOwnEntries[] = {
    {221, "Version %s"},
};
static_assert(os::IdsAscend(kOwnEntries), "the texts' numbers must ascend: lookups search the table");

std::vector<os::StringEntry> Merged() {
    std::vector<os::StringEntry> all(std::begin(kOwnEntries), std::end(kOwnEntries));
    for (auto part : {ProjectStringEntries(), EpochStringEntries(), EpochPlotStringEntries(), ToolbarStringEntries(),
                      TransferStringEntries(), SkyvaneEditorEntries()})
        all.insert(all.end(), part.begin(), part.end());
    // Sorting puts equal numbers side by side, which both the comparison with the neighbour and
    // std::unique rely on.
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    // A number used twice must hold one text: the parts share the program's table.
    for (size_t i = 1; i < all.size(); ++i)
        if (all[i].id == all[i - 1].id && std::string_view(all[i].text) != all[i - 1].text)
            vThrowAssert(__FILE__, __LINE__);
    all.erase(std::unique(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.id == b.id; }),
              all.end());
    return all;
}

}  // namespace

const os::ResourceModule& SkyvaneStringModule() {
    // Both statics last until the program ends, and entries must come first because the module is
    // made from it.
    static const std::vector<os::StringEntry> entries = Merged();
    static const os::ResourceModule module{"trelvun32", entries};
    return module;
}
