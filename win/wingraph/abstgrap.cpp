#include "win/wingraph/abstgrap.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include <cairo.h>
#include <wx/dcgraph.h>
#include <wx/graphics.h>

#include "indep/except/vxbase.h"
#include "platform/ui/dcdraw.h"
#include "win/wingraph/bandpaint.h"
#include "win/wingraph/dimfont.h"
#include "win/wingraph/linecover.h"
#include "win/wingraph/pixelrun.h"
#include "win/wingraph/textwriter.h"

namespace {

// The device capabilities a drawing asks for (colour count, resolution), taken from the DC the bitmap is shown on.
constexpr int kForwardedCaps[] = {owl::BITSPIXEL, owl::PLANES, owl::NUMCOLORS, owl::RASTERCAPS, owl::LOGPIXELSX,
                                  owl::LOGPIXELSY};
static_assert(std::size(kForwardedCaps) == 6);

// A bitmap's DC that answers for the device the bitmap will be shown on, so
// that the data are drawn as they would be drawn there.
class VShownDeviceDC : public owl::TDC {
public:
    VShownDeviceDC(wxDC& dc, owl::TSize size, const std::array<int, 6>& caps) : owl::TDC(dc), size(size), caps(caps) {}
    int GetDeviceCaps(int index) const override {
        if (index == owl::HORZRES) return size.cx;
        if (index == owl::VERTRES) return size.cy;
        for (size_t i = 0; i < caps.size(); ++i)
            if (kForwardedCaps[i] == index) return caps[i];
        return owl::TDC::GetDeviceCaps(index);
    }

private:
    owl::TSize size;
    std::array<int, 6> caps;
};

// The cairo context a DC draws through, or null.
cairo_t* cairoOf(owl::TDC& dc) {
    wxGraphicsContext* gc = dc.GetWxDC().GetGraphicsContext();
    return gc ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
}

// A DC of its own on a cairo context, drawing as the shown DC draws.
class VKeptDC {
public:
    VKeptDC(cairo_t* context, owl::TSize size, const std::array<int, 6>& caps, bool offset, int antialias) {
        cairo_reference(context);
        wxGraphicsContext* gc = wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(context);
        memory = std::make_unique<wxGCDC>(gc);
        // Lines on pixel centres or not, edges smoothed or not.
        gc->EnableOffset(offset);
        gc->SetAntialiasMode(static_cast<wxAntialiasMode>(antialias));
        // The graphics context owns our reference from here on, whether or not it took one of its own.
        if (cairo_get_reference_count(context) > 2) cairo_destroy(context);
        dc = std::make_unique<VShownDeviceDC>(*memory, size, caps);
    }
    ~VKeptDC() {
        dc.reset();
        memory.reset();
    }
    VKeptDC(const VKeptDC&) = delete;
    VKeptDC& operator=(const VKeptDC&) = delete;
    owl::TDC& DC() { return *dc; }
    void TakePen(owl::TDC& from) { memory->SetPen(from.GetWxDC().GetPen()); }
    void TakeBrush(owl::TDC& from) { memory->SetBrush(from.GetWxDC().GetBrush()); }
    // Goes on with the other's pen, brush, font and text settings.
    void TakeSettings(owl::TDC& from) {
        const wxDC& w = from.GetWxDC();
        memory->SetPen(w.GetPen());
        memory->SetBrush(w.GetBrush());
        memory->SetFont(w.GetFont());
        memory->SetTextForeground(w.GetTextForeground());
        memory->SetTextBackground(w.GetTextBackground());
        memory->SetBackgroundMode(w.GetBackgroundMode());
    }

private:
    std::unique_ptr<wxGCDC> memory;
    std::unique_ptr<VShownDeviceDC> dc;
};

// Whether `a` puts a point on the pixel `b` does and clips nothing of `size`.
bool sameMappingUnclipped(owl::TDC& a, owl::TDC& b, owl::TSize size) {
    wxRect box;
    a.GetWxDC().GetClippingBox(box);
    if (!box.Contains(wxRect(0, 0, size.cx, size.cy))) return false;
    cairo_matrix_t ma, mb;
    cairo_get_matrix(cairoOf(a), &ma);
    cairo_get_matrix(cairoOf(b), &mb);
    return ma.xx == mb.xx && ma.yx == mb.yx && ma.xy == mb.xy && ma.yy == mb.yy && ma.x0 == mb.x0 && ma.y0 == mb.y0;
}

// A surface pattern drawing with an image of its own: bands drawing with
// one pattern on several threads would share the pixman image cairo keeps
// for its surface. Null for a pattern of another kind of surface.
std::shared_ptr<cairo_pattern_t> patternCopy(cairo_pattern_t* pattern) {
    cairo_surface_t* surface = nullptr;
    if (cairo_pattern_get_surface(pattern, &surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    cairo_surface_flush(surface);
    const int height = cairo_image_surface_get_height(surface), stride = cairo_image_surface_get_stride(surface);
    cairo_surface_t* image = cairo_image_surface_create(cairo_image_surface_get_format(surface),
                                                        cairo_image_surface_get_width(surface), height);
    if (cairo_image_surface_get_stride(image) != stride) {
        cairo_surface_destroy(image);
        return nullptr;
    }
    std::memcpy(cairo_image_surface_get_data(image), cairo_image_surface_get_data(surface),
                static_cast<size_t>(height) * static_cast<size_t>(stride));
    cairo_surface_mark_dirty(image);
    std::shared_ptr<cairo_pattern_t> copy(cairo_pattern_create_for_surface(image), cairo_pattern_destroy);
    cairo_surface_destroy(image);
    cairo_matrix_t matrix;
    cairo_pattern_get_matrix(pattern, &matrix);
    cairo_pattern_set_matrix(copy.get(), &matrix);
    cairo_pattern_set_extend(copy.get(), cairo_pattern_get_extend(pattern));
    cairo_pattern_set_filter(copy.get(), cairo_pattern_get_filter(pattern));
    return copy;
}

// Polylines each band strokes for itself, only their legs near its rows, and
// polygons each band fills and outlines where they reach its rows: played
// back whole, every band would stroke every line to keep a few of its
// pixels, and the bands' threads draw them rather than the drawing's.
class VBandShapes {
public:
    VBandShapes(VBandRecording& recording, owl::TSize size, const std::array<int, 6>& caps, bool offset,
                int antialias)
        : recording(recording), size(size), edges(recording.GetEdges()),
          rows(static_cast<size_t>(std::max(size.cy, 0)), 0),
          pixel(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1)) {
        cairo_t* context = cairo_create(pixel);
        pens = std::make_unique<VKeptDC>(context, size, caps, offset, antialias);
        nothing = pens->DC().GetWxDC().GetGraphicsContext()->CreatePath();
        cairo_destroy(context);
    }
    ~VBandShapes() {
        pens.reset();
        cairo_surface_destroy(pixel);
    }
    VBandShapes(const VBandShapes&) = delete;
    VBandShapes& operator=(const VBandShapes&) = delete;

    // Leaves the line in `from`'s pen to the bands; false where it must go
    // to them whole: a styled pen lays its dashes along the whole line, and
    // the bands know nothing of a clip or mapping set on `from`.
    bool Draw(owl::TDC& from, const std::vector<owl::TPoint>& pixels) {
        const wxPen& pen = from.GetWxDC().GetPen();
        if (!pen.IsOk() || pen.GetStyle() != wxPENSTYLE_SOLID || !sameMappingUnclipped(from, pens->DC(), size))
            return false;
        auto line = std::make_shared<Line>();
        line->pixels = pixels;
        line->style = Style(from);
        line->margin = Reach(pen);
        std::tie(line->top, line->bottom) = RowsReached(pixels, line->margin);
        countRows(pixels);
        // The recording's edges, not this object's: a band may draw the line after this is gone.
        recording.Defer([line, &edges = edges](int band, cairo_t* cr) { Stroke(*line, edges, band, cr); });
        return true;
    }
    // Leaves the polygon in `from`'s brush and pen to the bands, as the DC
    // draws it: through its points back to the first and closed there,
    // filled even-odd, then outlined. False where it must go to them whole
    // (see Draw).
    bool Fill(owl::TDC& from, const std::vector<owl::TPoint>& points) {
        const wxPen& pen = from.GetWxDC().GetPen();
        const wxBrush& brush = from.GetWxDC().GetBrush();
        if (points.size() < 3 || !pen.IsOk() || pen.GetStyle() != wxPENSTYLE_SOLID || !brush.IsOk() ||
            brush.IsTransparent() || !sameMappingUnclipped(from, pens->DC(), size))
            return false;
        std::vector<std::shared_ptr<const VBandState>> fills = FillStyles(from);
        if (fills.empty()) return false;
        auto polygon = std::make_shared<Polygon>();
        polygon->points = points;
        if (!(points.back() == points.front())) polygon->points.push_back(points.front());
        polygon->fills = std::move(fills);
        polygon->outline = Style(from);
        std::tie(polygon->top, polygon->bottom) = RowsReached(points, Reach(pen));
        countRows(polygon->points);
        recording.Defer([polygon, &edges = edges](int band, cairo_t* cr) { FillOn(*polygon, edges, band, cr); });
        return true;
    }
    // What the bands are to stroke, about: of each row of the picture, the
    // legs of the lines that cross it.
    const std::vector<size_t>& GetRowWork() const { return rows; }

private:
    struct Line {
        std::vector<owl::TPoint> pixels;
        std::shared_ptr<const VBandState> style;
        int margin = 0, top = 0, bottom = 0;
    };
    // Past what a join or a cap of the pen reaches (a miter up to five
    // widths at the default limit), and a pixel for the smoothing.
    static int Reach(const wxPen& pen) {
        const int width = std::max(pen.GetWidth(), 1);
        return (pen.GetJoin() == wxJOIN_MITER ? 5 * width : width) + 1;
    }
    // The first and last rows a drawing through the points reaches, `margin` beyond them.
    static std::pair<int, int> RowsReached(const std::vector<owl::TPoint>& points, int margin) {
        const auto [low, high] = std::minmax_element(
            points.begin(), points.end(), [](const owl::TPoint& a, const owl::TPoint& b) { return a.y < b.y; });
        return {low->y - margin, high->y + margin};
    }
    struct Polygon {
        std::vector<owl::TPoint> points;  // closed
        std::vector<std::shared_ptr<const VBandState>> fills;  // one a band
        std::shared_ptr<const VBandState> outline;
        int top = 0, bottom = 0;
    };
    // The context's state with `from`'s pen, as the DC sets it (by stroking
    // nothing in it).
    std::shared_ptr<const VBandState> Style(owl::TDC& from) {
        const wxPen& now = from.GetWxDC().GetPen();
        if (style && pen == now) return style;
        pens->TakePen(from);
        wxGraphicsContext* gc = pens->DC().GetWxDC().GetGraphicsContext();
        gc->StrokePath(nothing);
        pen = now;
        style = Taken(gc);
        return style;
    }
    // The same with `from`'s brush, as the DC sets it to fill a polygon,
    // for each band; a hatched brush's pattern copied for each (see
    // patternCopy), none where it cannot be.
    std::vector<std::shared_ptr<const VBandState>> FillStyles(owl::TDC& from) {
        const wxBrush& now = from.GetWxDC().GetBrush();
        if (!fillStyles.empty() && brush == now) return fillStyles;
        pens->TakeBrush(from);
        wxGraphicsContext* gc = pens->DC().GetWxDC().GetGraphicsContext();
        gc->FillPath(nothing, wxODDEVEN_RULE);
        brush = now;
        const std::shared_ptr<const VBandState> taken = Taken(gc);
        fillStyles.assign(edges.size() - 1, taken);
        if (cairo_pattern_get_type(taken->source.get()) == CAIRO_PATTERN_TYPE_SURFACE)
            for (auto& style : fillStyles) {
                auto own = std::make_shared<VBandState>(*taken);
                own->source = patternCopy(taken->source.get());
                if (!own->source) return fillStyles = {};
                style = std::move(own);
            }
        return fillStyles;
    }
    // The state the DC left, shifted half a pixel onto the pixels' centres
    // where the DC shifts them as it draws, as it does under the bands'
    // unscaled mapping: a brush's hatching is laid from there, too.
    static std::shared_ptr<const VBandState> Taken(wxGraphicsContext* gc) {
        auto state = std::make_shared<VBandState>(VBandState::Of(static_cast<cairo_t*>(gc->GetNativeContext())));
        const double shift = gc->ShouldOffset() ? 0.5 : 0;
        cairo_matrix_translate(&state->matrix, shift, shift);
        return state;
    }
    static void FillOn(const Polygon& polygon, const std::vector<int>& edges, int band, cairo_t* cr) {
        if (polygon.top >= edges[band + 1] || polygon.bottom < edges[band]) return;
        auto trace = [&] {
            const std::vector<owl::TPoint>& p = polygon.points;
            cairo_move_to(cr, p[0].x, p[0].y);
            for (size_t i = 1; i < p.size(); ++i) cairo_line_to(cr, p[i].x, p[i].y);
            cairo_close_path(cr);
        };
        polygon.fills[band]->Apply(cr);
        trace();
        cairo_fill(cr);
        polygon.outline->Apply(cr);
        trace();
        cairo_stroke(cr);
    }
    // One stroke of all the runs near the band, as the whole line was one:
    // where two runs meet, their pixels are covered once, not twice.
    static void Stroke(const Line& line, const std::vector<int>& edges, int band, cairo_t* cr) {
        if (line.top >= edges[band + 1] || line.bottom < edges[band]) return;
        const std::vector<owl::TPoint>& p = line.pixels;
        // Straight into the image's pixels where it can: cairo's stroker
        // costs many times as much on lines of short legs.
        std::uint32_t rgb = 0;
        if (const std::optional<VCoverRows> rows = vCoverRowsOf(cr, *line.style, rgb)) {
            cairo_surface_t* target = cairo_get_target(cr);
            cairo_surface_flush(target);
            VLineCover cover(*rows, line.style->lineWidth);
            vForEachRunNearRows(p, edges[band], edges[band + 1], line.margin,
                                [&](size_t first, size_t last) { cover.AddLegs(p, first, last); });
            cover.Put(rgb);
            cairo_surface_mark_dirty(target);
            return;
        }
        bool styled = false;
        vForEachRunNearRows(p, edges[band], edges[band + 1], line.margin, [&](size_t first, size_t last) {
            if (!styled) line.style->Apply(cr);
            styled = true;
            cairo_move_to(cr, p[first].x, p[first].y);
            for (size_t i = first + 1; i <= last; ++i) cairo_line_to(cr, p[i].x, p[i].y);
        });
        if (styled) cairo_stroke(cr);
    }

    void countRows(const std::vector<owl::TPoint>& pixels) {
        const int last = static_cast<int>(rows.size()) - 1;
        for (size_t i = 1; i < pixels.size(); ++i) {
            const auto [low, high] = std::minmax(pixels[i - 1].y, pixels[i].y);
            for (int y = std::max(low, 0); y <= std::min(high, last); ++y) ++rows[static_cast<size_t>(y)];
        }
    }

    VBandRecording& recording;
    owl::TSize size;
    const std::vector<int>& edges;
    std::vector<size_t> rows;
    cairo_surface_t* pixel;
    std::unique_ptr<VKeptDC> pens;  // sets each pen as the DC does
    wxGraphicsPath nothing;
    wxPen pen;
    std::shared_ptr<const VBandState> style;  // of `pen`
    wxBrush brush;
    std::vector<std::shared_ptr<const VBandState>> fillStyles;  // of `brush`
};

}  // namespace

// The bitmap is a cairo image painted straight onto the shown DC's cairo
// context: no round trip to the display. Where the host lets it, the data
// are drawn on the cores in bands over the background (which has curves, and
// a curve is stroked differently near a band's edge), until an owner asks
// for the DC itself; from there on the paint is drawn straight on the image.
struct VGraphAreaAbstract::Kept {
    Kept(const KeptKey& key, owl::TSize size)
        : key(key), surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.cx, size.cy)) {}
    ~Kept() {
        unfinished.reset();
        cairo_surface_destroy(surface);
    }
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;
    // `rowWork` gives the bands' share of the rows (see VBandRecording) and
    // takes what the lines left to them crossed of each.
    void Draw(owl::TSize size, const std::function<void(owl::TDC&, KeptDrawing&)>& draw,
              std::vector<size_t>& rowWork) {
        cairo_t* context = cairo_create(surface);
        VKeptDC direct(context, size, key.caps, key.offset, key.antialias);
        cairo_destroy(context);
        std::unique_ptr<VBandRecording> recording;
        std::optional<VKeptDC> recorded;
        std::optional<VBandShapes> shapes;
        std::optional<VTextWriter> texts;
        bool played = false;
        KeptDrawing drawing{[&]() -> owl::TDC& {
                                const int threads = VBandPool::Get().GetThreads();
                                // More bands than threads: a band dense with lines does not hold up the rest.
                                recording = std::make_unique<VBandRecording>(surface, threads > 1 ? 2 * threads : 1,
                                                                             rowWork);
                                recorded.emplace(recording->Context(), size, key.caps, key.offset, key.antialias);
                                recorded->TakeSettings(direct.DC());
                                shapes.emplace(*recording, size, key.caps, key.offset, key.antialias);
                                texts.emplace(recorded->DC(), &*recording);
                                return recorded->DC();
                            },
                            [&]() -> owl::TDC& {
                                if (recording && !played) {
                                    Play(*recording, shapes->GetRowWork());
                                    played = true;
                                    direct.TakeSettings(recorded->DC());
                                }
                                return direct.DC();
                            },
                            [&](const std::vector<owl::TPoint>& pixels) {
                                return recording && !played && shapes->Draw(recorded->DC(), pixels);
                            },
                            [&](int x, int y, const std::string& text) {
                                return recording && !played && texts->Write(x, y, text);
                            },
                            [&](const std::vector<owl::TPoint>& points) {
                                return recording && !played && shapes->Fill(recorded->DC(), points);
                            }};
        draw(direct.DC(), drawing);
        if (shapes) rowWork = shapes->GetRowWork();
        if (!recording || played) return;
        // The bands still drawing go on while the owner does (see Finish).
        if (recording->IsStreaming()) unfinished = std::move(recording);
        else Play(*recording, rowWork);
    }
    // The bands' drawing ended and put on the image.
    void Finish() {
        if (!unfinished) return;
        std::unique_ptr<VBandRecording> ending = std::move(unfinished);
        Play(*ending, {});
    }
    // A band whose drawing failed leaves its rows unfinished: the owner
    // draws the picture again the plain way, where a failure is its own.
    void Play(VBandRecording& recording, const std::vector<size_t>& work) {
        try {
            recording.Render(work);
        } catch (...) {
            bandsFailed = true;
        }
    }
    void ShowOn(cairo_t* shown, owl::TSize size) {
        cairo_surface_flush(surface);
        cairo_save(shown);
        cairo_set_source_surface(shown, surface, 0, 0);
        cairo_rectangle(shown, 0, 0, size.cx, size.cy);
        cairo_fill(shown);
        cairo_restore(shown);
    }
    KeptKey key;
    cairo_surface_t* surface;
    std::unique_ptr<VBandRecording> unfinished;
    bool bandsFailed = false;
    // Left for the host to show after the decorations painted after the
    // area (see VGraphHost::ShowLater), with the shown DC's mapping then;
    // forgotten once shown.
    bool late = false, forget = false;
    cairo_matrix_t shownMatrix{};
};

