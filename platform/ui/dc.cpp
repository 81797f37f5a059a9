/*
 * Draws through a wxWidgets device context behind a GDI-style interface. Each derived context
 * creates its own wxDC, for a window, the screen, a bitmap or a PDF page, and passes it to Attach,
 * which has to come before any drawing because the methods use Dc unchecked. The mapping setters
 * store one value each and let ApplyMapping push the complete mapping again. Memory contexts let
 * go of their bitmap while its pixels are copied or saved and then select it again. The PDF
 * context writes to a staged file that only EndDoc commits.
 */
#include "platform/ui/dc.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sstream>
#include <unordered_map>
#include <unistd.h>

#include <cairo-pdf.h>
#include <cairo.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/wfstream.h>

#include "platform/os/stagedfile.h"
#include "platform/ui/dcdraw.h"
#include "platform/ui/window.h"
#include "platform/ui/wxhost.h"

namespace owl {

namespace {

wxColour ToWx(TColor c) { return wxColour(c.Red(), c.Green(), c.Blue()); }
TColor FromWx(const wxColour& c) { return TColor(c.Red(), c.Green(), c.Blue()); }

// A null pen is handled first, so its colour and width don't matter. Dash-dot and dash-dot-dot
// share one style because wxWidgets has no separate one for the latter, and unlisted styles come
// out solid. The width is at least 1, so a pen of width 0 is still drawn one unit wide.
wxPen ToWx(const TPen& p) {
    if (p.Style == PS_NULL)
        return *wxTRANSPARENT_PEN;
    wxPenStyle style = wxPENSTYLE_SOLID;
    switch (p.Style) {
    case PS_DASH: style = wxPENSTYLE_LONG_DASH; break;
    case PS_DOT: style = wxPENSTYLE_DOT; break;
    case PS_DASHDOT:
    case PS_DASHDOTDOT: style = wxPENSTYLE_DOT_DASH; break;
    default: break;
    }
    return wxPen(ToWx(p.Color), std::max(1, p.Width), style);
}

// A hollow brush ignores its colour, so shapes drawn with it show only their outline.
wxBrush ToWx(const TBrush& b) { return b.Hollow ? *wxTRANSPARENT_BRUSH : wxBrush(ToWx(b.Color)); }

}  // namespace

TDC::TDC() = default;

TDC::TDC(wxDC& dc) { Attach(dc); }

TDC::~TDC() = default;

// Puts the context into a known state, with the same pen, brush and font that the Restore methods
// go back to. Only the address of dc is kept, so it has to outlive its use here. The mapping is
// not pushed to the new context until one of the mapping setters runs.
void TDC::Attach(wxDC& dc) {
    Dc = &dc;
    // Remembered text sizes belong to the context they were measured on.
    Extents.reset();
    Dc->SetFont(DefaultFont());
    Dc->SetTextForeground(*wxBLACK);
    Dc->SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    Dc->SetTextBackground(*wxWHITE);
    Dc->SetPen(*wxBLACK_PEN);
    Dc->SetBrush(*wxWHITE_BRUSH);
}

void TDC::SelectObject(const TPen& pen) {
    Pens.push_back(pen);
    Dc->SetPen(ToWx(pen));
}

void TDC::SelectObject(const TBrush& brush) {
    Brushes.push_back(brush);
    Dc->SetBrush(ToWx(brush));
}

void TDC::SelectObject(const TFont& font) {
    Fonts.push_back(font);
    Dc->SetFont(ToWxFont(font));
}

// Returns to the stock black pen, not to the pen selected before: after selecting A and then B,
// this gives black and not A. RestoreBrush and RestoreFont work the same way with their own
// defaults.
void TDC::RestorePen() {
    Pens.clear();
    Dc->SetPen(*wxBLACK_PEN);
}

void TDC::RestoreBrush() {
    Brushes.clear();
    Dc->SetBrush(*wxWHITE_BRUSH);
}

void TDC::RestoreFont() {
    Fonts.clear();
    Dc->SetFont(DefaultFont());
}

void TDC::RestoreObjects() {
    RestorePen();
    RestoreBrush();
    RestoreFont();
}

// The previous colour is returned so that the caller can put it back afterwards. SetBkColor and
// SetBkMode follow the same pattern.
TColor TDC::SetTextColor(TColor color) {
    TColor old = FromWx(Dc->GetTextForeground());
    Dc->SetTextForeground(ToWx(color));
    return old;
}

TColor TDC::SetBkColor(TColor color) {
    TColor old = FromWx(Dc->GetTextBackground());
    Dc->SetTextBackground(ToWx(color));
    return old;
}

int TDC::SetBkMode(int mode) {
    int old = Dc->GetBackgroundMode() == wxBRUSHSTYLE_TRANSPARENT ? TRANSPARENT : OPAQUE;
    // Any mode other than TRANSPARENT is taken as opaque.
    Dc->SetBackgroundMode(mode == TRANSPARENT ? wxBRUSHSTYLE_TRANSPARENT : wxBRUSHSTYLE_SOLID);
    return old;
}

int TDC::SetMapMode(int mode) {
    int old = MapMode;
    MapMode = mode;
    ApplyMapping();
    return old;
}

// This factor multiplies the scale derived from the extents, so it also holds in MM_TEXT, where
// the extents are ignored. ApplyMapping does not apply it to the origins.
void TDC::SetBaseScale(double scale) {
    BaseScale = scale;
    ApplyMapping();
}

void TDC::SetWindowExt(const TSize& ext) {
    WindowExt = ext;
    ApplyMapping();
}

void TDC::SetViewportExt(const TSize& ext) {
    ViewportExt = ext;
    ApplyMapping();
}

void TDC::SetWindowOrg(const TPoint& org) {
    WindowOrg = org;
    ApplyMapping();
}

void TDC::SetViewportOrg(const TPoint& org) {
    ViewportOrg = org;
    ApplyMapping();
}

// Derives the scale as viewport extent over window extent. With a window of 1000 x 1000 and a
// viewport of 500 x -250, sx is 0.5 and sy is -0.25; MM_ISOTROPIC reduces them to 0.25 and -0.25.
// In MM_TEXT, or while either window extent is 0, the scale stays 1, which also avoids a division
// by zero. The origins apply in every mode.
void TDC::ApplyMapping() {
    double sx = 1.0, sy = 1.0;
    if (MapMode != MM_TEXT && WindowExt.cx && WindowExt.cy) {
        sx = static_cast<double>(ViewportExt.cx) / WindowExt.cx;
        sy = static_cast<double>(ViewportExt.cy) / WindowExt.cy;
        if (MapMode == MM_ISOTROPIC) {
            // Same scale on both axes, the smaller one, keeping the signs.
            double s = std::min(std::abs(sx), std::abs(sy));
            sx = sx < 0 ? -s : s;
            sy = sy < 0 ? -s : s;
        }
    }
    // The signs are passed on as axis directions, because the user scale below gets absolute
    // values. A negative sy makes y grow upwards.
    Dc->SetAxisOrientation(sx >= 0, sy < 0);
    Dc->SetUserScale(std::abs(sx) * BaseScale, std::abs(sy) * BaseScale);
    Dc->SetLogicalOrigin(WindowOrg.x, WindowOrg.y);
    Dc->SetDeviceOrigin(ViewportOrg.x, ViewportOrg.y);
}

bool TDC::TextOut(int x, int y, const std::string& text) {
    const wxString shown = wxString::FromUTF8(text);
    // Drawn as the DC would draw it, without the measuring it adds for a
    // bounding box nobody reads: a plot writes a thousand labels at a time.
    wxGraphicsContext* gc = Dc->GetGraphicsContext();
    // The direct route needs a graphics context and handles a single line in plain copy mode.
    // Empty text, text with line breaks and other raster operations are left to the wxDC.
    if (gc == nullptr || shown.empty() || shown.find('\n') != wxString::npos || Dc->GetLogicalFunction() != wxCOPY) {
        Dc->DrawText(shown, x, y);
        return true;
    }
    // Drawing on the graphics context bypasses the wxDC's background mode, so it is honoured here:
    // opaque text passes a brush in the background colour.
    if (Dc->GetBackgroundMode() == wxBRUSHSTYLE_TRANSPARENT)
        gc->DrawText(shown, x, y);
    else
        gc->DrawText(shown, x, y, gc->CreateBrush(wxBrush(Dc->GetTextBackground())));
    return true;
}

// Lays out the lines, then either measures or draws them, and returns the total height in both
// cases. With a line height of 16, "a\nb" gives 32; with DT_SINGLELINE the break becomes a space
// and the result is 16. A trailing line break adds no extra line.
int TDC::DrawText(const std::string& text, TRect& rect, unsigned format) {
    std::vector<std::string> lines;
    if (format & DT_SINGLELINE) {
        std::string one = text;
        std::replace(one.begin(), one.end(), '\n', ' ');
        lines.push_back(one);
    } else {
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        // Empty text still counts as one line, so its height is that of a line and not 0.
        if (lines.empty())
            lines.emplace_back();
    }
    TEXTMETRIC tm;
    GetTextMetrics(tm);
    int lineHeight = tm.tmHeight;
    int total = lineHeight * static_cast<int>(lines.size());
    // Measuring changes only the right and bottom edges of the rectangle and returns before
    // anything is drawn.
    if (format & DT_CALCRECT) {
        int width = 0;
        for (const auto& l : lines)
            width = std::max(width, GetTextExtent(l).cx);
        rect.right = rect.left + width;
        rect.bottom = rect.top + total;
        return total;
    }
    int y = rect.top;
    // Vertical alignment applies to single-line text only. In a rectangle from 10 to 50 with a
    // line height of 16, centring gives y = 10 + (40 - 16) / 2 = 22.
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        y = rect.top + (rect.Height() - lineHeight) / 2;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        y = rect.bottom - lineHeight;
    bool clip = !(format & DT_NOCLIP);
    if (clip)
        Dc->SetClippingRegion(ToWx(rect));
    for (const auto& l : lines) {
        int w = GetTextExtent(l).cx;
        int x = rect.left;
        // Each line is aligned by its own width, and DT_CENTER wins if DT_RIGHT is set too. A line
        // wider than the rectangle starts left of it when centred, so clipping cuts it at both
        // ends.
        if (format & DT_CENTER)
            x = rect.left + (rect.Width() - w) / 2;
        else if (format & DT_RIGHT)
            x = rect.right - w;
        Dc->DrawText(wxString::FromUTF8(l), x, y);
        y += lineHeight;
    }
    if (clip)
        ClearClip(*this);
    return total;
}

bool TDC::MoveTo(int x, int y) {
    Pos = {x, y};
    return true;
}

// The end point becomes the new current position, so successive calls draw a connected path from
// the last MoveTo.
bool TDC::LineTo(int x, int y) {
    Dc->DrawLine(Pos.x, Pos.y, x, y);
    Pos = {x, y};
    return true;
}

bool TDC::Rectangle(const TRect& r) {
    Dc->DrawRectangle(ToWx(r));
    return true;
}

bool TDC::Ellipse(const TRect& r) {
    Dc->DrawEllipse(ToWx(r));
    return true;
}

// The transparent pen leaves out the border that DrawRectangle would add. Both changers put the
// former pen and brush back on return, so the selected objects are unaffected.
bool TDC::FillRect(const TRect& r, const TBrush& brush) {
    wxDCPenChanger pen(*Dc, *wxTRANSPARENT_PEN);
    wxDCBrushChanger br(*Dc, ToWx(brush));
    Dc->DrawRectangle(ToWx(r));
    return true;
}

bool TDC::Polyline(const TPoint* points, int count) {
    if (count < 2)
        return false;
    std::vector<wxPoint> pts;
    for (int i = 0; i < count; ++i)
        pts.emplace_back(points[i].x, points[i].y);
    Dc->DrawLines(static_cast<int>(pts.size()), pts.data());
    return true;
}

// Fewer than three points enclose no area, so nothing is drawn and the result is false. Polyline
// does the same below two points.
bool TDC::Polygon(const TPoint* points, int count) {
    if (count < 3)
        return false;
    std::vector<wxPoint> pts;
    for (int i = 0; i < count; ++i)
        pts.emplace_back(points[i].x, points[i].y);
    Dc->DrawPolygon(static_cast<int>(pts.size()), pts.data());
    return true;
}

bool TDC::SetPixel(int x, int y, TColor color) {
    // DrawPoint takes its colour from the pen, so one is set for this call only.
    wxDCPenChanger pen(*Dc, wxPen(ToWx(color)));
    Dc->DrawPoint(x, y);
    return true;
}

bool TDC::DrawPicture(const std::string& pngPath, int x, int y) {
    // Keeps wxWidgets from logging a load error; the caller learns of a missing or unreadable
    // picture from the false result.
    wxLogNull quiet;
    wxBitmap bmp(wxString::FromUTF8(pngPath), wxBITMAP_TYPE_PNG);
    if (!bmp.IsOk())
        return false;
    Dc->DrawBitmap(bmp, x, y);
    return true;
}

struct TDC::TExtentMemo {
    wxFont font;  // held, so that no other font takes its place while measured by
    // The user scale in x and y, followed by the logical scale in x and y, as they were when the
    // sizes were measured.
    double scales[4] = {};
    std::unordered_map<std::string, TSize> sizes;
};

// A plot measures the same few labels thousands of times a paint.
TSize TDC::GetTextExtent(const std::string& text) const {
    const wxFont& font = Dc->GetFont();
    double scales[4] = {};
    Dc->GetUserScale(&scales[0], &scales[1]);
    Dc->GetLogicalScale(&scales[2], &scales[3]);
    if (!Extents) Extents = std::make_unique<TExtentMemo>();
    TExtentMemo& memo = *Extents;
    // Sizes hold only for one font and one scale, so a change in either empties the memo. Fonts
    // are compared by the address of their shared data, which is cheap. The limit is tested before
    // the lookup: the memo can grow to 513 entries, and the next call clears it even if its text
    // was known.
    if (!font.IsOk() || font.GetRefData() != memo.font.GetRefData() ||
        !std::equal(std::begin(scales), std::end(scales), std::begin(memo.scales)) || memo.sizes.size() > 512) {
        memo.sizes.clear();
        memo.font = font;
        std::copy(std::begin(scales), std::end(scales), std::begin(memo.scales));
    }
    if (font.IsOk())
        if (const auto known = memo.sizes.find(text); known != memo.sizes.end()) return known->second;
    wxCoord w = 0, h = 0;
    Dc->GetTextExtent(wxString::FromUTF8(text), &w, &h);
    // Without a valid font nothing is remembered, as there is no font data to tell a later change
    // by.
    if (font.IsOk()) memo.sizes.emplace(text, TSize{w, h});
    return {w, h};
}

bool TDC::GetTextMetrics(TEXTMETRIC& tm) const {
    wxFontMetrics m = Dc->GetFontMetrics();
    tm.tmHeight = m.height;
    tm.tmAscent = m.ascent;
    tm.tmDescent = m.descent;
    tm.tmInternalLeading = m.internalLeading;
    tm.tmExternalLeading = m.externalLeading;
    tm.tmAveCharWidth = m.averageWidth;
    // wxFontMetrics has no maximum width, so the width of "W" is used in its place.
    tm.tmMaxCharWidth = Dc->GetTextExtent("W").x;
    return true;
}

// Falls back to 96 dots per inch and 24 bits per pixel when the context reports no positive value.
// The -1 for NUMCOLORS is the usual GDI answer for a device with more than 8 bits per pixel.
// Unknown indexes give 0.
int TDC::GetDeviceCaps(int index) const {
    wxSize s = Dc->GetSize();
    wxSize ppi = Dc->GetPPI();
    switch (index) {
    case HORZRES: return s.x;
    case VERTRES: return s.y;
    case LOGPIXELSX: return ppi.x > 0 ? ppi.x : 96;
    case LOGPIXELSY: return ppi.y > 0 ? ppi.y : 96;
    case BITSPIXEL: return Dc->GetDepth() > 0 ? Dc->GetDepth() : 24;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return 0;  // no palette device
    default: return 0;
    }
}

// --- window ---

TClientDC::TClientDC(TWindow& window) : Own(std::make_unique<wxClientDC>(window.GetHandle())) {
    // Attached in the body because Own is a member, built only after the TDC base, so it could not
    // be passed to the base constructor.
    Attach(*Own);
}

TClientDC::~TClientDC() = default;

// --- screen ---

struct TScreenDC::TImpl {
    // A tiny bitmap gives the memory context something to work on, for instance to measure text.
    // It must stay declared before Dc, which is constructed from it and has to be destroyed first.
    wxBitmap Bitmap{8, 8, 24};
    wxMemoryDC Dc{Bitmap};
};

TScreenDC::TScreenDC() : Impl(std::make_unique<TImpl>()) { Attach(Impl->Dc); }

TScreenDC::~TScreenDC() { Impl->Dc.SelectObject(wxNullBitmap); }

// Resolution and size describe the display and not the 8 x 8 bitmap behind the context, which the
// base method would report.
int TScreenDC::GetDeviceCaps(int index) const {
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return kLogPixels;
    case HORZRES: return wxGetDisplaySize().x;
    case VERTRES: return wxGetDisplaySize().y;
    default: return TDC::GetDeviceCaps(index);
    }
}

