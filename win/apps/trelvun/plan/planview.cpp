/*
 * Shows the project's points on a globe and turns menu commands, notifications and the mouse into
 * changes of camera, selection and settings. SetupWindow makes the map; without one the drawing
 * and camera methods return early. Points go from the two documents through LoadKind into models
 * that the map's scene owns, and models_ only points at them, so DropKind has to run before a kind
 * is loaded again. A change of points ends in ApplySymbolSettings, which styles the models and
 * repaints. The camera is read at setup and written by the destructor.
 */
#include "win/apps/trelvun/plan/planview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <utility>
#include <vector>

#include "classlib/base/numparse.h"
#include "classlib/graphics/3d/n3dutil.h"
#include "indep/convert/hlpangle.h"
#include "indep/worldmap/worldmessage.h"
#include "indep/worldmap/worldscene.h"
#include "indep/worldmap/worldview.h"
#include "platform/ui/commandenabler.h"
#include "platform/ui/application.h"
#include "platform/ui/frame.h"
#include "platform/ui/mdi.h"
#include "platform/ui/menu.h"
#include "platform/ui/messagebox.h"
#include "win/apps/trelvun/plan/plancursor.h"
#include "win/apps/trelvun/plan/planfit.h"
#include "win/apps/trelvun/plan/planmenus.h"
#include "win/apps/trelvun/plan/plansel.h"
#include "win/apps/trelvun/site/dialogs/sitedlg.h"
#include "win/apps/trelvun/site/sitedoc.h"
#include "win/owlext/config/cfgmng.h"
#include "win/owlext/winbar/msgvbar.h"
#include "win/project/hlpprojc.h"
#include "win/winext/msgboxr.h"

namespace {

// The bits for Shift and Control in a mouse message's modKeys, as in Windows' MK_SHIFT and
// MK_CONTROL.
constexpr unsigned kShiftKey = 0x4, kControlKey = 0x8;
// Status-bar panes: the selection, the place under the cursor, and one
// cleared at every move.
constexpr int kPaneSelection = 601, kPaneCursor = 602, kPaneCleared = 603;
// Degrees in a radian: multiply to get degrees, divide to get radians.
constexpr double kDeg = 180.0 / M_PI;

void ShowWorldMapMessage(const std::string& text, const char* caption, unsigned style) {
    iMessageBox(nullptr, text.c_str(), caption, style, nullptr);
}

// The rows of kSpecs are indexed like models_: LoadKind takes a kind's first index for the
// selected points and the next one for the others, so the order must follow the model constants.
struct ModelSpec {
    const char* name;
    bool selected;
    NColor colour;
};
// Selected points in full red, the others in dark red.
const ModelSpec kSpecs[NPlanView::kModelCount] = {
    {"SelectedSites", true, {255, 0, 0}},
    {"UnselectedSites", false, {136, 0, 0}},
    {"GlobalSitesSelected", true, {255, 0, 0}},
    {"GlobalSitesNotSelected", false, {136, 0, 0}},
};

// Latitude and longitude in degrees of a world point.
std::pair<double, double> Geodetic(const N3DPoint& p) {
    // World points have z falling toward the north, as in GeocentricLatitude, so its sign is
    // turned for the conversion.
    const N3DPoint g = N3DUtilities::Default().XYZToGeodetic(p.x, p.y, -p.z);
    return {g.x, g.y};
}

// North-positive angle of a world point above the equator, radians.
double GeocentricLatitude(const N3DPoint& p) { return std::atan2(-p.z, std::hypot(p.x, p.y)); }

// Where the line from `from` along `dir` first meets the world ellipsoid;
// false when it passes beside it.
bool MeetEllipsoid(const N3DPoint& from, const N3DPoint& dir, N3DPoint& at) {
    constexpr double kE2 = 0.00669438;
    // About 1.00336. With z stretched by this the ellipsoid becomes a sphere, and a plain
    // quadratic in t finds where the line meets it.
    const double stretch = 1 / std::sqrt(1 - kE2);  // the ellipsoid made a sphere of radius a
    const double f[3] = {from.x, from.y, from.z * stretch}, d[3] = {dir.x, dir.y, dir.z * stretch};
    const double a = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const double b = 2 * (f[0] * d[0] + f[1] * d[1] + f[2] * d[2]);
    const double c = f[0] * f[0] + f[1] * f[1] + f[2] * f[2] - worldmap::kEarthRadius * worldmap::kEarthRadius;
    const double disc = b * b - 4 * a * c;
    // On false `at` is left as it was, and EarthAt relies on that.
    if (a == 0 || disc < 0) return false;
    // The smaller root is the first meeting along the direction. The same t holds for the line
    // before stretching, so the point is worked out from the unstretched values.
    const double t = (-b - std::sqrt(disc)) / (2 * a);
    at = N3DPoint(from.x + t * dir.x, from.y + t * dir.y, from.z + t * dir.z);
    return true;
}

std::string DmsText(double angle, bool latitude) {
    std::string d, m, s, h;
    // Only the size of the angle is converted; the letter carries the sign, and zero reads as N or
    // E.
    vDegToDMSText(d, m, s, h, std::fabs(angle), 0, nullptr, 3, true);
    auto trim = [](std::string t) { return t.erase(0, t.find_first_not_of(' ')); };
    const char hemi = latitude ? (angle >= 0 ? 'N' : 'S') : (angle >= 0 ? 'E' : 'W');
    return trim(d) + "\xC2\xB0 " + trim(m) + "' " + trim(s) + "\" " + hemi;
}

std::unique_ptr<VConfigManagerAbstract> Settings(const std::string& file) {
    // Null when the view has no settings file, so each caller tests the result before using it.
    if (file.empty()) return nullptr;
    return std::unique_ptr<VConfigManagerAbstract>(
        VConfigManagerAbstract::Create(VConfigManagerAbstract::kProfile, "PlanView", file.c_str()));
}

// SaveCamera and LoadCamera both go by this order: the three orientation angles, then the zoom.
const char* const kCameraKeys[4] = {"CAMERAX", "CAMERAY", "CAMERAZ", "CAMERAZOOM"};

}  // namespace

