#pragma once
// Disabling the program's other windows around a home-made modal loop, and
// enabling them again afterwards.

#include <cstdint>

#include "platform/ui/defs.h"

using HWND = owl::HWND;

// One disabling round: the window kept enabled, and the windows disabled
// (count entries and a terminating null).
struct VWinListStruct {
    HWND hWndKeep = nullptr;
    int16_t count = 0;
    HWND* list = nullptr;
};

// Disables every enabled top-level window of the program other than keep,
// remembering them, then enables keep. False when nothing could be
// remembered (nothing is disabled then).
bool boDisableThreadWindows(HWND keep, VWinListStruct* list);

// Enables the remembered windows again in list order and empties the list.
void vEnableWindowList(VWinListStruct* list);

// Enumeration callbacks: count the qualifying windows / disable and list them.
bool boCountWindows(HWND window, VWinListStruct* list);
bool boDisableWindows(HWND window, VWinListStruct* list);