// --- memory bitmap ---

struct TMemoryDC::TImpl {
    TImpl(int width, int height) : Own(width, height), OwnSize{width, height}, Selected(&Own) {}
    TBitmap Own;
    TSize OwnSize;  // as asked for, even where the bitmap needs a pixel
    // Points to Own or to a bitmap of the caller. The latter is not owned and has to live for as
    // long as it is selected.
    TBitmap* Selected;
    wxMemoryDC Dc;
};

TMemoryDC::TMemoryDC(int width, int height) : Impl(std::make_unique<TImpl>(width, height)) {
    Impl->Dc.SelectObject(Impl->Own.GetWxBitmap());
    Impl->Dc.SetBackground(*wxWHITE_BRUSH);
    Attach(Impl->Dc);
}

// The 1 x 1 bitmap made by the delegated constructor is what RestoreBitmap goes back to.
TMemoryDC::TMemoryDC(TBitmap& bitmap) : TMemoryDC(1, 1) { SelectObject(bitmap); }

TMemoryDC::~TMemoryDC() { Impl->Dc.SelectObject(wxNullBitmap); }

void TMemoryDC::SelectObject(TBitmap& bitmap) {
    Impl->Selected = &bitmap;
    Impl->Dc.SelectObject(bitmap.GetWxBitmap());
}

