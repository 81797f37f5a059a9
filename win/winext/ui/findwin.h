#pragma once
// Finding the main window of an earlier instance of the program.

#include "platform/os/stringtable.h"
#include "platform/ui/defs.h"

using HWND = owl::HWND;

// The search record that boEnumProc fills.
struct VFindWindowStruct {
    HWND found = nullptr;
    HINSTANCE instance = nullptr;
};

// Stores in found the first top-level window without owner whose module is
// instance (null when none) and says whether there was one. found must not be null.
bool boFindInstanceWindow(HINSTANCE instance, HWND* found);

// Enumeration callback: false (stop) at the first match.
bool boEnumProc(HWND window, VFindWindowStruct* search);
