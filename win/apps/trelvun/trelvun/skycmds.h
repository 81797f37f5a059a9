#pragma once
// The shell's window messages, status-bar panes and menus, and the main
// program's command ids (win/apps/trelvun/cmdids.h).

#include "platform/ui/defs.h"
#include "win/apps/trelvun/cmdids.h"

// Asks the project client to open or bring forward the plan view.
inline constexpr owl::TMsgId WM_REFRESHPROJECT = 143;

// Opens the project named on the command line once the frame is on the screen.
inline constexpr owl::TMsgId WM_OPENSTARTPROJECT = owl::WM_USER + 2000;

// Status-bar panes of an open project.
inline constexpr int IDG_SPAN = 602;
inline constexpr int IDG_MASK = 603;
inline constexpr int IDG_SITE = 601;
inline constexpr int IDG_ALMANAC = 110;

// The File menu's recent projects, most recent first (five at most).
inline constexpr unsigned CM_RECENTPROJECT_FIRST = 2700;

inline constexpr int IDM_NOPROJECT = 101;
inline constexpr int IDM_PROJECT = 102;
