#include "win/wingraph/textwriter.h"

#include <cairo.h>
#include <pango/pangocairo.h>
#include <wx/dc.h>
#include <wx/fontutil.h>
#include <wx/graphics.h>

namespace {

void setSource(cairo_t* cr, const wxColour& colour) {
    cairo_set_source_rgba(cr, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                          colour.Alpha() / 255.0);
}

}  // namespace

void VTextWriter::Unref::operator()(PangoLayout* layout) const { g_object_unref(layout); }

// As the DC's graphics context writes a text (a Pango layout of the font's
// description shown at the point, in the text colour; a filled box of the
// layout's size first for an opaque background), on the same cairo context.
bool VTextWriter::Write(int x, int y, const std::string& text) {
    wxDC& w = dc.GetWxDC();
    wxGraphicsContext* gc = w.GetGraphicsContext();
    const wxFont& shown = w.GetFont();
    if (gc == nullptr || text.empty() || text.find('\n') != std::string::npos || !shown.IsOk() ||
        shown.GetUnderlined() || shown.GetStrikethrough() || w.GetLogicalFunction() != wxCOPY)
        return false;
    cairo_t* cr = static_cast<cairo_t*>(gc->GetNativeContext());
    // A layout keeps the context it was made on as it was then.
    Context now;
    cairo_get_matrix(cr, &now.matrix);
    now.antialias = cairo_get_antialias(cr);
    if (!(shown == font) || !(now == laidOutIn)) {
        font = shown;
        laidOutIn = now;
        layouts.clear();
    }
    auto& layout = layouts[text];
    if (!layout) {
        layout.reset(pango_cairo_create_layout(cr));
        pango_layout_set_font_description(layout.get(), font.GetNativeFontInfo()->description);
        pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    }
    if (w.GetBackgroundMode() != wxBRUSHSTYLE_TRANSPARENT) {
        int width = 0, height = 0;
        pango_layout_get_pixel_size(layout.get(), &width, &height);
        setSource(cr, w.GetTextBackground());
        cairo_rectangle(cr, x, y, width, height);
        cairo_fill(cr);
    }
    setSource(cr, w.GetTextForeground());
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout.get());
    return true;
}
