#pragma once
// Where the library's windows go: centred over another window, and the
// window a dialog disables while it runs.

#include "platform/ui/defs.h"

namespace nerabell {

// Moves `window` (size kept) to the centre of `reference`, or of the screen
// when `reference` is null, staying on the screen.
void CentreWindow(owl::HWND window, owl::HWND reference);

// The first of `window` and its parents that has a caption or no parent;
// null for null.
owl::HWND TopCaptionedWindow(owl::HWND window);

}  // namespace nerabell
