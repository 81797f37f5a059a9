#pragma once
// Message boxes as windows of the layer: text, icon and the buttons the style
// asks for; the result is the id of the button pressed.

#include <cstddef>
#include <string>

#include "platform/ui/defs.h"

namespace owl {

class TWindow;

// owner may be null.
int MessageBox(TWindow* owner, const std::string& text, const std::string& caption, unsigned style);
int MessageBox(HWND owner, const std::string& text, const std::string& caption, unsigned style);
inline int MessageBox(std::nullptr_t, const std::string& text, const std::string& caption, unsigned style) {
    return MessageBox(static_cast<TWindow*>(nullptr), text, caption, style);
}

// Control ids inside a message box, for tests and scripted steps.
inline constexpr int IDC_MESSAGEBOX_TEXT = 0x7F00;
inline constexpr int IDC_MESSAGEBOX_ICON = 20;

}  // namespace owl
