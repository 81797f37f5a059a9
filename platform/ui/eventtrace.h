#pragma once
// What the platform has done to each window of the layer so far, counted so
// that tests can wait for a window to be sized and painted instead of waiting
// for time.

#include "platform/ui/geometry.h"

namespace owl {

class TWindow;

struct TEventTrace {
    unsigned Sizes = 0;   // size events handled
    TSize SizedTo;        // the window's size the last one reported
    unsigned Paints = 0;  // paint events seen (also of windows the platform paints)
    TSize PaintedSize;    // the client size at the last paint
};

// All zero for a window that has not been sized or painted yet.
TEventTrace GetEventTrace(const TWindow& w);

}  // namespace owl
