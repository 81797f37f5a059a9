#pragma once
// The library's message boxes, as a hook: the window part shows them in a
// window, tests collect them. The link itself has no windows.

#include <functional>
#include <string>

#include "platform/os/winuser.h"

namespace halvork {

// A modal box with one OK button; `style` holds an os::MB_ICON... bit.
using NoticeBox = std::function<void(const std::string& text, const std::string& caption, unsigned style)>;

// Replaces the box (an empty one drops the texts); returns the previous one.
NoticeBox SetNoticeBox(NoticeBox box);
void ShowNotice(const std::string& text, const std::string& caption, unsigned style);
inline void ShowError(const std::string& text) { ShowNotice(text, "Error", os::MB_ICONERROR); }
inline void ShowWarning(const std::string& text) { ShowNotice(text, "Warning", os::MB_ICONWARNING); }

// The diagnostic trace of the link: kept quiet, as the library is shipped.
inline void DebugTrace(int /*level*/, const char* /*format*/, ...) {}

}  // namespace halvork
