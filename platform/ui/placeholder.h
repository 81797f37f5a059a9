#pragma once
// Controls that dialog templates do not know (tab and tree controls) are laid
// out in a template as a frame with their id; the control takes the frame's
// place and size when it is made.

namespace owl {

class TWindow;

// For a control bound to a resource id: moves the control's position and
// size to the frame with that id in its parent's window, removes the frame
// and makes the control one the layer creates. False when there is no frame.
bool TakePlaceholder(TWindow& control);

}  // namespace owl
