#pragma once
// Texts written on a DC drawn through cairo as its TextOut writes them, each
// text laid out once: a plot writes a thousand satellite names from a few
// dozen, and laying a text out costs more than drawing it.

#include <memory>
#include <string>
#include <unordered_map>

#include <cairo.h>
#include <wx/font.h>

#include "platform/ui/dc.h"

typedef struct _PangoLayout PangoLayout;

class VTextWriter {
public:
    explicit VTextWriter(owl::TDC& dc) : dc(dc) {}
    // Writes the text with its top left at (x, y) in the DC's font and
    // colours, on a box of the background colour where the background is
    // opaque; false, writing nothing, where the DC must write it itself (no
    // cairo context, a drawing mode, a font with lines, several lines).
    bool Write(int x, int y, const std::string& text);

private:
    struct Unref {
        void operator()(PangoLayout* layout) const;
    };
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
    wxFont font;  // the texts are laid out in, and on
    Context laidOutIn;
    std::unordered_map<std::string, std::unique_ptr<PangoLayout, Unref>> layouts;
};