void TMemoryDC::RestoreBitmap() { SelectObject(Impl->Own); }

// For the context's own bitmap this is the size that was asked for, which can differ from the real
// one; a selected bitmap reports its actual size.
TSize TMemoryDC::GetSize() const {
    if (Impl->Selected == &Impl->Own)
        return Impl->OwnSize;
    return {Impl->Selected->Width(), Impl->Selected->Height()};
}

// The bitmap is taken out of the context while it is converted and selected again at the end.
// There is no early return in between, so a failed save also leaves the context ready for drawing.
bool TMemoryDC::SaveAsPng(const std::string& path) {
    Impl->Dc.SelectObject(wxNullBitmap);
    wxLogNull quiet;  // the caller reports a failure
    // Beside its name first: a failed or killed save leaves the earlier picture.
    os::StagedFile staged(path);
    bool ok = false;
    if (std::FILE* out = staged.Ready() ? staged.OpenStream() : nullptr) {
        {
            wxFFileOutputStream stream(out);
            ok = Impl->Selected->GetWxBitmap().ConvertToImage().SaveFile(stream, wxBITMAP_TYPE_PNG) &&
                 stream.Close();
        }
        // Commits only if the image was written and the stream closed without error. The inner
        // block has ended by then, so the stream is gone before the file is put in place.
        ok = ok && staged.Commit();
    }
    Impl->Dc.SelectObject(Impl->Selected->GetWxBitmap());
    return ok;
}

