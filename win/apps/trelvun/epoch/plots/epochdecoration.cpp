/*
 * Lays out an epoch plot's captions, scales and legend, fills them and keeps them in step with the
 * project. The first non-empty size, from EvSize or Paint, builds the tree through the factory;
 * later sizes go to ArrangeDecorations. Project changes arrive through Find and end in
 * ReadProject, which raises reading_, fills the texts, lets the kind read its data and invalidates
 * the plot area. PaintData starts a new drawn_ record; Draw, DrawLines and Label add to it, and
 * Label also consults it to keep names apart.
 */
#include "win/apps/trelvun/epoch/plots/epochdecoration.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "indep/almanac/almanac/almanac.h"
#include "indep/convert/hlpangle.h"
#include "indep/except/vxbase.h"
#include "indep/project/coordinate.h"
#include "platform/ui/commandenabler.h"
#include "platform/ui/messagebox.h"
#include "win/apps/trelvun/epoch/epochtexts.h"
#include "win/apps/trelvun/epoch/plots/epochfactory.h"
#include "win/apps/trelvun/epoch/plots/plotcmds.h"
#include "win/apps/trelvun/epoch/plots/plotframe.h"
#include "win/apps/trelvun/epoch/plots/plottexts.h"
#include "win/apps/trelvun/epoch/pressat.h"
#include "win/project/hlpprojc.h"
#include "win/wingraph/ruler.h"

