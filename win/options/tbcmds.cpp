/*
 * Holds the tool bar's commands and their texts, and converts between the saved list and command
 * ids. The table drives both directions of use: its order gives the default bar, and lookups in it
 * decide which saved ids survive parsing. ParseToolbarList and sToolbarListText are counterparts
 * and must agree on the format, above all on how an empty bar differs from a missing setting.
 */
#include "win/options/tbcmds.h"

#include <algorithm>
#include <cctype>

#include "classlib/base/numparse.h"
#include "win/options/opttexts.h"
#include "win/owlext/validatr/valtexts.h"

namespace {

// The 18 records before {2, 2, 2} form the default bar, four of them separators; the five commands
// after it are known but start off the bar. The third number is a text id and can differ from the
// bitmap's: bitmap 206 has text 207.
constexpr VToolbarCommand kTable200[] = {
    {201, 24331, 201}, {202, 24332, 202}, {203, 24333, 203}, {1, 1, 1},       {204, 24337, 204},
    {1, 1, 1},         {206, 125, 207},   {207, 194, 208},   {1, 1, 1},       {243, 132, 252},
    {240, 130, 250},   {1, 1, 1},         {220, 160, 240},   {210, 161, 230}, {214, 163, 234},
    {213, 164, 233},   {211, 165, 231},   {212, 162, 232},   {2, 2, 2},       {205, 110, 205},
    {241, 131, 251},   {242, 133, 253},   {247, 138, 254},   {246, 170, 270}, {0, 0, 0},
};

constexpr os::StringEntry kToolbarEntries[] = {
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
static_assert(os::IdsAscend(kToolbarEntries), "the texts' numbers must ascend: lookups search the table");

constexpr std::size_t kMaxListChars = 594;

}  // namespace

std::span<const VToolbarCommand> ToolbarCommandsTable(int resourceId) {
    if (resourceId != kToolbarCommandsId)
        return {};
    std::span<const VToolbarCommand> all = kTable200;
    // The cut is by position, so {0, 0, 0} must stay the last record.
    return all.first(all.size() - 1);  // without the end record
}

std::span<const os::StringEntry> ToolbarStringEntries() { return kToolbarEntries; }

std::string sToolbarText(uint32_t id) { return sModuleText(kToolbarEntries, id); }

const VToolbarCommand* FindToolbarCommand(std::span<const VToolbarCommand> table, int command) {
    // Ids 1 and 2 do occur as records, so without this test the loop would return a separator as
    // if it were a command.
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
        // The second test ends the default bar for a table that has no end-of-defaults record.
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
    // One step past the end supplies a comma, so the last piece is completed like the others:
    // "160,1" gives 160 and 1.
    for (std::size_t i = 0; i <= main->size(); ++i) {
        const char c = i < main->size() ? (*main)[i] : ',';
        if (c != ',' && !std::isspace(static_cast<unsigned char>(c))) {
            piece += c;
            continue;
        }
        if (piece.empty())
            continue;
        // At most six digits pass, which keeps the value within int; longer runs are skipped just
        // as words are.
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
        // Only a 0 that is the first number read means an empty bar: "0,160" gives no commands,
        // while "999,0" drops the unknown 999, adds nothing and so gives the default bar.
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
    // An empty text would be read back as the default bar, so the empty one needs its own mark.
    if (commands.empty())
        return "0";
    std::string text;
    for (int command : commands) {
        if (!text.empty())
            text += ',';
        text += std::to_string(command);
        // Tested after appending, so the id that crosses the limit is still written and the later
        // ones are not.
        if (text.size() > kMaxListChars)
            break;
    }
    return text + ",0";
}