VGraphAreaAbstract::VGraphAreaAbstract(VGraphNode* parent, const VGraphDCManagerPtr& dcManager, bool border)
    : VGraphDecoration(parent, dcManager, border) {}

VGraphAreaAbstract::~VGraphAreaAbstract() = default;

void VGraphAreaAbstract::ForgetKeptPaint() {
    if (kept && kept->late) kept->forget = true;
    else kept.reset();
}

bool VGraphAreaAbstract::HasKeptPaint() const { return kept != nullptr && !kept->forget; }

void VGraphAreaAbstract::ShowKeptPaint(owl::TDC& dc, const std::vector<owl::TRect>& covered) {
    if (!kept || !kept->late) return;
    kept->Finish();
    if (kept->bandsFailed) {
        std::unique_ptr<Kept> plain = DrawKept(kept->key, false);
        plain->late = true;
        plain->forget = kept->forget;
        plain->shownMatrix = kept->shownMatrix;
        kept = std::move(plain);
    }
    const owl::TSize size = kept->key.size;
    const owl::TPoint at = HostOffset();
    const cairo_rectangle_int_t whole{0, 0, size.cx, size.cy};
    cairo_region_t* region = cairo_region_create_rectangle(&whole);
    for (const owl::TRect& r : covered) {
        const cairo_rectangle_int_t off{r.left - at.x, r.top - at.y, r.Width(), r.Height()};
        cairo_region_subtract_rectangle(region, &off);
    }
    cairo_t* shown = cairoOf(dc);
    cairo_save(shown);
    cairo_set_matrix(shown, &kept->shownMatrix);
    for (int i = 0; i < cairo_region_num_rectangles(region); ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(region, i, &r);
        cairo_rectangle(shown, r.x, r.y, r.width, r.height);
    }
    cairo_region_destroy(region);
    cairo_clip(shown);
    kept->ShowOn(shown, size);
    cairo_restore(shown);
    FinishKeptPaint();
}