// Only stores what it is given; the map is made in SetupWindow. The documents are not owned, and
// either may be null.
NPlanView::NPlanView(owl::TWindow* parent, VSiteFileLayerDocument* sites, VSiteFileLayerDocument* controlPoints,
                     std::filesystem::path worldFile, std::string settingsFile)
    : VSurfaceWindow(parent),
      sites_(sites),
      controlPoints_(controlPoints),
      worldFile_(std::move(worldFile)),
      settingsFile_(std::move(settingsFile)) {}

// The scene owns the point models and goes with the map.
NPlanView::~NPlanView() { SaveCamera(); }

void NPlanView::SetDisplayProjection(std::unique_ptr<VProjectionConversionHelper> display) {
    display_ = std::move(display);
    // The models hold positions already converted for display, so a new projection means loading
    // them again.
    RebuildPoints();
}

std::pair<double, double> NPlanView::ShownAt(const VCoordinate& wgs84) const {
    VCoordinate shown = wgs84;
    if (display_) display_->ConvertToDatum(&wgs84, &shown);
    // Coordinates hold the longitude in x and the latitude in y, in radians; the result is
    // latitude first, in degrees.
    return {shown.y * kDeg, shown.x * kDeg};
}

// Datum shifts are small and smooth: a few corrections by the forward
// conversion's error settle far below a millimetre.
VCoordinate NPlanView::Wgs84At(double latDeg, double lonDeg) const {
    VCoordinate wgs84(lonDeg / kDeg, latDeg / kDeg, 0);
    // If 50 is wanted and the datum shows everything 0.001 too far north, the first guess 50 shows
    // as 50.001, so it becomes 49.999, which shows as 50. Without a display projection the loop
    // does not run and the input is only turned into radians.
    for (int i = 0; display_ && i < 4; ++i) {
        const auto [lat, lon] = ShownAt(wgs84);
        wgs84.x -= (lon - lonDeg) / kDeg;
        wgs84.y -= (lat - latDeg) / kDeg;
    }
    return wgs84;
}

void NPlanView::SaveCamera() {
    auto config = Settings(settingsFile_);
    // A view whose setup failed has no map and leaves the stored camera as it is.
    if (!map_ || !config) return;
    const N3DView& view = map_->GetView();
    const N3DPoint& o = view.GetOrientation();
    const double angles[3] = {o.x, o.y, o.z};
    char text[64];
    for (int i = 0; i < 3; ++i) {
        std::snprintf(text, sizeof text, "%lf", angles[i]);
        config->WriteString(kCameraKeys[i], text);
    }
    std::snprintf(text, sizeof text, "%f", view.GetZoom());
    config->WriteString(kCameraKeys[3], text);
}