namespace {

// The last position the display projection could not show, shared by all
// plots, so that one failure is told once.
struct {
    VCoordinate coordinate;
    // -1 means that no failure is remembered; PositionText stores -2 when it failed before it had
    // the projection's id.
    int id = -1;
} projectionFailure;

// Shared by all plots, so that one change of the mask to 90 is told once.
struct {
    // True while a change to 90 has been heard and not yet told; a plot opening meanwhile tells it
    // and clears this.
    bool pending = false;
    // Counts the notifications with mask 90 since the last one with another mask. Three plots
    // hearing one change bring it to 3, and the message appears at 1.
    int changes = 0;
} maskNotice;

// Layout units of the window toolkit: v units are (v * h + 4) / 8 pixels
// for a font h pixels high.
int units(int v) {
    // With 16 the results are units(1) = 20 / 8 = 2, units(2) = 36 / 8 = 4 and units(4) = 68 / 8 =
    // 8 pixels.
    constexpr int kFontHeight = 16;
    return (v * kFontHeight + 4) / 8;
}

// The cast drops the fraction: percent(1001, 80) is 800, not 801.
int percent(int value, double p) { return static_cast<int>(value * p / 100.0); }

// The margin on paper on every side, as a share of the page's width: about a
// third of an inch on A4 and Letter, beyond a printer's unprintable edge.
constexpr double kPaperMarginPercent = 4;

// The arguments go through C varargs, so they must match the format's conversions exactly, and
// strings must be passed as c_str().
template <class... Args>
std::string formatted(const char* format, Args... args) {
    // Longer results are cut to 511 characters and still end in a null.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

owl::TMsgId TellNothingToPlotMessage() {
    // Registered at the first call and kept, so that the message SetupWindow posts and the entry
    // in Find's table carry the same id.
    static const owl::TMsgId id = owl::RegisterWindowMessage("Orbelle.EpochPlot.NothingToPlot");
    return id;
}

}  // namespace

VEpochGraphDecoration::VEpochGraphDecoration(owl::TDocument& projectDocument, owl::TWindow* parent,
                                             VEpochProjectAbstract& project, VEpochDocument& document, int onScreen,
                                             std::string baseTitle)
    : VEpochGraphView(projectDocument, parent, project, document), onScreen_(onScreen),
      baseTitle_(std::move(baseTitle)) {}

VEpochGraphDecoration::~VEpochGraphDecoration() = default;

bool VEpochGraphDecoration::Find(owl::TEventInfo& info) {
    using V = VEpochGraphDecoration;
    // Built once and shared by all views of this class: the entries hold member pointers, and Find
    // applies them to the view at hand.
    static const owl::TResponseTable table{
        owl::OnCommand(CM_OBSTRUCTIONS, &V::CmObstructions),
        owl::OnCommandEnable(CM_OBSTRUCTIONS, &V::CeObstructions),
        owl::OnViewNotify(kPlotAlmanacChanged, &V::VnAlmanac),
        owl::OnViewNotify(kPlotParametersChanged, &V::VnParameters),
        owl::OnViewNotify(kPlotSiteChanged, &V::VnSite),
        owl::OnViewNotify(kPlotGeneralChanged, &V::VnGeneral),
        owl::OnViewNotify(kPlotProjectionChanged, &V::VnTexts),
        owl::OnViewNotify(kPlotQueryPalette, &V::VnQueryPalette),
        owl::OnViewNotify(kPlotPaletteChanged, &V::VnPaletteChanged),
        owl::OnViewNotify(kPlotTimeChanged, &V::VnTexts),
        owl::OnMessage(TellNothingToPlotMessage(), &V::EvTellNothingToPlot),
    };
    // This table is asked first, so the base sees just the events that it did not take.
    return table.Find(*this, info) || VEpochGraphView::Find(info);
}

void VEpochGraphDecoration::SetupWindow() {
    VEpochGraphView::SetupWindow();
    // The menu and the frame's caption are set only when the parent is a plot frame; under another
    // parent the view does without both.
    if (auto* frame = dynamic_cast<VGraphicViewMDIChild*>(GetParent())) {
        SetViewMenu(new owl::TMenuDescr(PlotFrameMenu(uPlotFrameMenuId(GetKind()))));
        frame->ShowKind(GetKind(), GetCaption());
        if (GetViewMenu()) frame->SetMenuDescr(*GetViewMenu());
    }
    // Told once the window is up, so that the message has an owner on the screen.
    PostMessage(TellNothingToPlotMessage());
}

// The tree can be built once and needs a non-empty size; anything else asserts. BuildOnce is the
// variant that quietly ignores such calls. A VXRuler leaves here only after the tree is complete,
// so the caller can keep the view and place it again later.
void VEpochGraphDecoration::Build(owl::TSize size) {
    if (IsBuilt() || size.cx <= 0 || size.cy <= 0) vThrowAssert(__FILE__, __LINE__);
    SetClientSize(size);
    // A view with no screen size set gets this one before the factory and the layout run.
    if (GetScreenSize().cx == 0) SetScreenSize({1280, 1024});
    VEpochGraphFactory(onScreen_).Build(*this, GetKind());
    // A host too small for the axes' labels gets the whole tree all the same;
    // its texts are read at the first size that holds them.
    std::exception_ptr tooSmall;
    // unread_ is still false here, so this first placing does not read the project. The reading
    // waits until the children are created and the obstruction flags and colours are set.
    try {
        ArrangeDecorations(size);
    } catch (const VXRuler&) {
        // Kept instead of passed on, so that the steps below still run; it is thrown again once
        // unread_ is set.
        tooSmall = std::current_exception();
    }
    for (const auto& child : VGraphNode::GetChildren()) child->Create();
    hasObstructions_ = document_.SelectSite().obstructions.GetCount() > 0;
    // A print view keeps the screen's choice it was given.
    if (onScreen_ == 1) showObstructions_ = hasObstructions_;
    // colorCount_ starts at -1 and the count is raised to at least 2, so this first call reaches
    // the children.
    ApplyColorCount(project_.GetColorCount());
    // Must be set before the rethrow: it makes the next placing that succeeds read the project.
    // ReadProject clears it.
    unread_ = true;
    if (tooSmall) std::rethrow_exception(tooSmall);
    ReadProject();
}

// Quiet on an empty size and on a tree already built, so that EvSize and Paint can both call it in
// whichever order they come.
void VEpochGraphDecoration::BuildOnce(owl::TSize size) {
    if (IsBuilt() || size.cx <= 0 || size.cy <= 0) return;
    Build(size);
}

// Works from the outside in: the plot area is centred, and the captions and scales take the strips
// around it. On a 1000 x 800 screen the area is 100..900 by 152..648, a text line is 32 high, the
// site row is 764..796 and the time row 732..764. Moving a scale may throw VXRuler when its labels
// do not fit.
void VEpochGraphDecoration::ArrangeDecorations(owl::TSize s) {
    if (!IsBuilt()) vThrowAssert(__FILE__, __LINE__);
    // On paper the whole plot (captions, tick labels, legend) keeps off the
    // edges that printers cannot reach: it is laid out inside the margins.
    const int margin = onScreen_ == 0 ? std::max(units(2), percent(s.cx, kPaperMarginPercent)) : 0;
    // On paper 4 percent of the width counts on all four sides; below 100 pixels of width the
    // floor of units(2), 4 pixels, takes over. X and Y shift everything that follows, W and H are
    // what is left.
    const int X = margin, Y = margin, W = s.cx - 2 * margin, H = s.cy - 2 * margin;
    const int aw = percent(W, 80), ah = percent(H, 62);
    // The right and bottom edges are derived from left and top, so the area measures exactly aw by
    // ah and an odd remaining pixel falls to the right or below.
    const owl::TRect area{X + (W - aw) / 2, Y + (H - ah) / 2, X + (W - aw) / 2 + aw, Y + (H - ah) / 2 + ah};
    const int line = percent(H, 4);
    const int centre = (area.left + area.right) / 2;
    const owl::TRect program{area.left, Y + units(2), centre, Y + units(2) + line};
    const owl::TRect site{area.left, Y + H - units(2) - line, area.left + percent(W, 15), Y + H - units(2)};
    const owl::TRect coord{site.right - units(4), site.top, site.right - units(4) + percent(W, 55), site.bottom};
    // This row is reserved only for kinds with a time caption; without one the horizontal scale
    // reaches down to the coordinate row.
    const owl::TRect time{area.left, coord.top - line, area.right, coord.top};
    graphArea_->MoveWindow(area);
    programCaption_->MoveWindow(program);
    fileCaption_->MoveWindow({program.right, program.top, area.right, program.bottom});
    titleCaption_->MoveWindow({area.left, program.bottom, area.right, area.top - units(1)});
    // The factory leaves the pointers of parts a kind does not have null, hence the tests on the
    // legend, the time caption and the scales.
    if (legendBox_) legendBox_->MoveWindow({area.right - units(1), area.top, X + W - units(2), area.bottom});
    if (timeCaption_) timeCaption_->MoveWindow(time);
    // The scale gets the full width, not just the area's. In the example above it runs from 648 to
    // 732 with a time caption and to 764 without.
    if (hScale_) hScale_->MoveWindow({X, area.bottom, X + W, timeCaption_ ? time.top : coord.top});
    if (vScale_) vScale_->MoveWindow({X + units(2), Y, area.left, Y + H});
    siteCaption_->MoveWindow(site);
    coordCaption_->MoveWindow(coord);
    maskCaption_->MoveWindow({coord.right - units(1), site.top, area.right, site.bottom});
    // Stays last: it is reached only when no move above threw, so the texts are read into a layout
    // that fits.
    if (unread_) ReadProject();
}

void VEpochGraphDecoration::EvSize(unsigned sizeType, const owl::TSize& size) {
    // A window laid out at a small size first (an MDI child) is placed again
    // at its next size; until then the paint says why there is no plot.
    try {
        // After a build that threw VXRuler the tree exists, so the next size comes through this
        // branch and not through a second build.
        if (IsBuilt()) ArrangeDecorations(size);
        else BuildOnce(size);
    } catch (const VXRuler&) {
    }
    // Runs also after a failed layout, so the base still learns the new size.
    VEpochGraphView::EvSize(sizeType, size);
}

void VEpochGraphDecoration::Paint(owl::TDC& dc, bool erase, const owl::TRect& rect) {
    try {
        // Covers a window that is painted before it was given a usable size. A failure here or in
        // the base's painting ends in the text below.
        BuildOnce(GetClientRect().Size());
        if (!IsBuilt()) return;
        VEpochGraphView::Paint(dc, erase, rect);
    } catch (const VXRuler& e) {
        // A window too small for the axis labels shows why instead of a plot.
        owl::TRect all = GetClientRect();
        dc.DrawText(e.Describe(), all, owl::DT_SINGLELINE | owl::DT_VCENTER | owl::DT_CENTER);
    }
}

void VEpochGraphDecoration::PaintData(VGraphAreaAbstract& area, owl::TDC& dc) {
    if (&area != graphArea_) return;
    // The record must start empty: Label avoids the labels it holds, and those of an earlier paint
    // would push the new ones aside or off the plot.
    drawn_ = VDrawnRecord{};
    drawn_.grid = area.GetBackgroundTexts();
    VEpochGraphView::PaintData(area, dc);
}

bool VEpochGraphDecoration::KeepsDataPaint(const VGraphAreaAbstract& area) const {
    // While the epochs are computed the plot shows nothing, and what it reads after is new.
    return &area == graphArea_ && onScreen_ == 1 && !VComputingEpochs::IsComputing();
}

void VEpochGraphDecoration::PostRelayout(VGraphDecoration& decoration) {
    // The time scale asks for a relayout when the time format changed.
    if (auto* scale = dynamic_cast<VEpochDecorationHScale*>(&decoration)) scale->TimeFormatChanged();
    VEpochGraphView::PostRelayout(decoration);
}

void VEpochGraphDecoration::EvMouseMove(unsigned modKeys, const owl::TPoint& point) {
    VEpochGraphView::EvMouseMove(modKeys, point);
    // The panes belong to the main window and are shared, so moving the mouse over a plot brings
    // back that plot's texts.
    ShowStatusTexts();
}

void VEpochGraphDecoration::ShowStatusTexts() {
    if (IsBuilt()) vShowStatusTexts(*this, status_);
}

// Before the build only the flag is kept. Build then replaces it in a screen view by whether the
// site has obstructions, and leaves it as set in a print view.
void VEpochGraphDecoration::SetShowObstructions(bool show) {
    showObstructions_ = show;
    if (!IsBuilt()) return;
    ReadProject();
    Invalidate(true);
}

void VEpochGraphDecoration::CmObstructions() {
    if (IsBuilt()) SetShowObstructions(!showObstructions_);
}

void VEpochGraphDecoration::CeObstructions(owl::TCommandEnabler& ce) {
    const bool has = IsBuilt() && hasObstructions_;
    ce.Enable(has);
    // The switch alone is not enough for the check mark, because it is on by default even before
    // the build.
    ce.SetCheck(has && showObstructions_ ? owl::TCommandEnabler::Checked : owl::TCommandEnabler::Unchecked);
}

bool VEpochGraphDecoration::AlmanacChanged() {
    Refresh();
    return true;
}

bool VEpochGraphDecoration::ParametersChanged(const VSkyvaneParameters& parameters) {
    // Must be asked exactly once per notification, since asking also counts it. The message comes
    // before the refresh.
    if (NothingToPlotAfterChange(parameters)) TellNothingToPlot();
    Refresh();
    return true;
}

bool VEpochGraphDecoration::SiteChanged() {
    if (IsBuilt()) {
        hasObstructions_ = document_.SelectSite().obstructions.GetCount() > 0;
        // A change of site drops the user's choice: the switch goes on if the new site has
        // obstructions, and off if not.
        showObstructions_ = hasObstructions_;
    }
    Refresh();
    ShowStatusTexts();
    return true;
}

bool VEpochGraphDecoration::VnAlmanac(owl::TParam2 almanac) {
    AlmanacChanged();
    // The refresh happens either way; the parameter decides just the answer. VnSite, in contrast,
    // does nothing for 0.
    return almanac != 0;
}

bool VEpochGraphDecoration::VnParameters(owl::TParam2 parameters) {
    if (parameters == 0) vThrowAssert(__FILE__, __LINE__);
    // The notification carries the address of the parameters as an integer, so the sender has to
    // keep them alive until the call returns.
    return ParametersChanged(*reinterpret_cast<const VSkyvaneParameters*>(parameters));
}

bool VEpochGraphDecoration::VnSite(owl::TParam2 site) {
    if (site == 0) return false;
    return SiteChanged();
}

bool VEpochGraphDecoration::VnGeneral(owl::TParam2) {
    // The new colours are set first, so that the repaint asked for by Refresh already uses them.
    if (IsBuilt()) ApplyColorCount(project_.GetColorCount());
    Refresh();
    return true;
}

bool VEpochGraphDecoration::VnQueryPalette(owl::TParam2) { return QueryNewPalette(); }

bool VEpochGraphDecoration::VnPaletteChanged(owl::TParam2) {
    PaletteChanged();
    return true;
}

bool VEpochGraphDecoration::VnTexts(owl::TParam2) {
    Refresh();
    ShowStatusTexts();
    return true;
}

owl::TResult VEpochGraphDecoration::EvTellNothingToPlot(owl::TParam1, owl::TParam2) {
    if (NothingToPlotAtOpening()) TellNothingToPlot();
    return 0;
}

void VEpochGraphDecoration::TellNothingToPlot() {
    owl::MessageBox(this, lpszPlotText(kPlotTextNothingToPlot), sProgramName(), owl::MB_OK | owl::MB_ICONINFORMATION);
}

bool VEpochGraphDecoration::NothingToPlotAfterChange(const VSkyvaneParameters& parameters) {
    // Leaves before the shared record is touched, so a plot that stays quiet does not use up the
    // message for the others.
    if (!ToldMaskChanges()) return false;
    // With three plots open and the mask set to 90, the first makes changes 1 and tells it; the
    // second and third make it 2 and 3 and stay silent, leaving pending set. A later change to
    // another mask resets both fields, so the next 90 is told again.
    if (parameters.elevationMask == 90) {
        maskNotice.pending = true;
        ++maskNotice.changes;
    } else {
        maskNotice = {};
    }
    if (!maskNotice.pending || maskNotice.changes != 1) return false;
    maskNotice.pending = false;
    return true;
}

bool VEpochGraphDecoration::NothingToPlotAtOpening() {
    const VSkyvaneParameters p = GetComputationParameters();
    // Goes on to tell when no satellite is above the mask, or when the mask is 90 and a change to
    // it is still pending.
    if (HasDataToPlot() && !(p.elevationMask == 90 && maskNotice.pending)) return false;
    maskNotice.pending = false;
    return true;
}

void VEpochGraphDecoration::ApplyColorCount(int count) {
    if (count < 2) count = 2;
    // Before the build colorCount_ stays untouched, so the count applied in Build is not mistaken
    // for one already set.
    if (count == colorCount_ || !IsBuilt()) return;
    colorCount_ = count;
    for (const auto& child : VGraphNode::GetChildren()) child->SetColorCount(count);
}

bool VEpochGraphDecoration::QueryNewPalette() {
    if (!IsBuilt()) return false;
    // Stops at the first child that reports a change, so the children after it are not asked.
    for (const auto& child : VGraphNode::GetChildren())
        if (child->QueryNewPalette()) return true;
    return false;
}

void VEpochGraphDecoration::PaletteChanged() {
    if (!IsBuilt()) return;
    for (const auto& child : VGraphNode::GetChildren()) child->PaletteChanged(nullptr);
}

void VEpochGraphDecoration::Refresh() {
    if (!IsBuilt()) return;
    ReadProject();
    Invalidate(true);
}

// reading_ starts at 0 and only grows, so -1 never matches it: IsStale stays true for data read
// during a computation, and they are read again at the next chance.
int VEpochGraphDecoration::CurrentReading() const { return VComputingEpochs::IsComputing() ? -1 : reading_; }

void VEpochGraphDecoration::ReadProject() {
    // Raised first, so that data UpdateKind reads and marks with CurrentReading carry the new
    // number, and data marked earlier become stale.
    ++reading_;
    UpdateTexts();
    UpdateKind();
    unread_ = false;
    graphArea_->Invalidate(true);
}

void VEpochGraphDecoration::UpdateTitle() {
    title_ = baseTitle_ + (showObstructions_ ? lpszPlotText(kPlotTextObstructionSuffix) : "");
    titleCaption_->SetText(title_);
}

void VEpochGraphDecoration::UpdateFileCaption() {
    // Can be called from outside before the tree exists, when there is no caption to fill.
    if (fileCaption_ == nullptr) return;
    VAlmanac almanac;
    std::string file;
    // Without an almanac the text stays empty, which clears the name of an earlier one from the
    // caption.
    if (project_.GetAlmanac(almanac)) {
        file = lpszPlotText(kPlotTextFile) + std::filesystem::path(almanac.GetName()).filename().string();
        // When the almanac applies, so an almanac far from the span shows on the plot.
        if (const std::string issued = sAlmanacIssueText(almanac); !issued.empty()) file += " (" + issued + ")";
    }
    if (file != fileCaption_->GetText()) fileCaption_->SetText(file);
}

void VEpochGraphDecoration::UpdateTexts() {
    const VSkyvaneParameters p = GetComputationParameters();
    UpdateTitle();
    UpdateFileCaption();
    const VEpochSite site = document_.SelectSite();
    // Computed once and used for the captions and the status panes alike, so both show the same
    // span and mask.
    status_ = StatusTexts(p, site.name, timeCaption_ != nullptr);
    if (timeCaption_) timeCaption_->SetText(status_.span);
    maskCaption_->SetText(status_.mask);
    coordCaption_->SetText(PositionText(site.position));
    siteCaption_->SetText(site.name);
}

std::string VEpochGraphDecoration::PositionText(const VSitePosition& site) const {
    // The order is longitude, latitude, height, so x is the longitude and y the latitude.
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
                // GeographicText takes the latitude first, hence y before x.
                text = GeographicText({shown.y, shown.x, shown.z});
            } else {
                display->ConvertToProjection(&wgs84, &shown);
                text = formatted(lpszPlotText(kPlotTextGridX), shown.x) +
                       formatted(lpszPlotText(kPlotTextGridY), shown.y) +
                       formatted(lpszPlotText(kPlotTextHeight), shown.z);
            }
            // A success forgets the failure, so that the same projection failing again at the same
            // place is told anew.
            projectionFailure.id = -1;
            return text;
        }
    } catch (const OrbelleException& e) {
        // Told when the position or the projection differs from the last failure. Site A failing
        // in projection 7 warns once, a second plot with the same pair is silent, and site B warns
        // again.
        if (!(wgs84 == projectionFailure.coordinate) || id != projectionFailure.id) {
            projectionFailure.coordinate = wgs84;
            projectionFailure.id = id;
            document_.GetUserInterface().ShowWarning(formatted(lpszPlotText(kPlotTextCannotProject),
                                                               e.Describe().c_str()));
        }
    }
    // Reached when there is no display projection or the conversion failed; the site's own WGS84
    // values are shown.
    return GeographicText(site);
}

