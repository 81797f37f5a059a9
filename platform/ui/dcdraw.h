#pragma once
// Drawing a device context does beyond TDC's own operations: hatched brushes,
// the inverting raster operation, aligned and turned text, clip rectangles and
// pixel images. They act on the DC's current state like its own operations.

#include <cstdint>
#include <string>

#include "platform/ui/dc.h"

namespace owl {

enum { R2_NOTCOPYPEN = 4, R2_COPYPEN = 13 };
enum { HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5 };
// Text alignment: a horizontal and a vertical flag combined.
enum : unsigned { TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0, TA_BOTTOM = 8 };

// Selects a hatched brush; TDC::RestoreBrush takes it out again.
void SelectHatchBrush(TDC& dc, TColor color, int hatch);
// Sets R2_COPYPEN or R2_NOTCOPYPEN; returns the mode before.
int SetROP2(TDC& dc, int mode);
// Writes text whose reference point (x, y) is placed by the alignment, turned
// by escapement tenths of a degree counter-clockwise.
void TextOutAligned(TDC& dc, int x, int y, const std::string& text, unsigned align, int escapement = 0);
// Limits drawing to a rectangle in logical units; ClearClip lifts the limit.
void IntersectClipRect(TDC& dc, const TRect& rect);
void ClearClip(TDC& dc);
// Draws pixels 0x00RRGGBB, row by row from the top, with their top-left corner at (x, y).
bool DrawImage(TDC& dc, const uint32_t* pixels, int width, int height, int x, int y);

}  // namespace owl
