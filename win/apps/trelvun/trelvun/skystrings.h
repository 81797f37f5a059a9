#pragma once
// The main program's string table: its own entries and those of the project,
// the epoch computation, the epoch plots and the tool bar's commands, in one
// table sorted by number.
// The application makes it the program's module, so every part that loads a
// text by number finds it there.

#include "platform/os/stringtable.h"

const os::ResourceModule& SkyvaneStringModule();