std::string VEpochGraphDecoration::GeographicText(const VSitePosition& site) {
    auto angle = [](double radians, VEpochPlotTextId format, VEpochPlotTextId positive, VEpochPlotTextId negative) {
        std::string d, m, s, sign;
        vRadToDMSText(d, m, s, sign, radians, kAngleGeneric, nullptr, 5, true);
        const char* letter = lpszPlotText(radians < 0 ? negative : positive);
        // The letter already gives the sign, so the minus is dropped: a latitude of -33 degrees
        // reads as 33 with the southern letter. Zero takes the positive letter.
        if (!d.empty() && d[0] == '-') d.erase(0, 1);
        return formatted(lpszPlotText(format), letter, d.c_str(), m.c_str(), s.c_str());
    };
    return angle(site.latitude, kPlotTextLatitude, kPlotTextNorth, kPlotTextSouth) +
           angle(site.longitude, kPlotTextLongitude, kPlotTextEast, kPlotTextWest) +
           formatted(lpszPlotText(kPlotTextHeight), site.height);
}

void VEpochGraphDecoration::UpdateTimeScale(const VSkyvaneParameters& parameters) {
    if (hScale_ == nullptr) return;
    const GPSINTERVAL span(parameters.begin, parameters.end);
    // An unchanged span is not set again, so a refresh for another reason leaves the scale alone.
    if (!(hScale_->GetParams().GetInterval() == span)) hScale_->SetInterval(span);
}

