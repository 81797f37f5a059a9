/*
 * Builds, places and refreshes one plot inside a host, leaving what differs between kinds to
 * MakeArea, MakeDecorations, RefreshKind and DrawKind. Build comes first and runs once: it adopts
 * the decorations, places them, creates them and has their texts read. Later changes go through
 * Refresh, which rewrites the captions and invalidates the area; the paint then arrives in
 * DrawData, and Draw, DrawLines and Label note in drawn_ what they put on the area. Curve
 * visibility, the last projection failure and the mask notice are file-level state shared by all
 * plots.
 */
#include "win/apps/trelvun/epoch/plots/epochplot.h"

#include <array>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "indep/almanac/almanac/almanac.h"
#include "indep/convert/hlpangle.h"
#include "indep/except/vxbase.h"
#include "indep/project/coordinate.h"
#include "win/apps/trelvun/epoch/epochtexts.h"
#include "win/apps/trelvun/epoch/plots/epochdcm.h"
#include "win/apps/trelvun/epoch/plots/plottexts.h"
#include "win/apps/trelvun/epoch/pressat.h"
#include "win/project/hlpprojc.h"
#include "win/wingraph/ruler.h"

namespace {

// The view factory holds its own constant with the same text, so the two have to change together.
constexpr const char* kProgramVersion = "4.21";
// Indexed by curve number and shared, so hiding a curve in one plot hides it for every plot that
// asks.
std::array<bool, 5> curveShown{true, true, true, true, true};

// The last position the display projection could not show, shared by all
// plots, so that one failure is told once.
struct {
    VCoordinate coordinate;
    // -1 means no failure is remembered; PositionText uses -2 for a projection that could not be
    // read.
    int id = -1;
} projectionFailure;

// Shared by all plots, so that one change of the mask to 90 is told once.
struct {
    // True while a change to 90 is still to be told.
    bool pending = false;
    // Counts the calls in a row that found the mask at 90; any other mask sets it back to 0.
    int changes = 0;
} maskNotice;

// Layout units of the window toolkit: v units are (v * h + 4) / 8 pixels
// for a font h pixels high.
int units(int v) {
    // Adding 4 before dividing by 8 rounds to the nearest pixel. With a height of 16, units(1) is
    // 20 / 8 = 2 and units(4) is 68 / 8 = 8.
    constexpr int kFontHeight = 16;
    return (v * kFontHeight + 4) / 8;
}

// Cuts the fraction off: 62 percent of 1024 is 634.88 and gives 634.
int percent(int value, double p) { return static_cast<int>(value * p / 100.0); }

template <class... Args>
std::string formatted(const char* format, Args... args) {
    // Longer results are cut at 511 characters. The arguments pass through C varargs, so strings
    // must come as char pointers and each type must fit the format text.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

}  // namespace

VEpochPlot::VEpochPlot(VEpochProjectAbstract& project, VEpochDocument& document, int onScreen,
                       std::string baseTitle)
    : project_(project), document_(document), onScreen_(onScreen), baseTitle_(std::move(baseTitle)) {}

VEpochPlot::~VEpochPlot() = default;

// A curve outside 0 to 4 throws, a negative one too, because the cast turns it into a huge index.
bool VEpochPlot::IsCurveShown(int curve) { return curveShown.at(static_cast<size_t>(curve)); }

void VEpochPlot::ShowCurve(int curve, bool shown) { curveShown.at(static_cast<size_t>(curve)) = shown; }

VGraphFontPtr VEpochPlot::Font(int slot) {
    if (slot < 0 || slot > 4) vThrowAssert(__FILE__, __LINE__);
    if (fonts_[slot].Get() == nullptr) fonts_[slot] = VGraphFontPtr(new VGraphFontManager);
    return fonts_[slot];
}

void VEpochPlot::Build(VGraphHost& host, owl::TSize size) {
    // A second Build would adopt a second tree into the host, so it is refused, as is an empty
    // size, before anything is made.
    if (host_ != nullptr || size.cx <= 0 || size.cy <= 0) vThrowAssert(__FILE__, __LINE__);
    host_ = &host;
    // A width of 0 stands for a screen size not yet set; the default has to be there before the
    // decorations are made.
    if (host.GetScreenSize().cx == 0) host.SetScreenSize({1280, 1024});
    const VGraphDCManagerPtr plain = vPlainManager();
    auto caption = [&](int font, const std::string& text, unsigned align) {
        return host.Adopt(std::make_unique<VGraphDecorationHCaption>(&host, plain, Font(font), text, align,
                                                                     onScreen_, false));
    };
    // Made first, because the scales that MakeDecorations may add are given area_.
    area_ = MakeArea(host);
    titleCaption_ = caption(0, baseTitle_, owl::TA_CENTER);
    programCaption_ = caption(1, sProgramName() + " " + kProgramVersion, owl::TA_LEFT);
    fileCaption_ = caption(1, "", owl::TA_RIGHT);
    if (HasTimeCaption()) timeCaption_ = caption(1, "", owl::TA_CENTER);
    coordCaption_ = caption(1, "", owl::TA_CENTER);
    siteCaption_ = caption(1, lpszPlotText(kPlotTextSitePlaceholder), owl::TA_LEFT);
    maskCaption_ = caption(1, lpszPlotText(kPlotTextMaskPlaceholder), owl::TA_RIGHT);
    MakeDecorations(host);
    // A host too small for the axes' labels gets the whole tree all the same;
    // its texts are read at the first size that holds them.
    std::exception_ptr tooSmall;
    try {
        Place(size);
    } catch (const VXRuler&) {
        tooSmall = std::current_exception();
    }
    // Runs even after a failed placement, so that the tree is complete when the exception goes on
    // to the caller.
    for (const auto& child : host.GetChildren()) child->Create();
    const VEpochSite site = document_.SelectSite();
    // Obstructions start out shown whenever the selected site has any.
    hasObstructions_ = site.obstructions.GetCount() > 0;
    showObstructions_ = hasObstructions_;
    // Follows the adoption of all children, since the count is passed to the children present at
    // the time.
    SetColorCount(project_.GetColorCount());
    // Must come before the rethrow: when the host was too small, this is what makes the next
    // successful Place read the texts.
    unread_ = true;
    // The plot stays built at this point, so the caller goes on with Place at a larger size and
    // must not call Build again.
    if (tooSmall) std::rethrow_exception(tooSmall);
    Refresh();
}

VGraphDecorationHScale* VEpochPlot::MakeTimeScale(VGraphHost& host) {
    const VSkyvaneParameters p = project_.GetComputationParameters();
    return MakeHScale(host, std::make_unique<VTimeScaleParameters>(area_, GPSINTERVAL(p.begin, p.end), 0, "", true,
                                                                   true, 0, onScreen_));
}

VGraphDecorationHScale* VEpochPlot::MakeHScale(VGraphHost& host, std::unique_ptr<VScaleParameters> params) {
    auto scale = std::make_unique<VGraphDecorationHScale>(&host, vPlainManager(), Font(3), Font(2), std::move(params),
                                                          false, 1);
    scale->SetTransparent();
    return host.Adopt(std::move(scale));
}

VGraphDecorationVScale* VEpochPlot::MakeVScale(VGraphHost& host, std::unique_ptr<VScaleParameters> params,
                                               int labelFont) {
    auto scale = std::make_unique<VGraphDecorationVScale>(&host, vPlainManager(), Font(labelFont), Font(2),
                                                          std::move(params), false, 1);
    scale->SetTransparent();
    return host.Adopt(std::move(scale));
}

// Build doesn't call this itself. It has to run after the scale members are set, because it links
// only those that exist by then.
void VEpochPlot::AttachScales() {
    auto* coord = dynamic_cast<VGraphAreaCoord*>(area_);
    if (coord == nullptr) return;
    if (hScale_) coord->SetHScale(hScale_);
    if (vScale_) coord->SetVScale(vScale_);
}

// Lays everything out around a centred area of 80 by 62 percent. For 1000 by 800 the area is
// (100,152) to (900,648), the program caption takes y 4 to 36 and the bottom row y 764 to 796.
void VEpochPlot::Place(owl::TSize s) {
    if (host_ == nullptr) vThrowAssert(__FILE__, __LINE__);
    const int W = s.cx, H = s.cy;
    const int aw = percent(W, 80), ah = percent(H, 62);
    // The right and bottom edges are the left and top plus the size, so an odd leftover pixel goes
    // to the margin and doesn't change the area: at a width of 1001 the margins are 100 and 101.
    const owl::TRect area{(W - aw) / 2, (H - ah) / 2, (W - aw) / 2 + aw, (H - ah) / 2 + ah};
    const int line = percent(H, 4);
    const int centre = (area.left + area.right) / 2;
    const owl::TRect program{area.left, units(2), centre, units(2) + line};
    const owl::TRect site{area.left, H - units(2) - line, area.left + percent(W, 15), H - units(2)};
    // Starts units(4), or 8 pixels, inside the site caption's right edge, so the two overlap
    // slightly; the mask caption overlaps this one by 2 in the same way.
    const owl::TRect coord{site.right - units(4), site.top, site.right - units(4) + percent(W, 55), site.bottom};
    const owl::TRect time{area.left, coord.top - line, area.right, coord.top};
    area_->MoveWindow(area);
    programCaption_->MoveWindow(program);
    fileCaption_->MoveWindow({program.right, program.top, area.right, program.bottom});
    titleCaption_->MoveWindow({area.left, program.bottom, area.right, area.top - units(1)});
    if (legend_) legend_->MoveWindow({area.right - units(1), area.top, W - units(2), area.bottom});
    if (timeCaption_) timeCaption_->MoveWindow(time);
    // Spans the full host width, not just the area's, and ends at the time caption if there is
    // one, otherwise at the bottom row. In the example above that is y 732 or 764.
    if (hScale_) hScale_->MoveWindow({0, area.bottom, W, timeCaption_ ? time.top : coord.top});
    if (vScale_) vScale_->MoveWindow({units(2), 0, area.left, H});
    siteCaption_->MoveWindow(site);
    coordCaption_->MoveWindow(coord);
    maskCaption_->MoveWindow({coord.right - units(1), site.top, area.right, site.bottom});
    // Reached only when every window took its new place. A ruler that throws on the way leaves the
    // texts for a later size.
    if (unread_) Refresh();
}

void VEpochPlot::SetShowObstructions(bool show) {
    showObstructions_ = show;
    Refresh();
}

// Reads the site's obstructions again and drops the earlier choice to show or hide them. Both
// flags are set before Refresh, because the title suffix depends on them.
void VEpochPlot::ResetObstructions() {
    hasObstructions_ = document_.SelectSite().obstructions.GetCount() > 0;
    showObstructions_ = hasObstructions_;
    Refresh();
}

// Answers true for the first call that sees the mask at 90. A second call, from another plot or a
// repeated change, raises the count to 2 and gets false, but leaves the notice pending for the
// next plot that opens.
bool VEpochPlot::NothingToPlotAfterChange(const VSkyvaneParameters& parameters) {
    if (!ToldMaskChanges()) return false;
    if (parameters.elevationMask == 90) {
        maskNotice.pending = true;
        ++maskNotice.changes;
    } else {
        // Any other mask starts over, so a later change to 90 is told again.
        maskNotice = {};
    }
    if (!maskNotice.pending || maskNotice.changes != 1) return false;
    maskNotice.pending = false;
    return true;
}

bool VEpochPlot::NothingToPlotAtOpening() {
    const VSkyvaneParameters p = project_.GetComputationParameters();
    // Even with data to plot, a pending notice at mask 90 still has to be told; telling it here
    // uses it up.
    if (HasDataToPlot() && !(p.elevationMask == 90 && maskNotice.pending)) return false;
    maskNotice.pending = false;
    return true;
}

void VEpochPlot::SetColorCount(int count) {
    if (count < 2) count = 2;
    // A count given before Build is dropped, not stored; Build asks the project for it instead.
    if (count == colorCount_ || host_ == nullptr) return;
    colorCount_ = count;
    for (const auto& child : host_->GetChildren()) child->SetColorCount(count);
}

// Stops at the first child that answers true; the children after it are not asked.
bool VEpochPlot::QueryNewPalette() {
    if (host_ == nullptr) return false;
    for (const auto& child : host_->GetChildren())
        if (child->QueryNewPalette()) return true;
    return false;
}

void VEpochPlot::PaletteChanged() {
    if (host_ == nullptr) return;
    for (const auto& child : host_->GetChildren()) child->PaletteChanged(nullptr);
}

void VEpochPlot::Refresh() {
    if (host_ == nullptr) return;
    UpdateTexts();
    RefreshKind();
    // Cleared only after both steps succeed, so if one throws during a delayed read, the next
    // Place tries again.
    unread_ = false;
    area_->Invalidate(true);
}

void VEpochPlot::UpdateTexts() {
    const VSkyvaneParameters p = project_.GetComputationParameters();
    title_ = baseTitle_ + (showObstructions_ ? lpszPlotText(kPlotTextObstructionSuffix) : "");
    titleCaption_->SetText(title_);
    VAlmanac almanac;
    const bool haveAlmanac = project_.GetAlmanac(almanac);
    std::string file;
    if (haveAlmanac) {
        // Only the file name is shown, without its folder.
        file = lpszPlotText(kPlotTextFile) + std::filesystem::path(almanac.GetName()).filename().string();
        // When the almanac applies, so an almanac far from the span shows on the plot.
        if (const std::string issued = sAlmanacIssueText(almanac); !issued.empty()) file += " (" + issued + ")";
    }
    // Set without an almanac too, which clears the name of an earlier one.
    fileCaption_->SetText(file);
    const VEpochSite site = document_.SelectSite();
    status_ = StatusTexts(p, site.name, timeCaption_ != nullptr);
    if (timeCaption_) timeCaption_->SetText(status_.span);
    maskCaption_->SetText(status_.mask);
    coordCaption_->SetText(PositionText(site.position));
    siteCaption_->SetText(site.name);
}

// Gives the position in the display projection and falls back to the unconverted site position
// when there is none or the conversion throws.
std::string VEpochPlot::PositionText(const VSitePosition& site) const {
    // Longitude goes in as x and latitude as y, which is why the geographic branch passes y before
    // x.
    const VCoordinate wgs84(site.longitude, site.latitude, site.height);
    int id = -2;  // the display projection could not even be read
    try {
        const std::unique_ptr<VProjectionConversionHelper> display = project_.GetDisplayProjection();
        if (display) {
            id = display->GetDefinitionId();
            VCoordinate shown;
            std::string text;
            if (display->IsGeographic()) {
                display->ConvertToDatum(&wgs84, &shown);
                text = GeographicText({shown.y, shown.x, shown.z});
            } else {
                display->ConvertToProjection(&wgs84, &shown);
                text = formatted(lpszPlotText(kPlotTextGridX), shown.x) +
                       formatted(lpszPlotText(kPlotTextGridY), shown.y) +
                       formatted(lpszPlotText(kPlotTextHeight), shown.z);
            }
            // A success forgets the earlier failure, so the same one is warned about again if it
            // comes back.
            projectionFailure.id = -1;
            return text;
        }
    } catch (const OrbelleException& e) {
        // Warns only when the position or the projection differs from the last failure, so several
        // plots refreshing for one site give one warning. The record is written before the warning
        // is shown, so a refresh in the meantime finds it already noted.
        if (!(wgs84 == projectionFailure.coordinate) || id != projectionFailure.id) {
            projectionFailure.coordinate = wgs84;
            projectionFailure.id = id;
            document_.GetUserInterface().ShowWarning(formatted(lpszPlotText(kPlotTextCannotProject),
                                                               e.Describe().c_str()));
        }
    }
    return GeographicText(site);
}

std::string VEpochPlot::GeographicText(const VSitePosition& site) {
    auto angle = [](double radians, VEpochPlotTextId format, VEpochPlotTextId positive, VEpochPlotTextId negative) {
        std::string d, m, s, sign;
        vRadToDMSText(d, m, s, sign, radians, kAngleGeneric, nullptr, 5, true);
        // Zero counts as positive and gets the north or east letter.
        const char* letter = lpszPlotText(radians < 0 ? negative : positive);
        // The letter already tells the direction, so -33 degrees shows as 33 with the south
        // letter.
        if (!d.empty() && d[0] == '-') d.erase(0, 1);
        return formatted(lpszPlotText(format), letter, d.c_str(), m.c_str(), s.c_str());
    };
    return angle(site.latitude, kPlotTextLatitude, kPlotTextNorth, kPlotTextSouth) +
           angle(site.longitude, kPlotTextLongitude, kPlotTextEast, kPlotTextWest) +
           formatted(lpszPlotText(kPlotTextHeight), site.height);
}

void VEpochPlot::UpdateTimeScale(const VSkyvaneParameters& parameters) {
    if (hScale_ == nullptr) return;
    const GPSINTERVAL span(parameters.begin, parameters.end);
    // An unchanged span leaves the scale alone.
    if (!(hScale_->GetParams().GetInterval() == span)) hScale_->SetInterval(span);
}

VSatelliteSet VEpochPlot::GetUsableSatellites(const VSkyvaneParameters& parameters) const {
    VSatelliteSet usable = parameters.satellites;
    VAlmanac almanac;
    if (!project_.GetAlmanac(almanac)) return usable;
    for (uint8_t slot = 1; slot <= 61; ++slot) {
        // Validity is tested first, so health is asked only for slots that have a record.
        if (!almanac.IsValid(slot)) usable.Remove(slot);
        else if (parameters.skipUnhealthy && !almanac.IsHealthy(slot)) usable.Remove(slot);
    }
    return usable;
}

bool VEpochPlot::HasDataToPlot() const {
    const VSkyvaneParameters p = project_.GetComputationParameters();
    const VSatelliteSet usable = GetUsableSatellites(p);
    const VPresentSatellite present(Epochs().release(), &usable, p.elevationMask, true);
    for (uint8_t slot = 1; slot <= 61; ++slot)
        if (present.GetSet().Contains(slot)) return true;
    return false;
}

void VEpochPlot::UpdateSatelliteLegend(const VSkyvaneParameters& parameters) {
    if (legend_ == nullptr) return;
    const VSatelliteSet usable = GetUsableSatellites(parameters);
    const VPresentSatellite present(Epochs().release(), &usable, parameters.elevationMask, true);
    auto items = std::make_unique<VLegendBoxItems>();
    // Lists every usable satellite, present or not. With 3 and 7 usable and only 7 present, item 3
    // gets false and item 7 gets true.
    for (uint8_t slot = 1; slot <= 61; ++slot)
        if (usable.Contains(slot)) items->push_back({present.GetSet().Contains(slot), sSatelliteName(slot), slot});
    legend_->SetItems(std::move(items));
}

std::unique_ptr<VEpochIterator> VEpochPlot::Epochs() const {
    // While the document computes, the plot shows nothing rather than epochs being replaced.
    if (VComputingEpochs::IsComputing()) return std::make_unique<VEpochIterator>(std::make_shared<VEpochList>());
    return document_.CreateEpochIterator();
}

void VEpochPlot::DrawData(VGraphAreaAbstract& area) {
    if (&area != area_) return;
    // Emptied before the test for a running computation, so the record matches the blank plot that
    // such a paint leaves.
    drawn_ = VDrawnRecord{};
    if (VComputingEpochs::IsComputing()) return;
    DrawKind(area);
}

void VEpochPlot::Draw(VGraphAreaAbstract& area, const TDPointArray& starts, const TDPointArray& ends,
                      uint8_t series) {
    // Entry i of both arrays forms one segment, so the lengths must agree.
    if (starts.size() != ends.size()) vThrowAssert(__FILE__, __LINE__);
    drawn_.series.push_back({series, starts, ends});
    area.DrawSegments(starts, ends, series, -1);
}

// Joins segments that meet end to start into polylines. Starts A, B, D with ends B, C, E give the
// line A-B-C, then the line D-E.
void VEpochPlot::DrawLines(VGraphAreaAbstract& area, const TDPointArray& starts, const TDPointArray& ends,
                           uint8_t series) {
    if (starts.size() != ends.size()) vThrowAssert(__FILE__, __LINE__);
    TDPointArray line;
    auto flush = [&] {
        // A single point, left by a segment of zero length with no neighbour, is neither recorded
        // nor drawn.
        if (line.size() > 1) {
            VDrawnSeries legs{series, {}, {}, true};
            // The line is recorded as its legs: three points A, B, C become starts A, B and ends
            // B, C.
            legs.starts.assign(line.begin(), line.end() - 1);
            legs.ends.assign(line.begin() + 1, line.end());
            drawn_.series.push_back(std::move(legs));
            area.DrawPolyline(line, series);
        }
        line.clear();
    };
    for (size_t i = 0; i < starts.size(); ++i) {
        // A start that is not exactly the last point means a gap, so the line so far is finished
        // first.
        if (!line.empty() && !(line.back() == starts[i])) flush();
        if (line.empty()) line.push_back(starts[i]);
        if (!(starts[i] == ends[i])) line.push_back(ends[i]);
    }
    // The last line has no following gap to end it, so it is finished here.
    flush();
}

void VEpochPlot::Label(VGraphAreaAbstract& area, int x, int y, const std::string& text) {
    drawn_.labels.push_back({x, y, text});
    area.DrawLabel(x, y, text);
}