// Only a complete camera is taken: a missing key leaves the view as it starts.
bool NPlanView::LoadCamera() {
    auto config = Settings(settingsFile_);
    if (!map_ || !config) return false;
    // All four values are gathered before the view is touched, so an early return leaves no
    // half-set camera.
    double values[4];
    for (int i = 0; i < 4; ++i) {
        char text[51] = {};
        if (!config->GetString(kCameraKeys[i], text, sizeof text)) return false;
        const char* p = text;
        values[i] = 0;
        boScanDouble(p, values[i]);
    }
    N3DView& view = map_->GetView();
    view.SetOrientation(N3DPoint(values[0], values[1], values[2]));
    view.SetZoom(values[3]);
    // The view and the map are each told the zoom, here as in FitWorld and FitData; the two calls
    // belong together.
    map_->SetZoomLevel(values[3]);
    return true;
}

void NPlanView::ApplySymbolSettings() {
    auto config = Settings(settingsFile_);
    // LoadKind makes both models of a kind together, so looking at the selected ones is enough.
    if (config && (models_[kSelectedSites] || models_[kSelectedGlobal])) {
        int size = 10;
        config->GetInt("SYMSIZE", &size, 10);
        for (N3DOSPtSeriesModel* m : models_)
            if (m) m->SetSymbolSize(size);
        for (bool control : {false, true}) {
            N3DOSPtSeriesModel* pair[2] = {models_[control ? kSelectedGlobal : kSelectedSites],
                                           models_[control ? kUnselectedGlobal : kUnselectedSites]};
            // A hidden kind has no models; its symbol is read again when it is shown.
            if (!pair[0] && !pair[1]) continue;
            int kind = 1;
            config->GetInt(control ? "GLOBALSITESYM" : "SITESYM", &kind, 1);
            if (kind < 0 || kind > 8) continue;  // a stored kind out of range changes nothing
            for (N3DOSPtSeriesModel* m : pair)
                if (m) m->SetSymbol(kind);
        }
    }
    // Reached without settings or models as well: callers count on this method to redraw the
    // globe.
    Repaint();
}

std::unique_ptr<worldmap::NWorldMap> NPlanView::CreateWorldMap(const N3DViewport& viewport,
                                                               const std::filesystem::path& worldFile) {
    return std::make_unique<worldmap::NWorldMap>(viewport, worldFile);
}

void NPlanView::SetupWindow() {
    VSurfaceWindow::SetupWindow();
    // The view's menu joins the program's View and Window menus while its child is the active one.
    if (auto* child = dynamic_cast<owl::TMDIChild*>(GetParent()))
        child->SetMenuDescr(owl::TMenuDescr(PlanViewMenu(), 0, 0, 0, 1, 1, 0));
    const std::string unavailable =
        "The file " + worldFile_.filename().string() + " is missing or corrupt.\nThe plan view is unavailable";
    std::error_code ec;
    // Keeps a failure already reported by the class library's box from bringing up a second one.
    bool boxShown = false;
    if (!std::filesystem::exists(worldFile_, ec)) {
        error_ = unavailable;
    } else {
        // Installed before the map is made, so that messages from loading the world file already
        // go through it.
        vSetWorldMapMessageBox(ShowWorldMapMessage);
        try {
            // A provisional size: the real viewport is set below, or by EvSize if the window has
            // no area yet.
            map_ = CreateWorldMap(N3DViewport{{0, 0, 300, 300}, {0, 0, 300, 300}}, worldFile_);
        } catch (const NCException& e) {
            // The class library's own box, with the code that says which part failed.
            map_.reset();
            error_ = e.Describe();
            worldmap::vShowExceptionBox(e);
            boxShown = true;
        } catch (...) {
            map_.reset();
            error_ = unavailable;
        }
    }
    if (!map_) {
        if (!boxShown) owl::MessageBox(this, error_, "Plan View", owl::MB_OK | owl::MB_ICONERROR);
        // Without a globe there is nothing to show: the frame around the view goes.
        if (auto* frame = dynamic_cast<owl::TFrameWindow*>(GetParent()); frame && frame->GetClientWindow() == this)
            frame->PostMessage(owl::WM_CLOSE);
        // The close above is posted, not carried out at once, so setup can return before the frame
        // goes.
        return;
    }
    surface_.Attach(this);
    surface_.CreateBackBuffer(0, 0);
    // Without a renderer the place names of the globe's point layers are dropped.
    surface_.SetTextRenderer(std::make_shared<VRasterTextRenderer>());
    const NPoint size = GetClientSize();
    if (size.x > 0 && size.y > 0) map_->SetViewport({{0, 0, size.x, size.y}, {0, 0, size.x, size.y}});
    // With no stored camera the whole globe is fitted, and the zoom is remembered so that EvSize
    // can fit it again for as long as nobody has changed it.
    if (!LoadCamera()) {
        FitWorld();
        fitsWindow_ = true;
        fittedZoom_ = map_->GetView().GetZoom();
    }
    // LoadKind gives its models a stock symbol and size, so the settings are applied after both
    // kinds are loaded; that also draws the points for the first time.
    LoadKind(false);
    LoadKind(true);
    ApplySymbolSettings();
    ShowSelection();
}

