#include "win/wingraph/textwriter.h"

#include <cairo.h>
#include <pango/pangocairo.h>
#include <wx/dc.h>
#include <wx/fontutil.h>
#include <wx/graphics.h>

#include "win/wingraph/bandpaint.h"

namespace {

std::shared_ptr<cairo_pattern_t> colourPattern(const wxColour& colour) {
    return {cairo_pattern_create_rgba(colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                                      colour.Alpha() / 255.0),
            cairo_pattern_destroy};
}

void setSource(cairo_t* cr, const wxColour& colour) { cairo_set_source(cr, colourPattern(colour).get()); }

// Whether the DC clips nothing of the picture.
bool unclipped(const wxDC& dc, std::pair<int, int> size) {
    wxRect box;
    dc.GetClippingBox(box);
    return box.Contains(wxRect(0, 0, size.first, size.second));
}

}  // namespace

void VTextWriter::Unref::operator()(PangoLayout* layout) const { g_object_unref(layout); }

// The glyphs where Pango's cairo renderer puts them for a layout shown at
// (0, 0): each line from its logical left at its baseline, each run after
// the one before, each glyph at its offsets.
std::shared_ptr<const VTextWriter::Glyphs> VTextWriter::GlyphsOf(PangoLayout* layout) {
    constexpr double kScale = PANGO_SCALE;
    auto out = std::make_shared<Glyphs>();
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    out->width = logical.width;
    out->height = logical.height;
    out->top = std::min(ink.y, logical.y);
    out->bottom = std::max(ink.y + ink.height, logical.y + logical.height);
    bool shown = true;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoRectangle line;
        pango_layout_iter_get_line_extents(iter, nullptr, &line);
        const int baseline = pango_layout_iter_get_baseline(iter);
        int along = line.x;
        for (GSList* l = pango_layout_iter_get_line_readonly(iter)->runs; l != nullptr && shown; l = l->next) {
            const PangoGlyphItem* run = static_cast<const PangoGlyphItem*>(l->data);
            const int width = pango_glyph_string_get_width(run->glyphs);
            along += run->start_x_offset;
            const double baseX = along / kScale, baseY = (baseline - run->y_offset) / kScale;
            cairo_scaled_font_t* font = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font));
            if (font == nullptr || cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) {
                shown = false;
                break;
            }
            Glyphs::Run& glyphs = out->runs.emplace_back();
            glyphs.font.reset(cairo_scaled_font_reference(font), cairo_scaled_font_destroy);
            int position = 0;
            for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
                const PangoGlyphInfo& g = run->glyphs->glyphs[i];
                if (g.glyph & PANGO_GLYPH_UNKNOWN_FLAG) {
                    shown = false;
                    break;
                }
                if (g.glyph != PANGO_GLYPH_EMPTY) {
                    const double x = baseX + (position + g.geometry.x_offset) / kScale;
                    const double y = g.geometry.y_offset == 0 ? baseY : baseY + g.geometry.y_offset / kScale;
                    glyphs.glyphs.push_back({g.glyph, x, y});
                }
                position += g.geometry.width;
            }
            along += width + run->end_x_offset;
        }
    } while (shown && pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return shown ? out : nullptr;
}

// Only under a mapping that moves the origin and nothing else, where the
// glyphs' places are the layout's moved, and where no clip is set.
bool VTextWriter::LeaveToBands(cairo_t* cr, int x, int y, Text& text) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (bands == nullptr || m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 ||
        !unclipped(dc.GetWxDC(), bands->GetSize()))
        return false;
    if (!text.glyphsTried) {
        text.glyphs = GlyphsOf(text.layout.get());
        text.glyphsTried = true;
    }
    if (!text.glyphs) return false;
    const wxDC& w = dc.GetWxDC();
    struct Written {
        VBandState state;
        std::shared_ptr<const Glyphs> glyphs;
        std::shared_ptr<cairo_pattern_t> box;  // its colour, where there is one
        int x, y, top, bottom;
    };
    auto written = std::make_shared<Written>();
    written->state = VBandState::Of(cr);
    written->state.source = colourPattern(w.GetTextForeground());
    written->glyphs = text.glyphs;
    if (w.GetBackgroundMode() != wxBRUSHSTYLE_TRANSPARENT) written->box = colourPattern(w.GetTextBackground());
    written->x = x;
    written->y = y;
    // Rows in the picture, a pixel wider each way for the smoothing.
    written->top = static_cast<int>(m.y0) + y + std::min(0, text.glyphs->top) - 1;
    written->bottom = static_cast<int>(m.y0) + y + std::max(text.glyphs->height, text.glyphs->bottom) + 1;
    bands->Defer([written, &edges = bands->GetEdges()](int band, cairo_t* on) {
        const Written& t = *written;
        if (t.top >= edges[band + 1] || t.bottom < edges[band]) return;
        t.state.Apply(on);
        if (t.box) {
            cairo_set_source(on, t.box.get());
            cairo_rectangle(on, t.x, t.y, t.glyphs->width, t.glyphs->height);
            cairo_fill(on);
            cairo_set_source(on, t.state.source.get());
        }
        std::vector<cairo_glyph_t> placed;
        for (const Glyphs::Run& run : t.glyphs->runs) {
            placed = run.glyphs;
            for (cairo_glyph_t& g : placed) {
                g.x += t.x;
                g.y += t.y;
            }
            cairo_set_scaled_font(on, run.font.get());
            cairo_show_glyphs(on, placed.data(), static_cast<int>(placed.size()));
        }
    });
    return true;
}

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
        texts.clear();
    }
    Text& laidOut = texts[text];
    auto& layout = laidOut.layout;
    if (!layout) {
        layout.reset(pango_cairo_create_layout(cr));
        pango_layout_set_font_description(layout.get(), font.GetNativeFontInfo()->description);
        pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    }
    if (LeaveToBands(cr, x, y, laidOut)) return true;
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
