#pragma once
// The mouse pointers of the plan view's modes, and whether the pointer is
// over a window.

namespace owl {
class TWindow;
}

// The pointer shown over `window` in a mode of the view: the arrow (0
// Normal), a magnifier with a plus (1 Zoom In) or a minus (2 Zoom Out), and
// cross hairs (3 Select).
void vSetPlanCursor(owl::TWindow& window, int mode);
// Whether the mouse pointer is over the window or one of its children.
bool bPointerOver(const owl::TWindow& window);