void VGraphAreaAbstract::FinishKeptPaint() {
    if (!kept || !kept->late) return;
    kept->Finish();
    kept->late = false;
    if (kept->forget) kept.reset();
}

owl::TDC& VGraphAreaAbstract::CurrentDC() const { return *VXCheckPtr(currentDC); }

owl::TDC& VGraphAreaAbstract::GetPaintDC() {
    if (keptDrawing != nullptr) {
        currentDC = &keptDrawing->direct();
        keptDrawing = nullptr;
    }
    return CurrentDC();
}

VGraphAreaAbstract::KeptKey VGraphAreaAbstract::CurrentKeptKey(owl::TDC& dc) const {
    KeptKey key{HostOffset(), GetClientSize(), dcManager->GetColorCount(dc), MappingState(), {}, false, 0};
    for (size_t i = 0; i < key.caps.size(); ++i) key.caps[i] = dc.GetDeviceCaps(kForwardedCaps[i]);
    if (const wxGraphicsContext* gc = dc.GetWxDC().GetGraphicsContext()) {
        key.offset = gc->OffsetEnabled();
        key.antialias = gc->GetAntialiasMode();
    }
    return key;
}

namespace {

// Figures for `height` rows from those for rows of another height, each
// taken from the row at the same place.
std::vector<size_t> stretchedRows(const std::vector<size_t>& rows, int height) {
    if (rows.empty() || rows.size() == static_cast<size_t>(height)) return rows;
    std::vector<size_t> stretched(static_cast<size_t>(std::max(height, 0)));
    for (size_t r = 0; r < stretched.size(); ++r) stretched[r] = rows[r * rows.size() / stretched.size()];
    return stretched;
}

// How far a line drawn on pixels may pass from a pixel it went through: a
// pen a pixel wide still reaches into every pixel it did (0.4 from its
// centre), and the staircase that whole pixels make of a slanting line is
// taken in.
constexpr double kPixelTolerance = 0.9;

// Whether a bitmap copied onto the DC keeps its pixels: a screen or bitmap DC drawn through cairo, no scaling.
bool copiesPixels(owl::TDC& dc) {
    if (dynamic_cast<owl::TPrintDC*>(&dc) != nullptr || cairoOf(dc) == nullptr) return false;
    double ux = 0, uy = 0, lx = 0, ly = 0;
    dc.GetWxDC().GetUserScale(&ux, &uy);
    dc.GetWxDC().GetLogicalScale(&lx, &ly);
    return ux == 1 && uy == 1 && lx == 1 && ly == 1;
}

// A solid line straight into the pixels of the image the DC draws on, as
// the bands draw it (VLineCover); false where the DC cannot have it so.
bool coverPolyline(owl::TDC& dc, const std::vector<owl::TPoint>& pixels) {
    wxGraphicsContext* gc = dc.GetWxDC().GetGraphicsContext();
    if (gc == nullptr) return false;
    cairo_t* cr = static_cast<cairo_t*>(gc->GetNativeContext());
    // The pen's settings as the DC strokes with it, taken by stroking nothing.
    gc->StrokePath(gc->CreatePath());
    VBandState style = VBandState::Of(cr);
    const double shift = gc->ShouldOffset() ? 0.5 : 0;
    cairo_matrix_translate(&style.matrix, shift, shift);
    std::uint32_t rgb = 0;
    const std::optional<VCoverRows> rows = vCoverRowsOf(cr, style, rgb);
    if (!rows) return false;
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_surface_flush(target);
    VLineCover cover(*rows, style.lineWidth);
    cover.AddLegs(pixels, 0, pixels.size() - 1);
    cover.Put(rgb);
    cairo_surface_mark_dirty(target);
    return true;
}

}  // namespace

