/*
 * Draws through the wxDC under a TDC, so the font, mapping and clip in force at the call apply.
 * Nothing is kept here: a brush, raster mode or clip set by one call stays in the wxDC for later
 * drawing until it is replaced or lifted. Text is measured with TDC::GetTextExtent before it is
 * placed.
 */
#include "platform/ui/dcdraw.h"

#include <cmath>

#include <wx/dc.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include "platform/ui/wxhost.h"

namespace owl {

void SelectHatchBrush(TDC& dc, TColor color, int hatch) {
    // A hatch value outside the six cases leaves a solid brush.
    wxBrushStyle style = wxBRUSHSTYLE_SOLID;
    switch (hatch) {
    case HS_HORIZONTAL: style = wxBRUSHSTYLE_HORIZONTAL_HATCH; break;
    case HS_VERTICAL: style = wxBRUSHSTYLE_VERTICAL_HATCH; break;
    case HS_FDIAGONAL: style = wxBRUSHSTYLE_FDIAGONAL_HATCH; break;
    case HS_BDIAGONAL: style = wxBRUSHSTYLE_BDIAGONAL_HATCH; break;
    case HS_CROSS: style = wxBRUSHSTYLE_CROSS_HATCH; break;
    case HS_DIAGCROSS: style = wxBRUSHSTYLE_CROSSDIAG_HATCH; break;
    default: break;
    }
    dc.GetWxDC().SetBrush(wxBrush(wxColour(color.Red(), color.Green(), color.Blue()), style));
}

int SetROP2(TDC& dc, int mode) {
    wxDC& w = dc.GetWxDC();
    int old = w.GetLogicalFunction() == wxSRC_INVERT ? R2_NOTCOPYPEN : R2_COPYPEN;
    // A mode other than R2_NOTCOPYPEN counts as R2_COPYPEN, so handing back the returned value
    // restores either of the two.
    w.SetLogicalFunction(mode == R2_NOTCOPYPEN ? wxSRC_INVERT : wxCOPY);
    return old;
}

void TextOutAligned(TDC& dc, int x, int y, const std::string& text, unsigned align, int escapement) {
    TSize ext = dc.GetTextExtent(text);
    // TA_CENTER (6) contains the bit of TA_RIGHT (2), so the whole mask is tested first; otherwise
    // centred text would come out right-aligned. A width of 50 gives -25 centred and -50 at the
    // right.
    int along = (align & TA_CENTER) == TA_CENTER ? -ext.cx / 2 : (align & TA_RIGHT) ? -ext.cx : 0;
    int across = (align & TA_BOTTOM) ? -ext.cy : 0;
    wxString s = wxString::FromUTF8(text);
    if (escapement == 0) {
        dc.GetWxDC().DrawText(s, x + along, y + across);
        return;
    }
    // At escapement 900 the cosine is 0 and the sine 1: right-aligned text 50 wide starts at y +
    // 50 and runs up to end at y.
    double a = escapement * M_PI / 1800.0, c = std::cos(a), sn = std::sin(a);
    // The text runs along (c, -sn) on the screen; "down" across it is (sn, c).
    int px = x + static_cast<int>(std::lround(along * c + across * sn));
    int py = y + static_cast<int>(std::lround(-along * sn + across * c));
    dc.GetWxDC().DrawRotatedText(s, px, py, escapement / 10.0);
}

// wx intersects the new region with the current one, so repeated calls only narrow it.
void IntersectClipRect(TDC& dc, const TRect& rect) { dc.GetWxDC().SetClippingRegion(ToWx(rect)); }

void ClearClip(TDC& dc) {
    // A DC over a native context (the PDF page) has no size of its own, and wx
    // would clip it to that empty size; lift the clip on its context instead.
    wxDC& w = dc.GetWxDC();
    wxSize size = w.GetSize();
    wxGraphicsContext* gc = w.GetGraphicsContext();
    if (gc && (size.x <= 0 || size.y <= 0))
        gc->ResetClip();
    else
        w.DestroyClippingRegion();
}

bool DrawImage(TDC& dc, const uint32_t* pixels, int width, int height, int x, int y) {
    if (!pixels || width <= 0 || height <= 0)
        return false;
    // The pixels are left uncleared because the loop below writes each byte; the top byte of a
    // source pixel is ignored.
    wxImage image(width, height, false);
    unsigned char* rgb = image.GetData();
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
        rgb[3 * i] = static_cast<unsigned char>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<unsigned char>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<unsigned char>(pixels[i]);
    }
    dc.GetWxDC().DrawBitmap(wxBitmap(image), x, y);
    return true;
}

}  // namespace owl