TColor TMemoryDC::GetPixel(int x, int y) {
    wxColour c;
    Impl->Dc.GetPixel(x, y, &c);
    return FromWx(c);
}

TDib TMemoryDC::CopyPixels() {
    // A bitmap shows what was drawn on it once the context lets it go.
    Impl->Dc.SelectObject(wxNullBitmap);
    TDib dib(*Impl->Selected);
    Impl->Dc.SelectObject(Impl->Selected->GetWxBitmap());
    return dib;
}

// --- device-independent bitmap ---

TDibDC::TDibDC(TDib& dib) : TMemoryDC(1, 1), Dib(dib), Bitmap(dib) { SelectObject(Bitmap); }

// Writes the drawing back, then deselects Bitmap. This member is destroyed before the TMemoryDC
// base, whose context would otherwise still have it selected.
TDibDC::~TDibDC() {
    Flush();
    RestoreBitmap();
}

// Drawing lands in Bitmap, so Dib shows it only after a flush. It can be called repeatedly while
// drawing goes on; an invalid Dib is left as it is.
void TDibDC::Flush() {
    if (Dib.IsOK())
        Dib = CopyPixels();
}

// --- printer (PDF) ---

struct TPrintDC::TImpl {
    explicit TImpl(const std::string& path) : Staged(path) {}
    // The document is written beside its name and put in place by EndDoc:
    // a printout that fails or is never finished leaves the earlier file.
    os::StagedFile Staged;
    cairo_surface_t* Surface = nullptr;
    cairo_t* Cairo = nullptr;
    std::unique_ptr<wxGCDC> Dc;
    // The write callback gets the address of this field, so it has to stay in place until the
    // surface is finished.
    int Fd = -1;
    bool PageOpen = false;
    bool Finished = false;
    // The outcome of EndDoc, kept so that a repeated call gives the same answer.
    bool Written = false;
};