void VGraphAreaAbstract::Paint(owl::TDC& dc, bool, const owl::TRect&) {
    if (paintNesting > 0)
        return;  // a paint started from within the owner's drawing
    const owl::TSize size = GetClientSize();
    // A transparent area shows what lies under it, which the bitmap would not follow.
    const bool keep =
        !IsTransparent() && size.cx > 0 && size.cy > 0 && copiesPixels(dc) && GetHost().KeepsDataPaint(*this);
    if (!keep) {
        kept.reset();
        PaintDrawn(dc);
        return;
    }
    const KeptKey key = CurrentKeptKey(dc);
    if (!kept || !(kept->key == key)) {
        kept.reset();
        // Lines cross the rows much as they did in the last paint, at its height.
        rowWork = stretchedRows(rowWork, size.cy);
        kept = DrawKept(key, GetHost().DrawsDataInBands(*this));
        if (kept->unfinished && GetHost().ShowLater(*this)) {
            kept->late = true;
            cairo_get_matrix(cairoOf(dc), &kept->shownMatrix);
            return;
        }
    }
    kept->Finish();
    if (kept->bandsFailed) kept = DrawKept(key, false);
    kept->ShowOn(cairoOf(dc), size);
}

std::unique_ptr<VGraphAreaAbstract::Kept> VGraphAreaAbstract::DrawKept(const KeptKey& key, bool bands) {
    const owl::TSize size = key.size;
    auto fresh = std::make_unique<Kept>(key, size);
    fresh->Draw(
        size,
        [&](owl::TDC& drawn, KeptDrawing& drawing) {
            drawn.FillRect({0, 0, size.cx, size.cy}, owl::TBrush(dcManager->GetBackgroundColor()));
            PaintDrawn(drawn, bands ? &drawing : nullptr);
        },
        rowWork);
    return fresh;
}