bool VEpochGraphDecoration::HasDataToPlot() const {
    const VSkyvaneParameters p = GetComputationParameters();
    const VSatelliteSet usable = GetUsableSatellites(p);
    // release() gives up the iterator to the new object. That object also gets the address of
    // usable, which is declared first and therefore outlives it.
    const VPresentSatellite present(GetEpochIterator().release(), &usable, p.elevationMask, true);
    for (uint8_t slot = 1; slot <= 61; ++slot)
        if (present.GetSet().Contains(slot)) return true;
    return false;
}

void VEpochGraphDecoration::UpdateLegend(const VSkyvaneParameters& parameters) {
    if (legendBox_ == nullptr) return;
    const VSatelliteSet usable = GetUsableSatellites(parameters);
    const VPresentSatellite present(GetEpochIterator().release(), &usable, parameters.elevationMask, true);
    auto items = std::make_unique<VLegendBoxItems>();
    // Slots 1 to 61 are listed in order if usable; the flag tells whether the satellite rises
    // above the mask, so one that does not still has its line.
    for (uint8_t slot = 1; slot <= 61; ++slot)
        if (usable.Contains(slot)) items->push_back({present.GetSet().Contains(slot), sSatelliteName(slot), slot});
    legendBox_->SetItems(std::move(items));
}