// The page is measured in points but drawn on in dots. At 300 dpi, also used when dpi is not
// positive, the base scale is 72 / 300 = 0.24, so 300 dots cover 72 points, which is one inch.
TPrintDC::TPrintDC(const std::string& pdfPath, TSize paperPoints, int dpi)
    : Impl(std::make_unique<TImpl>(pdfPath)), Paper(paperPoints), Dpi(dpi > 0 ? dpi : 300) {
    auto write = [](void* fdp, const unsigned char* data, unsigned int length) {
        const int fd = *static_cast<const int*>(fdp);
        // A write may take only part of the data, so the loop advances by what was accepted. An
        // interrupted call is repeated; other errors, and a write of 0 bytes, end in a cairo error
        // that IsOk sees later.
        while (length > 0) {
            const ssize_t n = fd < 0 ? -1 : ::write(fd, data, length);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return CAIRO_STATUS_WRITE_ERROR;
            data += n;
            length -= static_cast<unsigned int>(n);
        }
        return CAIRO_STATUS_SUCCESS;
    };
    Impl->Fd = Impl->Staged.Descriptor();
    Impl->Surface = cairo_pdf_surface_create_for_stream(write, &Impl->Fd, Paper.cx, Paper.cy);
    Impl->Cairo = cairo_create(Impl->Surface);
    wxGraphicsContext* gc = wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(Impl->Cairo);
    // The wxGCDC takes ownership of gc, which draws through Cairo. This is why the destructor
    // resets Dc before it destroys the cairo context.
    Impl->Dc = std::make_unique<wxGCDC>(gc);
    Attach(*Impl->Dc);
    // Logical units are printer dots; the surface measures in points.
    SetBaseScale(72.0 / Dpi);
}