void VGraphAreaAbstract::PaintDrawn(owl::TDC& dc, KeptDrawing* drawing) {
    ++drawnPaints;
    ++paintNesting;
    currentDC = &dc;
    try {
        dcManager->GetPalette(dc);
        PaintBackground(dc);
        owl::TDC& data = drawing ? drawing->bands() : dc;
        currentDC = &data;
        keptDrawing = drawing;
        GetHost().PaintData(*this, data);
    } catch (...) {
        currentDC = nullptr;
        keptDrawing = nullptr;
        --paintNesting;
        throw;
    }
    currentDC = nullptr;
    keptDrawing = nullptr;
    --paintNesting;
}

void VGraphAreaAbstract::DrawSegments(const TDPointArray& starts, const TDPointArray& ends, uint8_t series,
                                      double gap) {
    owl::TDC& dc = CurrentDC();
    vAssert(starts.size() == ends.size());
    dcManager->Select(dc, series);
    try {
        for (size_t i = 0; i < starts.size(); ++i)
            DrawSegment(starts[i].x, starts[i].y, ends[i].x, ends[i].y, gap);
    } catch (...) {
        dcManager->Deselect(dc);
        throw;
    }
    dcManager->Deselect(dc);
}

void VGraphAreaAbstract::DrawPolyline(const TDPointArray& points, uint8_t series) {
    owl::TDC& dc = CurrentDC();
    std::vector<owl::TPoint> pixels = PolylinePixels(points);
    if (pixels.size() < 2) return;
    dcManager->Select(dc, series);
    const std::optional<owl::TPen>& pen = dcManager->GetSelectedPen();
    const bool solid = pen && pen->Style == owl::PS_SOLID;
    pixels = vMergePixelRuns(pixels, solid);
    // On a device of pixels a solid line needs no leg shorter than what it
    // shows; a printout keeps every point, and dashes their layout.
    if (solid && copiesPixels(dc)) pixels = vSimplifyPixels(pixels, kPixelTolerance);
    // A line that stays on one pixel is still drawn, as a point.
    if (pixels.size() == 1) pixels.push_back(pixels.front());
    if (keptDrawing == nullptr || !keptDrawing->polyline(pixels))
        if (!solid || !copiesPixels(dc) || !coverPolyline(dc, pixels))
            dc.Polyline(pixels.data(), static_cast<int>(pixels.size()));
    dcManager->Deselect(dc);
}