namespace {
struct ModeCommand {
    unsigned id;
    NPlanView::EMode mode;
};
// Pairs each mode's command with its mode, for the check marks set in CeMode.
const ModeCommand kModeCommands[] = {{NPlanView::kCmNormal, NPlanView::kNormal},
                                     {NPlanView::kCmZoomIn, NPlanView::kZoomIn},
                                     {NPlanView::kCmZoomOut, NPlanView::kZoomOut},
                                     {NPlanView::kCmSelect, NPlanView::kSelect}};
}  // namespace

// In the table, so that the program's menus reach the view through the frame.
bool NPlanView::Find(owl::TEventInfo& info) {
    using V = NPlanView;
    // Built once and shared by all plan views, since the entries are member pointers applied to
    // *this. What the table does not answer goes on to the base class.
    static const owl::TResponseTable table{
        owl::OnViewNotify(kViewPlanViewOpen, &V::VnOpen),
        owl::OnViewNotify(kViewPlanSymbolsChanged, &V::VnSymbolsChanged),
        owl::OnViewNotify(kViewPlanPointsChanged, &V::VnPointsChanged),
        owl::OnCommand(kCmNormal, &V::CmNormal),
        owl::OnCommand(kCmZoomIn, &V::CmZoomIn),
        owl::OnCommand(kCmZoomOut, &V::CmZoomOut),
        owl::OnCommand(kCmSelect, &V::CmSelect),
        owl::OnCommand(kCmCreatePoint, &V::CreatePoint),
        owl::OnCommand(kCmFitWorld, &V::FitWorld),
        owl::OnCommand(kCmFitData, &V::FitData),
        owl::OnCommand(kCmShowPoints, &V::CmShowPoints),
        owl::OnCommand(kCmShowControlPoints, &V::CmShowControlPoints),
        owl::OnCommandEnable(kCmNormal, &V::CeMode),
        owl::OnCommandEnable(kCmZoomIn, &V::CeMode),
        owl::OnCommandEnable(kCmZoomOut, &V::CeMode),
        owl::OnCommandEnable(kCmSelect, &V::CeMode),
        owl::OnCommandEnable(kCmShowPoints, &V::CeShown),
        owl::OnCommandEnable(kCmShowControlPoints, &V::CeShown),
        owl::OnCommandEnable(kCmCreatePoint, &V::CeMap),
        owl::OnCommandEnable(kCmFitWorld, &V::CeMap),
        owl::OnCommandEnable(kCmFitData, &V::CeMap),
    };
    return table.Find(*this, info) || VSurfaceWindow::Find(info);
}

// Does nothing but answer true, which tells the sender that a plan view received the notification.
bool NPlanView::VnOpen(owl::TParam2) { return true; }

bool NPlanView::VnSymbolsChanged(owl::TParam2) {
    // Restyles the models there are; the documents are not read again, unlike in VnPointsChanged.
    ApplySymbolSettings();
    return true;
}

bool NPlanView::VnPointsChanged(owl::TParam2) {
    RebuildPoints();
    return true;
}

void NPlanView::CeMode(owl::TCommandEnabler& ce) {
    // One enabler serves the four mode commands: each is checked only if its own mode is the
    // current one.
    for (const ModeCommand& m : kModeCommands)
        if (m.id == ce.GetId())
            ce.SetCheck(mode_ == m.mode ? owl::TCommandEnabler::Checked : owl::TCommandEnabler::Unchecked);
    ce.Enable(true);
}

void NPlanView::CeShown(owl::TCommandEnabler& ce) {
    // Any id but kCmShowPoints is taken for the control points, so this enabler suits only the two
    // show commands.
    const bool shown = ce.GetId() == kCmShowPoints ? showPoints_ : showControlPoints_;
    ce.SetCheck(shown ? owl::TCommandEnabler::Checked : owl::TCommandEnabler::Unchecked);
    ce.Enable(true);
}

void NPlanView::CeMap(owl::TCommandEnabler& ce) { ce.Enable(map_ != nullptr); }

void NPlanView::Repaint() {
    // Before setup is complete, or when it has failed, there is nothing to draw on.
    if (!map_ || !surface_.HasBackBuffer()) return;
    surface_.SetFillColor({0, 0, 0});
    // The viewport is cleared to black first, or the last picture would remain around the globe.
    surface_.FillViewport(map_->GetView().GetViewport());
    map_->Draw(surface_);
    surface_.Flush();
}