TPrintDC::~TPrintDC() {
    // A document that never reached EndDoc is finished here so that cairo can close down, but it
    // is not committed.
    if (!Impl->Finished) {
        Impl->Dc->GetGraphicsContext()->Flush();
        cairo_surface_finish(Impl->Surface);
    }
    Impl->Dc.reset();
    cairo_destroy(Impl->Cairo);
    cairo_surface_destroy(Impl->Surface);
}

// Cairo keeps the first error on the surface, so a check at the end also covers failures in
// earlier pages.
bool TPrintDC::IsOk() const {
    return Impl->Fd >= 0 && cairo_surface_status(Impl->Surface) == CAIRO_STATUS_SUCCESS;
}

bool TPrintDC::StartDoc(const std::string& title) {
    cairo_pdf_surface_set_metadata(Impl->Surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
    return IsOk();
}

// Only marks the page as open. The surface already has an empty page, and cairo_show_page in
// EndPage starts the next one.
bool TPrintDC::StartPage() {
    Impl->PageOpen = true;
    return IsOk();
}

bool TPrintDC::EndPage() {
    // Without this check, an extra call would add an empty page.
    if (!Impl->PageOpen)
        return false;
    Impl->Dc->GetGraphicsContext()->Flush();
    cairo_show_page(Impl->Cairo);
    Impl->PageOpen = false;
    return IsOk();
}

// Closes an open page, then finishes the surface, which sends the rest of the PDF through the
// write callback. Only after that does the surface status cover every write, so IsOk is asked
// before the commit.
bool TPrintDC::EndDoc() {
    if (Impl->Finished)
        return Impl->Written;
    if (Impl->PageOpen)
        EndPage();
    Impl->Dc->GetGraphicsContext()->Flush();
    cairo_surface_finish(Impl->Surface);
    Impl->Finished = true;
    Impl->Written = IsOk() && Impl->Staged.Commit();
    return Impl->Written;
}

int TPrintDC::GetDeviceCaps(int index) const {
    switch (index) {
    // Multiplying first keeps the precision of the integer division: 595 points at 300 dpi give
    // 178500 / 72 = 2479 dots, while 595 / 72 * 300 would give only 2400.
    case HORZRES: return Paper.cx * Dpi / 72;
    case VERTRES: return Paper.cy * Dpi / 72;
    case LOGPIXELSX:
    case LOGPIXELSY: return Dpi;
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    default: return 0;
    }
}

// The size is in dots, the same unit that drawing uses under the base scale in MM_TEXT.
TSize TPrintDC::GetPageSize() const {
    return {GetDeviceCaps(HORZRES), GetDeviceCaps(VERTRES)};
}

}  // namespace owl