void VGraphAreaAbstract::FillOutline(const std::vector<owl::TPoint>& outline, owl::TColor colour, int hatch) {
    owl::TDC& dc = CurrentDC();
    dc.SelectObject(owl::TPen(colour, 1, owl::PS_SOLID));
    owl::SelectHatchBrush(dc, colour, hatch);
    if (keptDrawing == nullptr || !keptDrawing->polygon(outline))
        dc.Polygon(outline.data(), static_cast<int>(outline.size()));
    dc.RestoreBrush();
    dc.RestorePen();
}

owl::TRect VGraphAreaAbstract::LabelBox(int, int, const std::string&) { return {}; }

void VGraphAreaAbstract::DrawLabelAt(const owl::TPoint& at, const std::string& text) { WriteText(at.x, at.y, text); }

void VGraphAreaAbstract::WriteText(int x, int y, const std::string& text) {
    if (keptDrawing == nullptr || !keptDrawing->text(x, y, text)) CurrentDC().TextOut(x, y, text);
}

void VGraphAreaAbstract::DrawCenteredText(const std::string& text, int screen) {
    owl::TDC& dc = CurrentDC();
    owl::TRect window = GetWindowRect();
    VGraphFontManager f;
    bool fitted = VGraphFontSizer(window.Size(), static_cast<int>(text.size()), screen).FitText(0, text, f, 50, 2);
    if (fitted)
        dc.SelectObject(f.MakeFont());
    int inset = border ? 1 : 0;
    owl::TRect r{-inset, -inset, window.Width() - inset, window.Height() - inset};
    dc.DrawText(text, r, owl::DT_SINGLELINE | owl::DT_VCENTER | owl::DT_CENTER);
    if (fitted)
        dc.RestoreFont();
}