void VEpochGraphDecoration::Draw(VGraphAreaAbstract& area, const TDPointArray& starts, const TDPointArray& ends,
                                 uint8_t series) {
    if (starts.size() != ends.size()) vThrowAssert(__FILE__, __LINE__);
    drawn_.series.push_back({series, starts, ends});
    area.DrawSegments(starts, ends, series, -1);
}

// Joins segments while each starts where the last one ended. A-B, B-C, C-C, D-E gives the line A B
// C, recorded as the legs A-B and B-C, and then the line D-E; C-C adds no point.
void VEpochGraphDecoration::DrawLines(VGraphAreaAbstract& area, const TDPointArray& starts, const TDPointArray& ends,
                                      uint8_t series) {
    if (starts.size() != ends.size()) vThrowAssert(__FILE__, __LINE__);
    TDPointArray line;
    auto flush = [&] {
        // A lone point, left by a segment from a point to itself, has no leg to draw or record.
        if (line.size() > 1) {
            VDrawnSeries legs{series, {}, {}, true};
            legs.starts.assign(line.begin(), line.end() - 1);
            legs.ends.assign(line.begin() + 1, line.end());
            drawn_.series.push_back(std::move(legs));
            area.DrawPolyline(line, series);
        }
        line.clear();
    };
    for (size_t i = 0; i < starts.size(); ++i) {
        // The points are compared exactly; the smallest gap ends the line and starts a new one.
        if (!line.empty() && !(line.back() == starts[i])) flush();
        if (line.empty()) line.push_back(starts[i]);
        if (!(starts[i] == ends[i])) line.push_back(ends[i]);
    }
    flush();
}

