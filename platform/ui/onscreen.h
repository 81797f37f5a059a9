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

// Whether the display has mapped the top-level window holding w.
bool IsOnScreen(wxWindow& w);

// Centres a top-level window over its owner once the owner is on the screen,
// over the screen otherwise: an owner not mapped yet (the main window at
// start) has no place of its own, and a window put over it lands in a corner.
void CentreOverOwner(wxWindow& topLevel);

// Whether the display has made the window GTK would grab the pointer for:
// a window shown moments ago under a window manager may not have one yet.
bool CanGrabPointer(wxWindow& window);

// Lays a new top-level window out at its own size before it is first shown.
// The toolkit shows it only once the window manager has told the size of
// its decorations, and lays it out at the size it had then: none yet, which
// squeezes a menu bar below its width.
void GiveFirstLayout(wxWindow& topLevel);

}  // namespace owl
