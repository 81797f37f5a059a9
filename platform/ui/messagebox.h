#pragma once
// Message boxes as windows of the layer: text, icon and the buttons the style
// asks for; the result is the id of the button pressed.

#include <string>

#include "platform/ui/defs.h"

namespace owl {

class TWindow;

// owner may be null.
int MessageBox(TWindow* owner, const std::string& text, const std::string& caption, unsigned style);

// Control ids inside a message box, for tests and scripted steps.
inline constexpr int IDC_MESSAGEBOX_TEXT = 0x7F00;
inline constexpr int IDC_MESSAGEBOX_ICON = 20;

}  // namespace owl
