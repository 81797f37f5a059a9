/*
 * Prints a window by running its own Paint on the printer DC, under a mapping that can fit it to
 * the page. The graph printout computes the mapping in PrintPage and leaves the window's size
 * alone. The text printout resizes the window while it measures or prints and then puts it back.
 * Its BeginPrinting must run before pages are asked for, since it stores the page range in the
 * printer's setup, where HasPage reads it.
 */
#include "win/owlext/print/prtout.h"

#include <algorithm>

#include "indep/except/pointer.h"
#include "platform/ui/dcdraw.h"

namespace {

// Rounds to the nearest integer, halves away from zero for a positive c: 5 * 1 / 2 gives 3 and -5
// * 1 / 2 gives -3. The product is formed in 64 bits so that it cannot overflow an int before the
// division.
int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>((p >= 0 ? p + c / 2 : p - c / 2) / c);
}

}  // namespace

int iScreenPixelsPerInch() { return 96; }

VPrintoutGeneric::VPrintoutGeneric(const std::string& title, owl::TWindow* window, int scaling)
    : owl::TPrintout(title), window_(VXCheckPtr(window)), scaling_(scaling) {}

void VPrintoutGeneric::GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) {
    minPage = 0;
    maxPage = 0;
    selFromPage = 1;
    selToPage = 1;
}

// --- graph ---

VPrintoutGenericGraph::VPrintoutGenericGraph(const std::string& title, owl::TWindow* window, int scaling)
    : VPrintoutGeneric(title, window, scaling) {}

// Grows one side of the client area until it has the page's proportions, and moves the origin so
// the window sits in the middle of that side. A 400 x 100 client on a 200 x 200 page gets extent
// 400 x 400 and a vertical origin of 50 - 200 = -150, so the window's rows 0 to 100 land mid-page.
void VPrintoutGenericGraph::Fit(const owl::TSize& client, const owl::TSize& page, const owl::TRect& rect,
                                int scaling, owl::TSize& extent, owl::TPoint& origin) {
    extent = client;
    origin = owl::TPoint{0, 0};
    if (scaling != kProportional)
        return;
    // The window against the page's proportions, not against itself, so a
    // landscape page never cuts the drawing's top and bottom off.
    const long long wide = static_cast<long long>(client.cx) * page.cy;
    const long long high = static_cast<long long>(client.cy) * page.cx;
    if (wide > high) {
        extent.cy = MulDiv(page.cy, extent.cx, page.cx);
        extent.cx = MulDiv(page.cx, extent.cy, page.cy);
        origin = owl::TPoint{rect.left, static_cast<int>(static_cast<int>(client.cy * 0.5) - extent.cy * 0.5)};
    } else {
        extent.cx = MulDiv(page.cx, extent.cy, page.cy);
        extent.cy = MulDiv(page.cy, extent.cx, page.cx);
        origin = owl::TPoint{static_cast<int>(static_cast<int>(client.cx * 0.5) - extent.cx * 0.5), rect.top};
    }
}

void VPrintoutGenericGraph::PrintPage(int, owl::TRect& rect, unsigned) {
    owl::TPrintDC& dc = *VXCheckPtr(GetPrintDC());
    const owl::TRect client = window_->GetClientRect();
    const owl::TSize size{client.Width(), client.Height()};
    Fit(size, PageSize, rect, scaling_, extent_, origin_);
    const int mode = scaling_ == kStretched ? owl::MM_ANISOTROPIC
                     : scaling_ == kProportional ? owl::MM_ISOTROPIC
                                                 : owl::MM_TEXT;
    // The map mode goes first, because GDI ignores window and viewport extents in MM_TEXT.
    dc.SetMapMode(mode);
    if (mode != owl::MM_TEXT) {
        dc.SetWindowExt(extent_);
        dc.SetViewportExt(PageSize);
        dc.SetWindowOrg(origin_);
    }
    owl::TRect logical(0, 0, size.cx, size.cy);
    // Only the window's client area prints, as on the screen.
    owl::IntersectClipRect(dc, logical);
    window_->Paint(dc, false, logical);
    // Clip, origin and map mode are undone so that later output on this DC starts in device units
    // again.
    owl::ClearClip(dc);
    dc.SetWindowOrg(owl::TPoint{0, 0});
    dc.SetMapMode(owl::MM_TEXT);
}

// --- text ---

VPrintoutGenericText::VPrintoutGenericText(const std::string& title, owl::TWindow* window, owl::TPrinter* printer,
                                           int scaling)
    : VPrintoutGeneric(title, window, scaling), printer_(VXCheckPtr(printer)) {}

// The page count is worked out only in BeginPrinting, so the selection offered here is wide open.
void VPrintoutGenericText::GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) {
    minPage = 0;
    maxPage = 0;
    selFromPage = 1;
    selToPage = 9999;
}

