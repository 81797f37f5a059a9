#pragma once
// The main tool bar as data: the table of tool-bar commands compiled into the
// program (resource 200: bitmap, command, description text; command 1 a
// separator, 2 the end of the default tool bar, 0 the end of the table) and
// the list of command ids kept under [TOOLBAR] MAIN ("160,1,161,0"; "0" for
// an empty bar). One parser reads MAIN for the tool bar and its customiser.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/os/stringtable.h"

struct VToolbarCommand {
    uint16_t bitmap;
    uint16_t command;
    uint16_t description;  // string id
};

inline constexpr int kToolbarCommandsId = 200;
inline constexpr uint16_t kToolbarSeparator = 1;
inline constexpr uint16_t kToolbarEndOfDefaults = 2;
inline constexpr uint16_t kToolbarEnd = 0;

// The commands table with this resource id, up to its end record; empty when
// the program has no such table.
std::span<const VToolbarCommand> ToolbarCommandsTable(int resourceId);
// The descriptions of the table's commands, for the program's string table.
std::span<const os::StringEntry> ToolbarStringEntries();
std::string sToolbarText(uint32_t id);

// The record of a command in the table, or null (separators and ends have none).
const VToolbarCommand* FindToolbarCommand(std::span<const VToolbarCommand> table, int command);
// The default tool bar: the table's commands before the end-of-defaults record.
std::vector<int> DefaultToolbar(std::span<const VToolbarCommand> table);

// The tool bar a MAIN text stands for. Pieces are separated by commas and
// blanks; a 0 ends the list; a piece that is not a number is skipped; a
// command the table does not know is dropped. "0" alone is an explicitly empty
// tool bar. A missing key, or a list left with nothing to show, gives the
// default tool bar.
std::vector<int> ParseToolbarList(const std::optional<std::string>& main, std::span<const VToolbarCommand> table);

// The MAIN text of a tool bar: the ids joined by "," and ended by ",0", "0"
// for an empty one; ids past 594 characters are left out.
std::string sToolbarListText(const std::vector<int>& commands);
