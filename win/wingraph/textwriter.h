#pragma once
// Texts written on a DC drawn through cairo as its TextOut writes them, each
// text laid out once: a plot writes a thousand satellite names from a few
// dozen, and laying a text out costs more than drawing it.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <cairo.h>
#include <wx/font.h>

#include "platform/ui/dc.h"

typedef struct _PangoLayout PangoLayout;
class VBandRecording;

class VTextWriter {
public:
    // With `bands`, the DC draws on their context, and the glyphs of a text
    // are left to the bands to write where they can be.
    explicit VTextWriter(owl::TDC& dc, VBandRecording* bands = nullptr) : dc(dc), bands(bands) {}
    // Writes the text with its top left at (x, y) in the DC's font and
    // colours, on a box of the background colour where the background is
    // opaque; false, writing nothing, where the DC must write it itself (no
    // cairo context, a drawing mode, a font with lines, several lines).
    bool Write(int x, int y, const std::string& text);

private:
    struct Unref {
        void operator()(PangoLayout* layout) const;
    };
    // A text's glyphs as the layout shows them from (0, 0), font by font,
    // and the rows its box and ink reach.
    struct Glyphs {
        struct Run {
            std::shared_ptr<cairo_scaled_font_t> font;
            std::vector<cairo_glyph_t> glyphs;
        };
        std::vector<Run> runs;
        int width = 0, height = 0, top = 0, bottom = 0;
    };
    struct Text {
        std::unique_ptr<PangoLayout, Unref> layout;
        // Made when first left to the bands; null where the layout shows
        // what glyphs alone do not (a missing glyph's box).
        std::shared_ptr<const Glyphs> glyphs;
        bool glyphsTried = false;
    };
    static std::shared_ptr<const Glyphs> GlyphsOf(PangoLayout* layout);
    // Leaves the text to the bands; false where they cannot write it as the DC's context would.
    bool LeaveToBands(cairo_t* cr, int x, int y, Text& text);
    // What of a cairo context a layout depends on: the scale and turn of its
    // mapping (not where it puts the origin) and its smoothing.
    struct Context {
        cairo_matrix_t matrix{};
        cairo_antialias_t antialias = CAIRO_ANTIALIAS_DEFAULT;
        bool operator==(const Context& o) const {
            return matrix.xx == o.matrix.xx && matrix.yx == o.matrix.yx && matrix.xy == o.matrix.xy &&
                   matrix.yy == o.matrix.yy && antialias == o.antialias;
        }
    };
    owl::TDC& dc;
    VBandRecording* bands;
    wxFont font;  // the texts are laid out in, and on
    Context laidOutIn;
    std::unordered_map<std::string, Text> texts;
};
