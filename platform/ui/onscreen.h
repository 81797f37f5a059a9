#pragma once
// Messages that must wait until a top-level window is on the screen: a
// window manager stacks a dialog over its owner only once the owner is
// mapped, and centres it on the owner's final place.

#include "platform/ui/window.h"

namespace owl {

// Posts the message to the top-level window once the display has mapped it
// (at once, as PostMessage, when it already is). A window destroyed before
// that never gets it.
void PostMessageWhenOnScreen(TWindow& topLevel, TMsgId msg, TParam1 p1 = 0, TParam2 p2 = 0);

// Whether the display has made the window GTK would grab the pointer for:
// a window shown moments ago under a window manager may not have one yet.
bool CanGrabPointer(wxWindow& window);

}  // namespace owl