bool bPlaceSkyLabel(owl::TRect& box, const std::string& text, const std::vector<VDrawnLabel>& placed,
                    const std::vector<owl::TRect>& grid) {
    auto meet = [](const owl::TRect& a, const owl::TRect& b) {
        // The comparisons are strict, so boxes that merely share an edge, such as 0..10 and
        // 10..20, do not meet.
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    const int h = box.Height(), w = box.Width();
    // Only the labels near the spots tried can stand in the way: a week's
    // plot names thousands of passes.
    const owl::TRect around(box.left - w, box.top - 3 * h, box.right + w, box.bottom + 3 * h);
    std::vector<const VDrawnLabel*> nearby;
    for (const VDrawnLabel& l : placed)
        if (!l.box.IsEmpty() && meet(around, l.box)) nearby.push_back(&l);
    auto clear = [&](const owl::TRect& b) {
        for (const owl::TRect& g : grid)
            if (meet(b, g)) return false;
        for (const VDrawnLabel* l : nearby) {
            if (l->box == b && l->text == text) continue;
            if (meet(b, l->box)) return false;
        }
        return true;
    };
    // Tries 21 spots, the nearest rows first within each column. A box 16 high at top 50 is tried
    // at 50, 66, 34, 82, 18, 98 and 2 before it moves sideways. If none is free, box keeps its old
    // place.
    for (int dx : {0, w, -w})
        for (int dy : {0, h, -h, 2 * h, -2 * h, 3 * h, -3 * h}) {
            if (!clear(box.OffsetBy(dx, dy))) continue;
            box = box.OffsetBy(dx, dy);
            return true;
        }
    return false;
}

// Two satellites named at the same spot would read as one ("G2" over "G5"
// reads "G25"), a name over a ring number reads as neither: a label is moved
// clear of those written before it and of the plot's own numbers.
void VEpochGraphDecoration::Label(VGraphAreaAbstract& area, int x, int y, const std::string& text) {
    owl::TRect box = area.LabelBox(x, y, text);
    // An area that gives no box has nothing to compare: the label is written at its point, and its
    // empty box is skipped when later labels are placed.
    if (box.IsEmpty()) {
        drawn_.labels.push_back({x, y, text, {}});
        area.DrawLabel(x, y, text);
        return;
    }
    if (!bPlaceSkyLabel(box, text, drawn_.labels, area.GetBackgroundTexts())) return;
    // Noted with the moved box, which the next labels must avoid, while x and y keep the point the
    // label names.
    drawn_.labels.push_back({x, y, text, box});
    area.DrawLabelAt(box.TopLeft(), text);
}