void NPlanView::EvSize(unsigned sizeType, const owl::TSize& size) {
    VSurfaceWindow::EvSize(sizeType, size);
    if (!map_) return;
    const NPoint s = GetClientSize();
    // A size event may bring the size the view has: the screen-size rasters
    // are built again only for a new one, and attaching builds the back
    // buffer along with the window's image.
    if (!surface_.HasBackBuffer() || s.x != surface_.GetWidth() || s.y != surface_.GetHeight()) {
        surface_.Attach(this);
        if (!surface_.HasBackBuffer()) surface_.CreateBackBuffer(0, 0);
    }
    map_->SetViewport({{0, 0, s.x, s.y}, {0, 0, s.x, s.y}});
    // fittedZoom_ is a copy of the view's own value, so comparing doubles for equality works: any
    // other zoom means that the camera was changed since the last fit.
    if (fitsWindow_ && map_->GetView().GetZoom() == fittedZoom_) {
        FitWorld();
        fittedZoom_ = map_->GetView().GetZoom();
        return;
    }
    // Once the zoom has been changed, later sizes keep it and the automatic fit does not come
    // back.
    fitsWindow_ = false;
    Repaint();
}

void NPlanView::LoadKind(bool controlPoints) {
    VSiteFileLayerDocument* doc = controlPoints ? controlPoints_ : sites_;
    if (!map_ || !doc || !doc->IsOpen()) return;
    // Each kind has two neighbouring places in models_, the selected points first.
    const int first = controlPoints ? kSelectedGlobal : kSelectedSites;
    std::vector<N3DPoint> points[2];  // selected, unselected
    {
        std::unique_ptr<VLocationIterator> it(doc->GetIterator());
        while (it && it->IsValid()) {
            const VSiteLocation loc = it->Next();
            // Placed where the display projection shows them, so that the picture agrees with the
            // coordinates under the cursor.
            const auto [lat, lon] = ShownAt(loc.GetCoordinate());
            points[loc.IsSelected() ? 0 : 1].push_back(N3DUtilities::Default().GeodeticToXYZ(lat, lon, 0));
        }
    }
    N3DModelGroup* group = map_->GetScene().FindGroup(controlPoints ? worldmap::kGlobalSitesGroup : worldmap::kSitesGroup);
    for (int i = 0; i < 2; ++i) {
        const ModelSpec& spec = kSpecs[first + i];
        auto model = std::make_unique<N3DOSPtSeriesModel>(static_cast<int32_t>(points[i].size()), spec.name);
        for (const N3DPoint& p : points[i]) model->AddPoint(p.x, p.y, p.z, "");
        model->SetPointColor(spec.colour);
        model->SetColor(spec.colour);
        model->SetSymbol(1);
        model->SetSymbolSize(10);
        // Taken before the move, after which the unique_ptr is empty. The group then owns the
        // model.
        models_[first + i] = model.get();
        if (group) group->AddModel(std::move(model));
        else models_[first + i] = nullptr;  // nowhere to show it
    }
}

void NPlanView::DropKind(bool controlPoints) {
    // Deletes a kind's models from the group that owns them and clears the pointers even when no
    // group is found, so models_ never keeps one to a deleted model.
    const int first = controlPoints ? kSelectedGlobal : kSelectedSites;
    N3DModelGroup* group =
        map_ ? map_->GetScene().FindGroup(controlPoints ? worldmap::kGlobalSitesGroup : worldmap::kSitesGroup) : nullptr;
    for (int i = 1; i >= 0; --i) {
        if (group && models_[first + i]) group->DeleteModel(models_[first + i]);
        models_[first + i] = nullptr;
    }
}

void NPlanView::ShowPoints(bool show) { ShowKind(false, show); }

void NPlanView::ShowControlPoints(bool show) { ShowKind(true, show); }

void NPlanView::ShowKind(bool controlPoints, bool show) {
    bool& shown = controlPoints ? showControlPoints_ : showPoints_;
    // Asking for the state already shown neither writes the setting nor reloads the points.
    if (show == shown) return;
    shown = show;
    if (auto config = Settings(settingsFile_)) config->WriteInt(controlPoints ? "SHOWGLOBALSITE" : "SHOWSITE", show);
    // Dropped in either case: before loading, so that no second set of models joins the group, and
    // for hiding, where nothing follows.
    DropKind(controlPoints);
    if (show) LoadKind(controlPoints);
    ApplySymbolSettings();
}

