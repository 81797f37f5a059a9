#pragma once
// The dialog templates of the General (503), Time (502) and Toolbar (501)
// option pages, and their control ids.

namespace owl {
class TModule;
}

inline constexpr int IDD_OPTIONS_TOOLBAR = 501;
inline constexpr int IDD_OPTIONS_TIME = 502;
inline constexpr int IDD_OPTIONS_GENERAL = 503;

// General page
inline constexpr int IDC_GEN_TOOLBAR = 101, IDC_GEN_STATUSBAR = 102, IDC_GEN_ALMANACDIR = 103,
                     IDC_GEN_BROWSEALMANAC = 104, IDC_GEN_DOPAXIS = 108, IDC_GEN_COLOURS = 109,
                     IDC_GEN_PROJECTDIR = 110, IDC_GEN_BROWSEPROJECT = 111, IDC_GEN_WELCOME = 207,
                     IDC_GEN_CHECKALMANAC = 208;
// Time page
inline constexpr int IDC_TIME_ZONES = 101, IDC_TIME_STANDARD = 102, IDC_TIME_DAYLIGHT = 103, IDC_TIME_USER = 104,
                     IDC_TIME_OFFSET = 105, IDC_TIME_FORMAT = 106, IDC_TIME_PREVIEW = 107;
// Toolbar page
inline constexpr int IDC_TB_AVAILABLE = 101, IDC_TB_CONTENTS = 102, IDC_TB_INSERT = 103, IDC_TB_REMOVE = 104,
                     IDC_TB_UP = 108, IDC_TB_DOWN = 109;
// Hidden markers: where the text of each list's lines starts.
inline constexpr int IDC_TB_AVAILABLE_TEXT = 106, IDC_TB_CONTENTS_TEXT = 107;

void vAddOptionsPageResources(owl::TModule& module);
