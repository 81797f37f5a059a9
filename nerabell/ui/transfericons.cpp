/*
 * Draws the transfer window's icon in code at 32 and 16 pixels and bundles both sizes. One routine
 * serves both: it paints with the coordinates of a 32 x 32 grid, scaled to the size asked for,
 * into an off-screen bitmap that then becomes an icon. Later shapes cover earlier ones, so the
 * drawing order matters.
 */
#include "nerabell/ui/transfericons.h"

#include "platform/ui/bitmap.h"
#include "platform/ui/dc.h"

namespace nerabell {

namespace {

using owl::TBrush;
using owl::TColor;
using owl::TPen;
using owl::TPoint;
using owl::TRect;

constexpr TColor kInk{32, 32, 32}, kScreen{40, 90, 170}, kCase{200, 200, 200}, kBody{230, 190, 80},
    kArrow{200, 40, 40}, kPaper{255, 255, 255};

// Drawn on a 32 x 32 grid and scaled down to `size`.
wxIcon TransferIcon(int size)
{
    owl::TBitmap bitmap(size, size);
    {
        // The inner block ends the DC before the bitmap is read for the icon.
        owl::TMemoryDC dc(bitmap);
        // Integer division rounds down: at 16 pixels 15 becomes 7, and 20 and 21 both become 10,
        // so one-unit gaps can vanish.
        const auto at = [size](int v) { return v * size / 32; };
        dc.FillRect(TRect(0, 0, size, size), TBrush(kPaper));
        // The PC: a screen on its stand.
        dc.SelectObject(TPen(kInk));
        dc.SelectObject(TBrush(kCase));
        dc.Rectangle(TRect(at(1), at(4), at(15), at(16)));
        dc.SelectObject(TBrush(kScreen));
        dc.Rectangle(TRect(at(3), at(6), at(13), at(14)));
        dc.SelectObject(TBrush(kCase));
        dc.Rectangle(TRect(at(5), at(16), at(11), at(19)));
        // The instrument: a handheld with its aerial.
        dc.SelectObject(TBrush(kBody));
        dc.Rectangle(TRect(at(21), at(12), at(31), at(31)));
        dc.SelectObject(TBrush(kScreen));
        dc.Rectangle(TRect(at(23), at(14), at(29), at(20)));
        // At 16 pixels the whole aerial is only four pixels high, so its line is one pixel wide
        // there.
        dc.SelectObject(TPen(kInk, size >= 32 ? 2 : 1));
        dc.MoveTo(at(28), at(12));
        dc.LineTo(at(28), at(5));
        // The copy arrows, one each way.
        dc.SelectObject(TPen(kArrow));
        dc.SelectObject(TBrush(kArrow));
        const TPoint right[] = {{at(9), at(22)}, {at(15), at(22)}, {at(15), at(20)}, {at(19), at(24)},
                                {at(15), at(28)}, {at(15), at(26)}, {at(9), at(26)}};
        // The count must match the number of points in the array.
        dc.Polygon(right, 7);
        const TPoint left[] = {{at(19), at(7)}, {at(21), at(7)}, {at(21), at(3)}, {at(17), at(5)}};
        dc.Polygon(left, 4);
        dc.RestoreObjects();
    }
    wxIcon icon;
    icon.CopyFromBitmap(bitmap.GetWxBitmap());
    return icon;
}

}  // namespace

wxIconBundle TransferIcons()
{
    wxIconBundle icons;
    icons.AddIcon(TransferIcon(32));
    icons.AddIcon(TransferIcon(16));
    return icons;
}

}  // namespace nerabell
