/*
 * Holds a menu bar's pop-ups as one flat list with a count for each group, so a group is found by
 * stepping through the counts in order. The constructors fill both from separators or from given
 * counts, and Merge walks two descriptors side by side. All of this needs the counts to add up to
 * the length of the list.
 */
#include "platform/ui/menudescr.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace owl {

namespace {

bool IsSeparator(const TMenuItemRes& item) { return item.Text.empty() && item.Id == 0 && item.Popup.empty(); }

using TItems = std::vector<TMenuItemRes>;

// The pop-up of the group [first, last) named like popup, with popup's
// commands it lacks after a separator; popup itself when none is so named.
TMenuItemRes Joined(TItems::const_iterator first, TItems::const_iterator last, const TMenuItemRes& popup) {
    // Names must match exactly, including any ampersand.
    auto same = std::find_if(first, last, [&](const TMenuItemRes& own) { return own.Text == popup.Text; });
    if (same == last)
        return popup;
    TMenuItemRes joined = *same;
    TItems added;
    // Items with Id 0 cannot be compared by id, so they are added regardless. With own ids 1, 2
    // and source ids 2, 3 the result is 1, 2, separator, 3.
    for (const TMenuItemRes& item : popup.Popup)
        if (item.Id == 0 || std::none_of(same->Popup.begin(), same->Popup.end(),
                                         [&](const TMenuItemRes& own) { return own.Id == item.Id; }))
            added.push_back(item);
    if (!added.empty()) {
        joined.Popup.push_back({});
        joined.Popup.insert(joined.Popup.end(), added.begin(), added.end());
    }
    return joined;
}

}  // namespace

TMenuDescr::TMenuDescr(const TMenuRes& menu) {
    std::array<int, NumGroups> counts{};
    int group = 0;
    for (const TMenuItemRes& item : menu.Items) {
        if (IsSeparator(item)) {
            // Two separators in a row leave a group empty: A, separator, separator, B puts A in
            // the file group and B in the container group. Further separators stay at the help
            // group.
            group = std::min(group + 1, static_cast<int>(HelpGroup));
            continue;
        }
        Menu.Items.push_back(item);
        ++counts[static_cast<size_t>(group)];
    }
    GroupCount = counts;
}

TMenuDescr::TMenuDescr(const TMenuRes& menu, int fg, int eg, int cg, int og, int wg, int hg) {
    std::copy_if(menu.Items.begin(), menu.Items.end(), std::back_inserter(Menu.Items),
                 [](const TMenuItemRes& item) { return !IsSeparator(item); });
    SetGroups({fg, eg, cg, og, wg, hg});
}

TMenuDescr::TMenuDescr(TResId id, TModule* module) {
    if (const TMenuRes* res = module ? module->FindMenu(id) : nullptr)
        *this = TMenuDescr(*res);
}

TMenuDescr::TMenuDescr(TResId id, int fg, int eg, int cg, int og, int wg, int hg, TModule* module) {
    if (const TMenuRes* res = module ? module->FindMenu(id) : nullptr)
        *this = TMenuDescr(*res, fg, eg, cg, og, wg, hg);
}

void TMenuDescr::SetGroups(const std::array<int, NumGroups>& counts) {
    // A count that runs past the pop-ups is cut to those left.
    int left = static_cast<int>(Menu.Items.size());
    for (size_t g = 0; g < counts.size(); ++g) {
        // Five pop-ups with counts 2, 2, 3, 0, 0, 0 become 2, 2, 1, 0, 0, 0.
        GroupCount[g] = std::clamp(counts[g], 0, left);
        left -= GroupCount[g];
    }
    // The remainder keeps the sum equal to the list's length, which the iterator steps in Merge
    // depend on.
    GroupCount[HelpGroup] += left;
}

int TMenuDescr::GetGroupCount(int group) const {
    return group >= 0 && group < NumGroups ? GroupCount[static_cast<size_t>(group)] : 0;
}

void TMenuDescr::Merge(const TMenuDescr& source) {
    TMenuRes merged;
    std::array<int, NumGroups> counts{};
    auto own = Menu.Items.cbegin();
    auto theirs = source.Menu.Items.cbegin();
    for (size_t g = 0; g < counts.size(); ++g) {
        const auto ownEnd = own + GroupCount[g];
        const auto theirEnd = theirs + source.GroupCount[g];
        if (theirs == theirEnd) {
            merged.Items.insert(merged.Items.end(), own, ownEnd);
        } else {
            // Only source's pop-ups are walked, so an own pop-up in this group without a namesake
            // there is dropped.
            for (auto popup = theirs; popup != theirEnd; ++popup)
                merged.Items.push_back(Joined(own, ownEnd, *popup));
        }
        counts[g] = theirs == theirEnd ? GroupCount[g] : source.GroupCount[g];
        own = ownEnd;
        theirs = theirEnd;
    }
    // Replaced only after the loop, because own points into the old list.
    Menu = std::move(merged);
    GroupCount = counts;
}

}  // namespace owl