// The models are copies of the documents' points and do not follow them, so this runs after each
// change of selection, position or projection. A hidden kind stays dropped.
void NPlanView::RebuildPoints() {
    DropKind(false);
    DropKind(true);
    if (showPoints_) LoadKind(false);
    if (showControlPoints_) LoadKind(true);
    ApplySymbolSettings();
    ShowSelection();
}

void NPlanView::ShowSelection() {
    if (map_) ShowStatus(kPaneSelection, SelectionText());
}

void NPlanView::ShowStatus(int pane, const std::string& text) {
    owl::TWindow* main = GetApplication() ? GetApplication()->GetMainWindow() : nullptr;
    if (!main || !main->IsWindow()) return;
    // The structure and its text live only for this call, which is enough because the message is
    // handled directly and not posted.
    TGadgetTextInfo info{static_cast<uint16_t>(pane), text.c_str()};
    main->HandleMessage(WM_GADGETTEXT, IDW_STATUSBAR, reinterpret_cast<owl::TParam2>(&info));
}

bool NPlanView::IsPointerOver() const { return bPointerOver(*this); }

// Only once the pointer has left: the pane also carries other views' texts.
bool NPlanView::IdleAction(long idleCount) {
    const bool more = VSurfaceWindow::IdleAction(idleCount);
    // The text is non-empty only if this view was the last of its own accord to write a place
    // there; clearing it makes the pane be emptied just once.
    if (!cursorText_.empty() && !IsPointerOver()) {
        cursorText_.clear();
        ShowStatus(kPaneCursor, "");
    }
    return more;
}

void NPlanView::SetMode(EMode mode) {
    mode_ = mode;
    // The mode goes on as a number, so EMode has to agree with the modes vSetPlanCursor knows: 0
    // Normal, 1 Zoom In, 2 Zoom Out, 3 Select.
    vSetPlanCursor(*this, mode);
}

std::string NPlanView::SelectionText() {
    std::string names[2];
    VSiteFileLayerDocument* docs[2] = {sites_, controlPoints_};
    for (int i = 0; i < 2; ++i) {
        if (!docs[i] || !docs[i]->IsOpen()) continue;
        std::unique_ptr<VLocationIterator> it(docs[i]->GetIterator());
        int count = 0;
        // Each name overwrites the one before, so with a single selected location its name is
        // left; with more the count puts the general text in its place.
        for (it->SetSelectedOnly(true); it->IsValid(); ++count) names[i] = it->Next().GetName();
        if (count > 1) names[i] = "Multiple Points";
    }
    // One point and one control point are also several. If only one table has a selection its text
    // is shown, and with none the result is empty.
    if (!names[0].empty() && !names[1].empty()) return "Multiple Points";
    return names[0].empty() ? names[1] : names[0];
}

void NPlanView::EvMouseMove(unsigned modKeys, const owl::TPoint& point) {
    VSurfaceWindow::EvMouseMove(modKeys, point);
    if (!map_) return;
    double lat = 0, lon = 0;
    // Off the globe the text stays empty, which wipes the last place from the pane.
    cursorText_.clear();
    if (EarthAt(point.x, point.y, lat, lon))
        cursorText_ = "Lat : " + DmsText(lat, true) + "  Lon : " + DmsText(lon, false);
    ShowStatus(kPaneCursor, cursorText_);
    ShowStatus(kPaneCleared, "");
    if (dragging_) {
        map_->DragRotate(point.x, point.y);
        Repaint();
    }
}

void NPlanView::EvLButtonDown(unsigned modKeys, const owl::TPoint& point) {
    VSurfaceWindow::EvLButtonDown(modKeys, point);
    if (!map_) return;
    switch (mode_) {
    case kNormal:
        dragging_ = true;
        map_->BeginDrag(point.x, point.y);
        break;
    case kZoomIn:
    case kZoomOut:
        // Centred before zooming, so that the place clicked ends up in the middle of the window.
        map_->CentreOn(point.x, point.y);
        map_->ZoomStep(mode_ == kZoomIn);
        Repaint();
        break;
    case kSelect:
        // Shift and Control do the same: either adds to the selection.
        SelectClick(point, (modKeys & (kShiftKey | kControlKey)) != 0);
        break;
    }
}

void NPlanView::EvLButtonUp(unsigned modKeys, const owl::TPoint& point) {
    VSurfaceWindow::EvLButtonUp(modKeys, point);
    if (mode_ == kNormal && dragging_) {
        dragging_ = false;
        Repaint();
    }
}