// Each call needs a RestoreWindow before the next one, because there is a single saved rectangle
// and a second call would overwrite it with the printing size.
void VPrintoutGenericText::PrepareWindow(owl::TRect& rect) {
    owl::TPrintDC& dc = *VXCheckPtr(GetPrintDC());
    const int screenX = iScreenPixelsPerInch(), screenY = iScreenPixelsPerInch();
    const int printerX = dc.GetDeviceCaps(owl::LOGPIXELSX), printerY = dc.GetDeviceCaps(owl::LOGPIXELSY);
    savedWindowRect_ = window_->GetWindowRect();
    rect = window_->GetClientRect();
    if (scaling_ != kUnscaled) {
        dc.SetMapMode(scaling_ == kProportional ? owl::MM_ISOTROPIC : owl::MM_ANISOTROPIC);
        dc.SetViewportExt(PageSize);
        // Converts printer pixels to screen pixels: a page 2400 wide at 300 dpi is 768 at 96 dpi,
        // less 192 for two margins, which leaves 576. A height of 3000 becomes 960.
        rect.right = rect.left + MulDiv(PageSize.cx, screenX, printerX) - 2 * screenX;
        rect.bottom = rect.top + MulDiv(PageSize.cy, screenY, printerY);
        dc.SetWindowExt(owl::TSize{rect.Width(), rect.Height()});
        dc.SetWindowOrg(owl::TPoint{-screenX, -screenY});
    }
    window_->SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height(), owl::SWP_NOMOVE | owl::SWP_NOZORDER);
}

void VPrintoutGenericText::RestoreWindow() {
    window_->SetWindowPos(nullptr, 0, 0, savedWindowRect_.Width(), savedWindowRect_.Height(),
                          owl::SWP_NOMOVE | owl::SWP_NOZORDER);
    // Mirrors the condition in PrepareWindow, which leaves the mapping alone when unscaled.
    if (scaling_ != kUnscaled) {
        owl::TPrintDC& dc = *VXCheckPtr(GetPrintDC());
        dc.SetWindowOrg(owl::TPoint{0, 0});
        dc.SetMapMode(owl::MM_TEXT);
    }
}

void VPrintoutGenericText::BeginPrinting() {
    owl::TRect rect;
    PrepareWindow(rect);
    int extent[2] = {0, 0};
    window_->SendMessage(WM_TEXTEXTENT, 0, reinterpret_cast<owl::TParam2>(extent));
    owl::TPrintDC& dc = *VXCheckPtr(GetPrintDC());
    // The window prints in the layer's font; courier when it has no window to carry one.
    dc.SelectObject(window_->IsWindow() ? owl::TFont() : owl::TFont("courier", 0));
    owl::TEXTMETRIC tm;
    // Falls back to 10 when the metrics fail or add up to nothing, which keeps the divisor below
    // above zero.
    lineHeight_ = dc.GetTextMetrics(tm) && tm.tmHeight + tm.tmExternalLeading > 0 ? tm.tmHeight + tm.tmExternalLeading
                                                                                   : 10;
    dc.RestoreFont();
    linesPerPage_ = std::max(1, rect.Height() / lineHeight_);
    TMinMaxInfo info;
    window_->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<owl::TParam2>(&info));
    owl::TPrintDialog::TData& setup = printer_->GetSetup();
    setup.MinPage = 1;
    // ptMaxSize.y is used as a number of lines: 120 lines at 50 a page give page 3 as the last.
    setup.MaxPage = static_cast<int>(info.ptMaxSize.y / linesPerPage_ + 1.0);
    RestoreWindow();
}

bool VPrintoutGenericText::HasPage(int page) {
    const owl::TPrintDialog::TData& setup = printer_->GetSetup();
    return setup.MinPage <= page && page <= setup.MaxPage;
}

void VPrintoutGenericText::PrintPage(int page, owl::TRect& rect, unsigned) {
    owl::TRect scratch;
    PrepareWindow(scratch);
    owl::TRect copy = rect;
    if (scaling_ != kUnscaled) {
        // Device to logical units: the page shows the window rectangle with an inch of margin.
        const int screen = iScreenPixelsPerInch();
        // With a 576 x 960 window on a 2400 x 3000 page, the full page becomes -96, -96, 480, 864,
        // and the next step lifts the bottom to 672.
        copy = owl::TRect(-screen + MulDiv(rect.left, scratch.Width(), PageSize.cx),
                          -screen + MulDiv(rect.top, scratch.Height(), PageSize.cy),
                          -screen + MulDiv(rect.right, scratch.Width(), PageSize.cx),
                          -screen + MulDiv(rect.bottom, scratch.Height(), PageSize.cy));
        copy.bottom -= 2 * screen;
    }
    owl::TPrintDialog::TData& setup = printer_->GetSetup();
    const int from = setup.FromPage, to = setup.ToPage;
    // Paint takes no page number, so the shared setup names just this page while the window
    // paints. The range chosen for the job is put back afterwards.
    setup.FromPage = setup.ToPage = page;
    window_->Paint(*GetPrintDC(), false, copy);
    setup.FromPage = from;
    setup.ToPage = to;
    RestoreWindow();
}
