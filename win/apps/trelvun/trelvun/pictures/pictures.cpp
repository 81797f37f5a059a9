/*
 * Paints the program's pictures in memory and registers them with a module. vAddProgramPictures
 * asks ProgramPicture for each id the module lacks; ProgramPicture picks the size, background and
 * drawing steps, and Drawn runs those steps on a fresh bitmap and hands the result over as a TDib.
 * The drawing helpers put back the pens, brushes and fonts they select, so they can follow one
 * another on one device context in any order.
 */
#include "win/apps/trelvun/trelvun/pictures/pictures.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/bitmap.h"
#include "platform/ui/dc.h"
#include "platform/ui/module.h"

using namespace owl;

namespace {

constexpr TColor kOcean{40, 90, 170}, kLand{70, 150, 80}, kGrid{150, 190, 230}, kOrbit{230, 170, 40},
    kSatellite{200, 40, 40}, kInk{32, 32, 32}, kPaper{255, 255, 255}, kFace{236, 236, 236}, kDisabled{160, 160, 160},
    kFolder{230, 190, 80}, kNavy{20, 40, 100};

// A picture of the given size drawn by `draw` on a background colour.
template <class Draw>
std::unique_ptr<TDib> Drawn(int width, int height, TColor background, Draw draw) {
    TBitmap bitmap(width, height);
    {
        // The inner block ends the device context before the bitmap is read into the TDib, so
        // drawing is finished by then.
        TMemoryDC dc(bitmap);
        dc.FillRect(TRect(0, 0, width, height), TBrush(background));
        draw(dc);
    }
    return std::make_unique<TDib>(bitmap);
}

// The globe of diameter d at (x, y) with its grid, two land masses and an
// orbit with a satellite; flat leaves out the grid's finer lines.
void Globe(TDC& dc, int x, int y, int d, bool flat) {
    // The outline grows with the globe: 190 / 40 gives 4, while 28 / 40 gives 0 and is raised to
    // 1.
    dc.SelectObject(TPen(kNavy, std::max(1, d / 40)));
    dc.SelectObject(TBrush(kOcean));
    dc.Ellipse(TRect(x, y, x + d, y + d));
    dc.SelectObject(TPen(kLand));
    dc.SelectObject(TBrush(kLand));
    // Turns fractions of the diameter into pixels, so the land keeps its shape at any size. On the
    // splash (x 40, y 50, d 190) the first western point, 0.22 and 0.25, lands at (81, 97).
    const auto at = [&](double fx, double fy) { return TPoint(x + int(fx * d), y + int(fy * d)); };
    const TPoint west[] = {at(0.22, 0.25), at(0.42, 0.18), at(0.48, 0.35), at(0.38, 0.55), at(0.30, 0.72),
                           at(0.22, 0.55), at(0.15, 0.40)};
    const TPoint east[] = {at(0.58, 0.30), at(0.78, 0.26), at(0.86, 0.45), at(0.74, 0.62), at(0.62, 0.58)};
    dc.Polygon(west, 7);
    dc.Polygon(east, 5);
    if (!flat) {
        dc.SelectObject(TPen(kGrid));
        // Without the empty brush each grid ellipse would be filled and cover the land drawn
        // before.
        dc.SelectObject(TBrush::Null());
        for (int k = 1; k <= 2; ++k) {
            // Half the ellipse's width: for d 190 the two passes give 31 and 63, which look like
            // meridians; h does the same for the other direction.
            const int w = d * k / 6;
            dc.Ellipse(TRect(x + d / 2 - w, y, x + d / 2 + w, y + d));
            const int h = d * k / 6;
            dc.Ellipse(TRect(x, y + d / 2 - h, x + d, y + d / 2 + h));
        }
    }
    dc.SelectObject(TPen(kOrbit, std::max(2, d / 30)));
    dc.SelectObject(TBrush::Null());
    // The orbit reaches a fifth of d beyond the globe on both sides, so callers must leave room.
    // On the splash it runs from x 2 to 268, and the text starts at 280.
    dc.Ellipse(TRect(x - d / 5, y + d / 3, x + d + d / 5, y + 2 * d / 3));
    dc.SelectObject(TPen(kInk));
    dc.SelectObject(TBrush(kSatellite));
    // At least 4 pixels, so that the satellite still shows on small pictures: 28 / 8 would give 3.
    const int s = std::max(4, d / 8);
    dc.Rectangle(TRect(x + d + d / 10 - s / 2, y + d / 2 - s / 2 - d / 12, x + d + d / 10 + s / 2,
                       y + d / 2 + s / 2 - d / 12));
    dc.RestoreObjects();
}

void Text(TDC& dc, int x, int y, const std::string& text, TColor colour, int height, int weight) {
    dc.SelectObject(TFont("DejaVu Sans", height, weight));
    dc.SetTextColor(colour);
    // Keeps the picture's background behind the letters, which matters on the navy name plate.
    // This mode and the text colour stay set afterwards; just the font is restored.
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(x, y, text);
    dc.RestoreFont();
}

// Buttons' pictures: 24 x 24 on the button face.
constexpr int kButton = 24;

void Sheet(TDC& dc, TColor ink) {
    dc.SelectObject(TPen(ink));
    dc.SelectObject(TBrush(kPaper));
    const TPoint page[] = {{5, 2}, {15, 2}, {20, 7}, {20, 22}, {5, 22}};
    dc.Polygon(page, 5);
    // Draws the fold of the cut corner, which the outline alone leaves as a slanted edge.
    dc.MoveTo(15, 2);
    dc.LineTo(15, 7);
    dc.LineTo(20, 7);
    dc.RestoreObjects();
}

void Folder(TDC& dc, TColor ink, TColor fill) {
    dc.SelectObject(TPen(ink));
    dc.SelectObject(TBrush(fill));
    const TPoint back[] = {{2, 5}, {9, 5}, {11, 8}, {21, 8}, {21, 20}, {2, 20}};
    dc.Polygon(back, 6);
    // Comes second so that the front flap covers the lower part of the back.
    const TPoint front[] = {{2, 20}, {5, 11}, {23, 11}, {21, 20}};
    dc.Polygon(front, 4);
    dc.RestoreObjects();
}

// A round arrow: the project opened last time, again.
void Again(TDC& dc, TColor ink) {
    dc.SelectObject(TPen(ink, 2));
    for (int i = 0; i <= 10; ++i) {
        // Runs from 0.25 to 1.65 times pi in ten steps, leaving a gap for the arrow head. The sine
        // is subtracted because y grows downwards: step 0 gives (17, 8), and the last step gives
        // (15, 19).
        const double a = M_PI * (0.25 + 1.4 * i / 10);
        const int px = 12 + int(std::lround(7 * std::cos(a))), py = 13 - int(std::lround(7 * std::sin(a)));
        if (i == 0) dc.MoveTo(px, py);
        else dc.LineTo(px, py);
    }
    // The thick pen is for the arc; the head gets a thin one so that its corners stay sharp.
    dc.RestorePen();
    dc.SelectObject(TPen(ink));
    dc.SelectObject(TBrush(ink));
    const TPoint head[] = {{14, 3}, {20, 7}, {14, 11}};
    dc.Polygon(head, 3);
    dc.RestoreObjects();
}

}  // namespace

