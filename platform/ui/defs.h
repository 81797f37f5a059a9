#pragma once
// Message numbers, ids and flags of the window layer. The numbers are the ones
// the system's window code was written against, so that tables of command ids,
// private messages and response tables keep their meaning.

#include <cstdint>

#include "platform/os/winuser.h"

class wxWindow;

namespace owl {

// Message-box styles and answers are shared with code outside the window layer.
using os::HWND;
using os::IDOK;
using os::IDCANCEL;
using os::IDABORT;
using os::IDRETRY;
using os::IDIGNORE;
using os::IDYES;
using os::IDNO;
using os::MB_OK;
using os::MB_OKCANCEL;
using os::MB_ABORTRETRYIGNORE;
using os::MB_YESNOCANCEL;
using os::MB_YESNO;
using os::MB_RETRYCANCEL;
using os::MB_TYPEMASK;
using os::MB_ICONERROR;
using os::MB_ICONQUESTION;
using os::MB_ICONWARNING;
using os::MB_ICONINFORMATION;
using os::MB_ICONMASK;
using os::MB_SYSTEMMODAL;
using os::MB_TASKMODAL;

using TMsgId = uint32_t;
using TParam1 = uintptr_t;
using TParam2 = intptr_t;  // pointer-sized, so records passed by address never truncate
using TResult = intptr_t;

// Standard window messages the layer answers or routes.
inline constexpr TMsgId WM_NULL = 0x0000;
inline constexpr TMsgId WM_SIZE = 0x0005;
inline constexpr TMsgId WM_SETFOCUS = 0x0007;
inline constexpr TMsgId WM_KILLFOCUS = 0x0008;
inline constexpr TMsgId WM_SETTEXT = 0x000C;
inline constexpr TMsgId WM_CLOSE = 0x0010;
inline constexpr TMsgId WM_MEASUREITEM = 0x002C;
inline constexpr TMsgId WM_KEYDOWN = 0x0100;
inline constexpr TMsgId WM_COMMAND = 0x0111;
inline constexpr TMsgId WM_TIMER = 0x0113;
inline constexpr TMsgId WM_USER = 0x0400;
inline constexpr TMsgId WM_VIEWNOTIFY = 0x7FFB;
inline constexpr TMsgId WM_CHILDINVALID = 0x7FFE;
inline constexpr TMsgId WM_COMMAND_ENABLE = 0x7FFF;

// Dialog result beyond the message-box answers.
inline constexpr int IDHELP = 9;

// Child notification codes carried in the high word of a WM_COMMAND's wParam.
inline constexpr unsigned BN_CLICKED = 0;
inline constexpr unsigned LBN_SELCHANGE = 1;
inline constexpr unsigned LBN_DBLCLK = 2;
inline constexpr unsigned LBN_KILLFOCUS = 5;
inline constexpr unsigned CBN_SELCHANGE = 1;
inline constexpr unsigned EN_KILLFOCUS = 0x0200;
inline constexpr unsigned EN_CHANGE = 0x0300;

// Window styles that the layer honours.
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_DISABLED = 0x08000000;
// A radio button that starts a new group of radio buttons.
inline constexpr uint32_t WS_GROUP = 0x00020000;
inline constexpr uint32_t WS_CHILD = 0x40000000;
inline constexpr uint32_t WS_BORDER = 0x00800000;
inline constexpr uint32_t WS_VSCROLL = 0x00200000;
inline constexpr uint32_t WS_HSCROLL = 0x00100000;
inline constexpr uint32_t WS_EX_TOPMOST = 0x00000008;

// Control messages and styles the layer honours.
inline constexpr TMsgId STM_SETICON = 0x0170;
inline constexpr unsigned IDI_ERROR = 32513;
inline constexpr unsigned IDI_QUESTION = 32514;
inline constexpr unsigned IDI_WARNING = 32515;
inline constexpr unsigned IDI_INFORMATION = 32516;
inline constexpr uint32_t LBS_NOTIFY = 0x0001;
inline constexpr uint32_t LBS_SORT = 0x0002;
inline constexpr uint32_t LBS_NOINTEGRALHEIGHT = 0x0100;
inline constexpr uint32_t LBS_EXTENDEDSEL = 0x0800;
// A static text set against its right edge.
inline constexpr uint32_t SS_RIGHT = 0x0002;

// SetWindowPos flags.
inline constexpr unsigned SWP_NOSIZE = 0x0001;
inline constexpr unsigned SWP_NOMOVE = 0x0002;
inline constexpr unsigned SWP_NOZORDER = 0x0004;
inline constexpr unsigned SWP_NOREDRAW = 0x0008;
inline constexpr unsigned SWP_NOACTIVATE = 0x0010;
inline constexpr unsigned SWP_NOOWNERZORDER = 0x0200;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_RESTORE = 9;

// System metrics the system asks for.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXMAXIMIZED = 61;
inline constexpr int SM_CYMAXIMIZED = 62;
int GetSystemMetrics(int index);

// The size question of an owner-drawn item.
inline constexpr unsigned ODT_MENU = 1;
struct MEASUREITEMSTRUCT {
    unsigned CtlType = 0;
    unsigned CtlID = 0;
    unsigned itemID = 0;
    unsigned itemWidth = 0;
    unsigned itemHeight = 0;
    uintptr_t itemData = 0;
};
inline constexpr TMsgId WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr TMsgId WM_LBUTTONUP = 0x0202;

inline constexpr unsigned LoWord(TParam1 p) { return static_cast<unsigned>(p & 0xFFFF); }
inline constexpr unsigned HiWord(TParam1 p) { return static_cast<unsigned>((p >> 16) & 0xFFFF); }
inline constexpr TParam1 MakeParam1(unsigned lo, unsigned hi) {
    return static_cast<TParam1>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16));
}

}  // namespace owl
