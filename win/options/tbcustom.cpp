/*
 * Keeps the available commands and the bar's contents as two lists with one selection each, where
 * -1 means none. The constructor splits the table between them according to MAIN; Insert and
 * Remove carry entries across, Up and Down reorder the contents, and Commands reads the order back
 * for saving. The spacer stays first among the available entries, a position Insert depends on.
 * Once set, the modified flag stays set, even if later moves cancel out.
 */
#include "win/options/tbcustom.h"

#include <algorithm>
#include <utility>

#include "win/options/opttexts.h"

VToolbarCustomizer::VToolbarCustomizer(std::span<const VToolbarCommand> table, const std::optional<std::string>& main,
                                       const Pictures& pictures)
    : table_(table) {
    available_.push_back(MakeEntry(kToolbarSeparator, pictures));
    // Without a table only the spacer is listed, and both selections keep their -1.
    if (table_.empty())
        return;
    const std::vector<int> commands = ParseToolbarList(main, table_);
    for (int command : commands)
        contents_.push_back(MakeEntry(command, pictures));
    for (const VToolbarCommand& c : table_) {
        if (c.command == kToolbarSeparator || c.command == kToolbarEndOfDefaults)
            continue;
        if (std::find(commands.begin(), commands.end(), c.command) == commands.end())
            available_.push_back(MakeEntry(c.command, pictures));
    }
    contentsSel_ = contents_.empty() ? -1 : 0;
    availableSel_ = 0;
}

VOwnerDrawCommandData VToolbarCustomizer::MakeEntry(int command, const Pictures& pictures) const {
    if (command == kToolbarSeparator)
        return {sOptionsText(kTextSpacer), kToolbarSeparator, 0};
    const VToolbarCommand* c = FindToolbarCommand(table_, command);
    // A command missing from the table gets an empty text, bitmap 0 and no picture; the picture
    // source itself may also be empty.
    return {c ? sToolbarText(c->description) : std::string(), static_cast<uint16_t>(command),
            c ? c->bitmap : uint16_t{0}, c && pictures ? pictures(c->bitmap) : nullptr};
}

void VToolbarCustomizer::SelectAvailable(int index) {
    availableSel_ = index >= 0 && index < static_cast<int>(available_.size()) ? index : -1;
}

void VToolbarCustomizer::SelectContents(int index) {
    contentsSel_ = index >= 0 && index < static_cast<int>(contents_.size()) ? index : -1;
}

bool VToolbarCustomizer::Insert() {
    if (availableSel_ < 0)
        return false;
    modified_ = true;
    // A copy, because the erase below would invalidate a reference into the list.
    const VOwnerDrawCommandData entry = available_[availableSel_];
    // The spacer (first entry) can be inserted any number of times.
    if (availableSel_ != 0) {
        available_.erase(available_.begin() + availableSel_);
        // The index now points at the following entry, or is pulled back to the last: with a
        // spacer, P and Q, inserting Q moves it from 2 to 1.
        if (availableSel_ >= static_cast<int>(available_.size()))
            availableSel_ = static_cast<int>(available_.size()) - 1;
    }
    // The entry goes before the selected one and becomes the selection, so inserting X and then Y
    // at A gives Y, X, A.
    const int at = contentsSel_ < 0 ? static_cast<int>(contents_.size()) : contentsSel_;
    contents_.insert(contents_.begin() + at, entry);
    contentsSel_ = at;
    return true;
}

bool VToolbarCustomizer::Remove() {
    if (contentsSel_ < 0)
        return false;
    modified_ = true;
    const VOwnerDrawCommandData entry = contents_[contentsSel_];
    // A removed spacer just disappears, as the available list has a permanent one; a command
    // rejoins at the end, not at its table position.
    if (entry.command != kToolbarSeparator)
        available_.push_back(entry);
    contents_.erase(contents_.begin() + contentsSel_);
    // Removing the only entry gives 0 - 1 = -1, which is the "none" value.
    if (contentsSel_ >= static_cast<int>(contents_.size()))
        contentsSel_ = static_cast<int>(contents_.size()) - 1;
    return true;
}

bool VToolbarCustomizer::Up() {
    if (contentsSel_ <= 0)
        return false;
    modified_ = true;
    std::swap(contents_[contentsSel_], contents_[contentsSel_ - 1]);
    // The selection follows the moved entry, so repeated calls keep moving the same one.
    --contentsSel_;
    return true;
}

bool VToolbarCustomizer::Down() {
    // Of three entries, index 2 is refused because 2 + 1 reaches the size.
    if (contentsSel_ < 0 || contentsSel_ + 1 >= static_cast<int>(contents_.size()))
        return false;
    modified_ = true;
    std::swap(contents_[contentsSel_], contents_[contentsSel_ + 1]);
    ++contentsSel_;
    return true;
}

std::vector<int> VToolbarCustomizer::Commands() const {
    std::vector<int> commands;
    for (const VOwnerDrawCommandData& e : contents_)
        commands.push_back(e.command);
    return commands;
}