std::unique_ptr<TDib> ProgramPicture(int id) {
    switch (id) {
    case IDB_SPLASH_PICTURE:
        return Drawn(520, 300, kPaper, [](TDC& dc) {
            dc.FillRect(TRect(0, 0, 520, 8), TBrush(kNavy));
            dc.FillRect(TRect(0, 292, 520, 300), TBrush(kNavy));
            Globe(dc, 40, 50, 190, false);
            Text(dc, 280, 90, "Orbelle", kNavy, -48, 700);
            Text(dc, 282, 160, "GNSS survey preparation", kInk, -16, 400);
            Text(dc, 282, 190, "Satellites, sites and schedules", kInk, -12, 400);
        });
    case IDI_PROGRAM:
        return Drawn(32, 32, kPaper, [](TDC& dc) { Globe(dc, 2, 2, 28, true); });
    case IDB_ABOUT_LOGO:
    case IDB_ABOUT_LOGO_FLAT:
        // One drawing serves both ids; the flat one just leaves out the grid.
        return Drawn(64, 64, kFace, [id](TDC& dc) { Globe(dc, 8, 8, 46, id == IDB_ABOUT_LOGO_FLAT); });
    case IDB_ABOUT_MAKER:
        return Drawn(130, 24, kNavy, [](TDC& dc) { Text(dc, 8, 3, "TRAVEK", kPaper, -15, 700); });
    case IDB_WELCOME_NEW:
        return Drawn(kButton, kButton, kFace, [](TDC& dc) {
            Sheet(dc, kInk);
            // A plus sign over the sheet, drawn after Sheet has restored its own pen and brush.
            dc.SelectObject(TPen(kSatellite, 2));
            dc.MoveTo(9, 15);
            dc.LineTo(16, 15);
            dc.MoveTo(12, 12);
            dc.LineTo(12, 19);
            dc.RestorePen();
        });
    case IDB_WELCOME_OPEN:
        return Drawn(kButton, kButton, kFace, [](TDC& dc) { Folder(dc, kInk, kFolder); });
    case IDB_WELCOME_REOPEN:
        return Drawn(kButton, kButton, kFace, [](TDC& dc) { Again(dc, kLand); });
    case IDB_WELCOME_REOPEN_OFF:
        return Drawn(kButton, kButton, kFace, [](TDC& dc) { Again(dc, kDisabled); });
    case IDB_WELCOME_NONE:
        // A diameter of 16 leaves room for the orbit, which spans x 0 to 22 of the 24 pixels.
        return Drawn(kButton, kButton, kFace, [](TDC& dc) { Globe(dc, 3, 3, 16, true); });
    default: return nullptr;
    }
}

void vAddProgramPictures(TModule& module, std::initializer_list<int> ids) {
    for (int id : ids)
        if (!module.LoadBitmap(id))
            if (auto picture = ProgramPicture(id)) module.AddBitmap(id, *picture);
}