// Degrees: {lat1, lon1, lat2, lon2}, corner 1 the smaller of each. Corners
// that fall off the globe shrink toward the click.
bool NPlanView::PickBox(const owl::TPoint& p, double box[4]) const {
    double corner[2][2];
    if (!EarthAt(p.x, p.y, corner[0][0], corner[0][1])) return false;
    // For a click at (100, 100) the corners tried first are (95, 95) and (105, 105), then each
    // steps inward. At d = 0 it is the click itself, already known to lie on the globe, so both
    // corners get a value.
    for (int sign : {-1, 1}) {
        for (int d = 5; d >= 0; --d)
            if (EarthAt(p.x + sign * d, p.y + sign * d, corner[sign > 0][0], corner[sign > 0][1])) break;
    }
    // Sorted because which corner has the larger latitude or longitude depends on how the globe is
    // turned.
    box[0] = std::min(corner[0][0], corner[1][0]);
    box[1] = std::min(corner[0][1], corner[1][1]);
    box[2] = std::max(corner[0][0], corner[1][0]);
    box[3] = std::max(corner[0][1], corner[1][1]);
    return true;
}

// The globe is drawn as a sphere, but coastlines and points lie on the
// ellipsoid up to 21 km inside it: the place under a pixel is where the line
// of sight meets the ellipsoid (near the rim the sphere's point lies degrees
// away), and the sphere's only where the line passes beside the ellipsoid.
bool NPlanView::EarthAt(int x, int y, double& latDeg, double& lonDeg) const {
    N3DPoint onSphere, facing;
    if (!map_ || !map_->ScreenToWorld(x, y, onSphere, true)) return false;
    const N3DView& view = map_->GetView();
    // The point in the middle of the view faces the viewer, so its reverse is the direction of
    // sight, used for every pixel alike.
    map_->ScreenToWorld(view.GetCenterX(), view.GetCenterY(), facing, true);
    const N3DPoint inward(-facing.x, -facing.y, -facing.z);
    // Starts as the sphere's point, which remains if the line misses the ellipsoid.
    N3DPoint onEarth = onSphere;
    MeetEllipsoid(onSphere, inward, onEarth);
    std::tie(latDeg, lonDeg) = Geodetic(onEarth);
    return true;
}

NPlanView::Found NPlanView::FindInBox(const owl::TPoint& p) const {
    double box[4];
    if (!PickBox(p, box)) return {};
    // Points are searched before control points and win where both lie in the box. A hidden kind
    // cannot be hit.
    std::pair<bool, VSiteFileLayerDocument*> order[2] = {{showPoints_, sites_}, {showControlPoints_, controlPoints_}};
    for (auto [shown, doc] : order) {
        if (!shown || !doc || !doc->IsOpen()) continue;
        std::unique_ptr<VLocationIterator> it(doc->GetIterator());
        while (it && it->IsValid()) {
            const VSiteLocation loc = it->Next();
            const auto [lat, lon] = ShownAt(loc.GetCoordinate());
            // The first location inside the box in the table's order is taken, not the nearest to
            // the click. Both sides are in the displayed datum.
            if (lat > box[0] && lat < box[2] && lon > box[1] && lon < box[3]) return {doc, loc.GetName()};
        }
    }
    return {};
}

void NPlanView::SelectClick(const owl::TPoint& p, bool add) {
    const Found found = FindInBox(p);
    // A click that hits no point leaves the selection unchanged.
    if (!found.doc) return;
    if (add) {
        VSite site;
        if (found.doc->GetLocation(site, found.name.c_str())) {
            // Adding only ever selects: a second click with the key held does not take the point
            // out again.
            site.SetSelected(true);
            found.doc->Update(site);
        }
    } else {
        // Run on both tables, so a point in the other one is deselected unless it has the same
        // name.
        for (VSiteFileLayerDocument* doc : {sites_, controlPoints_})
            if (doc && doc->IsOpen()) vSelectOnly(*doc, found.name.c_str());
    }
    // The project's other views learn the new selection.
    for (VSiteFileLayerDocument* doc : {sites_, controlPoints_})
        if (doc && doc->IsOpen()) {
            VSite published;
            doc->SetProperty(doc->FindProperty("SelectedSite"), &published);
        }
    RebuildPoints();
}

void NPlanView::EvLButtonDblClk(unsigned modKeys, const owl::TPoint& point) {
    VSurfaceWindow::EvLButtonDblClk(modKeys, point);
    const Found found = FindInBox(point);
    if (!found.doc) return;
    const char* caption = found.doc == sites_ ? "Point Editor" : "Control Point Editor";
    // Reloaded only after OK, since a cancelled dialog gives no reason to.
    if (RunSiteDialog(*found.doc, caption, found.name, nullptr) == 1) RebuildPoints();
}

