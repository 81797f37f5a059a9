#include "win/options/tbcmds.h"

#include <algorithm>
#include <cctype>

#include "classlib/base/numparse.h"
#include "win/options/opttexts.h"
#include "win/owlext/validatr/valtexts.h"

namespace {

constexpr VToolbarCommand kTable200[] = {
    {201, 24331, 201}, {202, 24332, 202}, {203, 24333, 203}, {1, 1, 1},       {204, 24337, 204},
    {1, 1, 1},         {206, 125, 207},   {207, 194, 208},   {1, 1, 1},       {243, 132, 252},
    {240, 130, 250},   {1, 1, 1},         {220, 160, 240},   {210, 161, 230}, {214, 163, 234},
    {213, 164, 233},   {211, 165, 231},   {212, 162, 232},   {2, 2, 2},       {205, 110, 205},
    {241, 131, 251},   {242, 133, 253},   {247, 138, 254},   {246, 170, 270}, {0, 0, 0},
};

constexpr os::StringEntry kEntries[] = {
    {201, "New project"},
    {202, "Open project"},
    {203, "Save project"},
    {204, "Print"},
    {205, "Almanac"},
    {207, "Send/Receive data"},
    {208, "Bluetooth download"},
    {230, "Dilution Of Precision graph"},
    {231, "Rectangular plot graph"},
    {232, "Polar plot graph"},
    {233, "Visible satellites graph"},
    {234, "Number of visible satellites graph"},
    {240, "Visible satellites table"},
    {250, "Control Points Management"},
    {251, "Edit points"},
    {252, "Coordinate system"},
    {253, "Edit parameters"},
    {254, "Point selection"},
    {270, "Setup options"},
};
static_assert(os::IdsAscend(kEntries), "the texts' numbers must ascend: lookups search the table");

constexpr std::size_t kMaxListChars = 594;

}  // namespace

std::span<const VToolbarCommand> ToolbarCommandsTable(int resourceId) {
    if (resourceId != kToolbarCommandsId)
        return {};
    std::span<const VToolbarCommand> all = kTable200;
    return all.first(all.size() - 1);  // without the end record
}

std::span<const os::StringEntry> ToolbarStringEntries() { return kEntries; }

std::string sToolbarText(uint32_t id) { return sModuleText(kEntries, id); }

const VToolbarCommand* FindToolbarCommand(std::span<const VToolbarCommand> table, int command) {
    if (command == kToolbarSeparator || command == kToolbarEndOfDefaults || command == kToolbarEnd)
        return nullptr;
    for (const VToolbarCommand& c : table)
        if (c.command == command)
            return &c;
    return nullptr;
}

std::vector<int> DefaultToolbar(std::span<const VToolbarCommand> table) {
    std::vector<int> commands;
    for (const VToolbarCommand& c : table) {
        if (c.command == kToolbarEndOfDefaults || c.command == kToolbarEnd)
            break;
        commands.push_back(c.command);
    }
    return commands;
}

std::vector<int> ParseToolbarList(const std::optional<std::string>& main, std::span<const VToolbarCommand> table) {
    if (!main)
        return DefaultToolbar(table);
    std::vector<int> commands;
    bool first = true, explicitlyEmpty = false, added = false;
    std::string piece;
    for (std::size_t i = 0; i <= main->size(); ++i) {
        const char c = i < main->size() ? (*main)[i] : ',';
        if (c != ',' && !std::isspace(static_cast<unsigned char>(c))) {
            piece += c;
            continue;
        }
        if (piece.empty())
            continue;
        const bool number = piece.size() < 7 && std::all_of(piece.begin(), piece.end(), [](char d) {
            return std::isdigit(static_cast<unsigned char>(d));
        });
        long read = -1;
        if (number) {
            const char* p = piece.c_str();
            boScanInt(p, read);
        }
        const int value = static_cast<int>(read);
        piece.clear();
        if (!number)
            continue;
        if (value == 0) {
            explicitlyEmpty = first;
            break;
        }
        first = false;
        if (value == kToolbarSeparator || FindToolbarCommand(table, value)) {
            commands.push_back(value);
            added = true;
        }
    }
    if (explicitlyEmpty)
        return {};
    if (!added)
        return DefaultToolbar(table);
    return commands;
}

std::string sToolbarListText(const std::vector<int>& commands) {
    if (commands.empty())
        return "0";
    std::string text;
    for (int command : commands) {
        if (!text.empty())
            text += ',';
        text += std::to_string(command);
        if (text.size() > kMaxListChars)
            break;
    }
    return text + ",0";
}

VToolbarCustomizer::VToolbarCustomizer(std::span<const VToolbarCommand> table, const std::optional<std::string>& main)
    : table_(table) {
    available_.push_back(MakeEntry(kToolbarSeparator));
    if (table_.empty())
        return;
    const std::vector<int> commands = ParseToolbarList(main, table_);
    for (int command : commands)
        contents_.push_back(MakeEntry(command));
    for (const VToolbarCommand& c : table_) {
        if (c.command == kToolbarSeparator || c.command == kToolbarEndOfDefaults)
            continue;
        if (std::find(commands.begin(), commands.end(), c.command) == commands.end())
            available_.push_back(MakeEntry(c.command));
    }
    contentsSel_ = contents_.empty() ? -1 : 0;
    availableSel_ = 0;
}

VToolbarCustomizer::Entry VToolbarCustomizer::MakeEntry(int command) const {
    if (command == kToolbarSeparator)
        return {command, sOptionsText(kTextSpacer), 0};
    const VToolbarCommand* c = FindToolbarCommand(table_, command);
    return {command, c ? sToolbarText(c->description) : std::string(), c ? c->bitmap : 0};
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
    const Entry entry = available_[availableSel_];
    // The spacer (first entry) can be inserted any number of times.
    if (availableSel_ != 0) {
        available_.erase(available_.begin() + availableSel_);
        if (availableSel_ >= static_cast<int>(available_.size()))
            availableSel_ = static_cast<int>(available_.size()) - 1;
    }
    const int at = contentsSel_ < 0 ? static_cast<int>(contents_.size()) : contentsSel_;
    contents_.insert(contents_.begin() + at, entry);
    contentsSel_ = at;
    return true;
}

bool VToolbarCustomizer::Remove() {
    if (contentsSel_ < 0)
        return false;
    modified_ = true;
    const Entry entry = contents_[contentsSel_];
    if (entry.command != kToolbarSeparator)
        available_.push_back(entry);
    contents_.erase(contents_.begin() + contentsSel_);
    if (contentsSel_ >= static_cast<int>(contents_.size()))
        contentsSel_ = static_cast<int>(contents_.size()) - 1;
    return true;
}

bool VToolbarCustomizer::Up() {
    if (contentsSel_ <= 0)
        return false;
    modified_ = true;
    std::swap(contents_[contentsSel_], contents_[contentsSel_ - 1]);
    --contentsSel_;
    return true;
}

bool VToolbarCustomizer::Down() {
    if (contentsSel_ < 0 || contentsSel_ + 1 >= static_cast<int>(contents_.size()))
        return false;
    modified_ = true;
    std::swap(contents_[contentsSel_], contents_[contentsSel_ + 1]);
    ++contentsSel_;
    return true;
}

std::vector<int> VToolbarCustomizer::Commands() const {
    std::vector<int> commands;
    for (const Entry& e : contents_)
        commands.push_back(e.command);
    return commands;
}
