#pragma once
// The main program's string table: its own entries and those of the project,
// the epoch computation, the epoch plots, the tool bar's commands, the file
// transfer and the receiver editors, in one table sorted by number.
// The application makes it the program's module, so every part that loads a
// text by number finds it there.

#include <span>

#include "platform/os/stringtable.h"

const os::ResourceModule& SkyvaneStringModule();

// The receiver editors' entries, taken in a file of their own: the names of
// their numbers clash with the project's.
std::span<const os::StringEntry> SkyvaneEditorEntries();