void NPlanView::EvRButtonDown(unsigned modKeys, const owl::TPoint& point) {
    VSurfaceWindow::EvRButtonDown(modKeys, point);
    // Kept for CreatePoint, whose menu command arrives without a position.
    lastRightClick_ = point;
    N3DPoint w;
    owl::TWindow* main = GetApplication() ? GetApplication()->GetMainWindow() : nullptr;
    // Only whether the click hit the globe matters here; the world point itself is not used. The
    // project's menu is tracked for the main window, which therefore gets its commands.
    if (map_ && map_->ScreenToWorld(point.x, point.y, w, true)) TrackMenu(PlanGlobeMenu(), point, *this);
    else if (main) TrackMenu(PlanProjectMenu(), point, *main);
}

void NPlanView::TrackMenu(const owl::TMenuRes& menu, const owl::TPoint& at, owl::TWindow& owner) {
    // The pop-up asks owner's enablers for greying and checks as it opens.
    owl::TPopupMenu popup(owl::TMenuRes{menu.Items.front().Popup});
    popup.TrackPopupMenu(owl::TPM_RIGHTBUTTON, ClientToScreen(at), owner);
}

void NPlanView::CreatePoint() {
    double lat = 0, lon = 0;
    if (!map_ || !sites_ || !EarthAt(lastRightClick_.x, lastRightClick_.y, lat, lon)) return;
    // The place was read in the displayed datum, but points are kept in WGS84, so it is converted
    // back before the dialog gets it.
    const VCoordinate at = Wgs84At(lat, lon);
    if (RunSiteDialog(*sites_, "Point Editor", "", &at) == 1) RebuildPoints();
}

int NPlanView::RunSiteDialog(VSiteFileLayerDocument& doc, const char* caption, const std::string& name,
                             const VCoordinate* at) {
    VSiteDialogOptions options;
    options.caption = caption;
    options.initialName = name;
    // Without a position the options keep their default, as when an existing point is opened by
    // name.
    if (at) options.newAt = *at;
    return iExecuteSiteDialog(this, doc, options) == owl::IDOK ? 1 : 0;
}

void NPlanView::FitWorld() {
    if (!map_) return;
    const NPoint s = GetClientSize();
    // Leaves a margin of three pixels. A client area of 600 by 400 gives min(297, 197) = 197
    // pixels for the earth's radius.
    const double half = std::min(s.x * 0.5 - 3, s.y * 0.5 - 3);
    // A window not sized yet has no room for the globe: its first size fits it.
    if (half <= 0) return;
    const double zoom = half / worldmap::kEarthRadius;
    map_->GetView().SetZoom(zoom);
    map_->SetZoomLevel(zoom);
    Repaint();
}

void NPlanView::FitData() {
    if (!map_ || !sites_ || !sites_->IsOpen()) return;
    std::vector<std::pair<double, double>> points;
    {
        std::unique_ptr<VLocationIterator> it(sites_->GetIterator());
        while (it && it->IsValid()) {
            const VSiteLocation loc = it->Next();
            // Longitude first, then latitude, in radians, as bFitData expects. Only selected
            // points count, and control points are not looked at.
            if (loc.IsSelected()) points.emplace_back(loc.GetCoordinate().x, loc.GetCoordinate().y);
        }
    }
    const NPoint s = GetClientSize();
    VFitResult fit;
    // With nothing selected the camera stays where it is.
    if (!bFitData(points, s.x, s.y, fit)) return;
    if (fit.fitWorld) {
        FitWorld();
        return;
    }
    N3DView& view = map_->GetView();
    N3DPoint centre;
    // Tilted by the difference of the angles above the equator, the angle
    // the globe turns by: a difference of geodetic latitudes is up to 0.2
    // degrees off, which leaves a single point far off the screen.
    if (map_->ScreenToWorld(view.GetCenterX(), view.GetCenterY(), centre, true)) {
        const N3DPoint middle = N3DUtilities::Default().GeodeticToXYZ(fit.centreLat * kDeg, fit.centreLon * kDeg, 0);
        const double centreLon = Geodetic(centre).second / kDeg;
        // Rotate turns from the present orientation, so it is given the differences between the
        // middle of the view and the centre wanted, not the centre itself.
        view.Rotate(-(GeocentricLatitude(centre) - GeocentricLatitude(middle)), 0, centreLon - fit.centreLon);
    }
    view.SetZoom(fit.zoom);
    map_->SetZoomLevel(fit.zoom);
    Repaint();
}
