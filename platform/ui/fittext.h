#pragma once
// Dialogs laid out in fixed units for another platform's font and controls
// come out too narrow here for some of their texts: a label or a check box
// cut off, a list's or a drop-down's longest entry, a path in an edit. Before
// a dialog shows, each control too narrow for what it shows gets the room:
// a column as wide as it lacks is put in at its right edge, so what lies
// right of it moves along, the frames and group boxes across it grow with it,
// and the window grows by as much (a page inside a tabbed dialog makes its
// whole dialog grow). The window never grows past most of the screen's width.
// A list that draws its own lines (a scrolled canvas) asks for its width by
// setting its minimum width before the dialog shows.

class wxWindow;

namespace owl {

void FitControlsToText(wxWindow& dialog);

}  // namespace owl
