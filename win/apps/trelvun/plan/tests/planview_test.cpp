// The plan view in a window: the points drawn where they lie, picking and
// selecting, a point created where the user right-clicked, panning and
// zooming, Fit World and Fit Data.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "classlib/graphics/3d/n3dmodel.h"
#include "classlib/graphics/3d/n3dutil.h"
#include "indep/orlatec/singletn.h"
#include "indep/orlatec/srvdir.h"
#include "indep/project/datum.h"
#include "indep/project/projdef.h"
#include "indep/project/recfile.h"
#include "indep/worldmap/worldview.h"
#include "platform/dbase/tests/testtables.h"
#include "platform/ui/application.h"
#include "platform/ui/commandenabler.h"
#include "platform/ui/controls.h"
#include "platform/ui/frame.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"
#include "win/apps/trelvun/plan/planmenus.h"
#include "win/apps/trelvun/plan/planview.h"
#include "win/apps/trelvun/site/dialogs/sitedlg.h"
#include "win/apps/trelvun/site/sitedoc.h"
#include "win/owlext/winbar/msgvbar.h"
#include "win/winext/msgboxr.h"
#include "win/project/hlpprojc.h"

using namespace dbasetest;

namespace {

// Drives the plan view in a window over small tables in a temporary directory and judges it by its
// pixels, its screen-to-earth conversion and the tables read back. Show makes the tables, the
// frame and the view in that order and returns once the image has the window's width, which the
// pixel helpers rely on. Subclasses of the view and the frame take the place of the site dialog,
// the pop-up menu, the pointer and the status bar and keep what reaches them. Tests that need a
// second view or a failing map build their own.
struct Site {
    const char* name;
    double lat, lon;  // degrees
    bool selected;
};

// Records the dialog's request and, like OK in the Point Editor, adds the
// new point; records the pop-up menu it would show; the pointer is where the
// test says.
class ScriptedPlanView : public NPlanView {
public:
    using NPlanView::NPlanView;
    // Set only by a request for a new point; opening an existing point leaves it alone. A test
    // that expects no creation has to reset it first.
    std::optional<VCoordinate> newAt;
    // Those of the last request. A test clears the name before a repeated double click, or the
    // earlier value would pass for a new pick.
    std::string caption, name;
    // When true the request goes to the view's own dialog, and caption, name and newAt are not
    // recorded.
    bool realDialog = false;
    std::string menu;
    owl::TWindow* menuOwner = nullptr;
    bool pointerOver = true;

protected:
    // The text of the first item is enough to tell the pop-up over the globe from the project's.
    // The menu must have at least one item, since front() of an empty list is undefined.
    void TrackMenu(const owl::TMenuRes& m, const owl::TPoint&, owl::TWindow& owner) override {
        menu = m.Items.front().Text;
        menuOwner = &owner;
    }
    bool IsPointerOver() const override { return pointerOver; }
    // With a position it stores a site named Created there and returns 1, as after OK, so the view
    // goes on to load its points again. Without one an existing point is being opened, and 0 plays
    // Cancel with the table untouched.
    int RunSiteDialog(VSiteFileLayerDocument& doc, const char* cap, const std::string& n,
                      const VCoordinate* at) override {
        if (realDialog) return NPlanView::RunSiteDialog(doc, cap, n, at);
        caption = cap;
        name = n;
        if (!at) return 0;
        newAt = *at;
        VSite site;
        site.SetName("Created");
        site.SetCoordinate(*at);
        return doc.Add(site) ? 1 : 0;
    }
};

// The program's main window as far as the view sees it: its status bar.
class StatusFrame : public owl::TFrameWindow {
public:
    using owl::TFrameWindow::TFrameWindow;
    // The last text sent for each pane id: the tests read the selection from 601 and the cursor's
    // place from 602. A pane that was never written reads as empty through operator[].
    std::map<int, std::string> panes;
    bool Find(owl::TEventInfo& info) override {
        // This table is tried before the frame's own, so the gadget text is taken here and other
        // events still reach TFrameWindow.
        static const owl::TResponseTable table{owl::OnMessage(WM_GADGETTEXT, &StatusFrame::EvGadgetText)};
        return table.Find(*this, info) || owl::TFrameWindow::Find(info);
    }
    // The message carries the address of the text's structure as a number. The text is copied into
    // the map during the call, so nothing keeps pointing into the sender's data.
    owl::TResult EvGadgetText(owl::TParam1 bar, owl::TParam2 p) {
        const auto* info = reinterpret_cast<const TGadgetTextInfo*>(p);
        if (bar == IDW_STATUSBAR) panes[info->Id] = info->Text;
        return 1;
    }
};

class PlanViewTest : public owl::uitest::GuiTest {
protected:
    // <build>/screenshots/name
    static std::string Picture(const char* name) {
        // Without the variable the pictures go to a screenshots folder under the current
        // directory. A folder that exists already is not an error.
        const char* build = std::getenv("ORBELLE_BUILD_DIR");
        const std::filesystem::path folder = std::filesystem::path(build ? build : ".") / "screenshots";
        std::filesystem::create_directories(folder);
        return (folder / name).string();
    }

    static constexpr int kWidth = 640, kHeight = 480;

    void Open(VSiteFileLayerDocument& doc, const char* file, std::initializer_list<Site> sites) {
        {
            // The table is created and filled in a scope of its own, which ends before the
            // document opens the file. A failed ASSERT leaves only this function; the caller
            // carries on.
            Code4 code;
            Data4 d;
            ASSERT_EQ(d.Create(code, dir / file, SiteFields(), SiteTags()), 0);
            for (const Site& s : sites) ASSERT_EQ(AddSite(d, s.name, s.lat, s.lon, "", s.selected), 0);
        }
        ASSERT_TRUE(doc.Open(kDocModeWrite, (dir / file).c_str()));
    }

    // The frame starts at the given size: a view set up before its window has
    // a size starts at a few pixels.
    void Show(std::initializer_list<Site> points, std::initializer_list<Site> controls, int width = kWidth,
              int height = kHeight) {
        // The view keeps plain pointers to the documents, so they are members of the fixture and
        // are opened before the view is made. An empty list gives an open table without records,
        // not a null document.
        Open(sites, "P.DBF", points);
        Open(controlPoints, "G.DBF", controls);
        frame = new StatusFrame(nullptr, "Plan View");
        frame->Attr.W = width;
        frame->Attr.H = height;
        view = new ScriptedPlanView(frame, &sites, &controlPoints, ORBELLE_WORLD_FILE, settings);
        frame->SetClientWindow(view);
        app.SetMainWindow(frame);
        ASSERT_TRUE(frame->Create());
        frame->ShowWindow(owl::SW_SHOW);
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(*view));
        ASSERT_NE(view->GetWorldMap(), nullptr) << view->GetError();
        // The first paint can come at an earlier size, so the picture is ready only when its width
        // equals the client area's. Near and RedMiddle dereference the image without a check and
        // depend on this wait.
        ASSERT_TRUE(owl::uitest::WaitUntil(
            [&] { return view->GetImage() && view->GetImage()->Width() == view->GetClientSize().x; },
            "the globe drawn at the window's size"));
    }

    // The pixel nearest to a point on the earth, found through the view's own
    // screen-to-earth conversion.
    owl::TPoint ScreenOf(double lat, double lon) {
        // Searches in two passes: each eighth pixel first, then the 17 by 17 square round the best
        // of them. For 640 by 480 that is 80 x 60 + 289 = 5,089 conversions instead of 307,200. If
        // no pixel tried is on the globe, the result stays (-1, -1) and the check at the end
        // fails.
        const NPoint size = view->GetClientSize();
        owl::TPoint best{-1, -1};
        double bestDistance = 1e9;
        auto consider = [&](int x, int y) {
            double pLat = 0, pLon = 0;
            if (!view->EarthAt(x, y, pLat, pLon)) return;
            // remainder brings the difference of longitudes into -180 to 180, so 179 and -179 are
            // 2 degrees apart and not 358. The result ranks pixels near the place; it is not a
            // true distance, as longitude is not scaled by latitude.
            const double d = std::hypot(pLat - lat, std::remainder(pLon - lon, 360.0));
            if (d < bestDistance) bestDistance = d, best = {x, y};
        };
        for (int y = 0; y < size.y; y += 8)
            for (int x = 0; x < size.x; x += 8) consider(x, y);
        const owl::TPoint coarse = best;
        for (int y = coarse.y - 8; y <= coarse.y + 8; ++y)
            for (int x = coarse.x - 8; x <= coarse.x + 8; ++x) consider(x, y);
        // The view must be close enough for this limit. At zoom 200 a pixel is about 0.045 degrees
        // near the centre; at the Fit World zoom of a 480-pixel side it is about 0.24, so even the
        // nearest pixel can miss by more than 0.1.
        EXPECT_LT(bestDistance, 0.1) << lat << " " << lon << " is on the screen";
        return best;
    }

    // Pixels of the colour within a few pixels of p.
    int Near(const owl::TPoint& p, NColor colour, int reach = 6) const {
        // Counts exact matches in a square of 2 x reach + 1 pixels a side, 13 x 13 = 169 for the
        // default. Contains comes first, so places beyond the edge of the image are not read and
        // count as no match.
        const NRaster& image = *view->GetImage();
        int n = 0;
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                n += image.Contains(p.x + dx, p.y + dy) && image.GetPixel(p.x + dx, p.y + dy) == colour;
        return n;
    }

    // The middle of the pixels in the selected points' red, looked for within
    // `reach` pixels of the window's centre; (-1, -1) when there are none.
    owl::TPoint RedMiddle(int reach) const {
        // The average position of the red pixels is the middle of a symmetrical symbol. Red from a
        // second selected point inside the square would pull it away, so the tests using this show
        // a single point.
        const NRaster& image = *view->GetImage();
        const NPoint s = view->GetClientSize();
        double sumX = 0, sumY = 0;
        int n = 0;
        for (int y = s.y / 2 - reach; y <= s.y / 2 + reach; ++y)
            for (int x = s.x / 2 - reach; x <= s.x / 2 + reach; ++x)
                if (image.Contains(x, y) && image.GetPixel(x, y) == NColor{255, 0, 0}) sumX += x, sumY += y, ++n;
        // Fewer than five pixels are not taken for a symbol, which also keeps the division below
        // from a count of zero.
        if (n < 5) return {-1, -1};
        return {static_cast<int>(std::lround(sumX / n)), static_cast<int>(std::lround(sumY / n))};
    }

    // The longitude is compared through remainder, so a centre read as -180 agrees with an
    // expected 180.
    void CentreIs(double lat, double lon) {
        const NPoint s = view->GetClientSize();
        double cLat = 0, cLon = 0;
        ASSERT_TRUE(view->EarthAt(s.x / 2, s.y / 2, cLat, cLon));
        EXPECT_NEAR(cLat, lat, 0.01);
        EXPECT_NEAR(std::remainder(cLon - lon, 360.0), 0, 0.01);
    }

    // Each name is followed by a space, so one string comparison checks the whole selection, its
    // order included, and an empty string means that nothing is selected.
    static std::string Selected(VSiteFileLayerDocument& doc) {
        std::string names;
        std::unique_ptr<VLocationIterator> it(doc.GetIterator());
        for (it->SetSelectedOnly(true); it->IsValid();) names += it->Next().GetName() + std::string(" ");
        return names;
    }

    // -1 stands for a kind without a model, as when it is hidden, which is not the same as 0 for a
    // model without points.
    int Points(NPlanView::EModel which) const {
        const N3DOSPtSeriesModel* m = view->GetModel(which);
        return m ? m->GetPointCount() : -1;
    }

    // Calls the handlers directly, press and release at one pixel, so no drag comes between them.
    // The left-button flag 0x1 goes with the press only, since the button is up again at the
    // release.
    void Click(const owl::TPoint& p, unsigned keys = 0) {
        view->EvLButtonDown(0x1 | keys, p);
        view->EvLButtonUp(keys, p);
    }

    // A child view over the same tables and settings, created and shown.
    NPlanView* Another() {
        // It shares the settings file with the fixture's view, so the next view reads what an
        // earlier one stored. The caller has to end it with Destroy and delete.
        auto* other = new NPlanView(frame, &sites, &controlPoints, ORBELLE_WORLD_FILE, settings);
        other->Attr.W = kWidth;
        other->Attr.H = kHeight;
        EXPECT_TRUE(other->Create());
        return other;
    }
    // Projection files in `dir` whose only definition is geographic on a
    // datum shifted by `metres` along each axis from WGS84.
    void WriteShiftedDatumFiles(double metres) {
        namespace fs = std::filesystem;
        // The files are copied because the datum manager saves into the file it was opened on; the
        // project system's own files stay unchanged.
        for (const char* name : {"ELLIPS.DAT", "USRDATUM.DAT", "PRJTYPES.DAT"})
            fs::copy_file(fs::path(ORBELLE_PROJECT_SYSTEM_DIR) / name, dir / name);
        VDatumManager datums((dir / "USRDATUM.DAT").c_str(), 10001);
        auto* shifted = new VDatum;
        std::snprintf(shifted->name, sizeof shifted->name, "Shifted");
        shifted->ellipsoidCode = 8;
        shifted->dx = shifted->dy = shifted->dz = metres;
        shifted->scale = 1.0;
        datums.AddDatum(shifted);
        ASSERT_TRUE(datums.SaveToOwnFile());
        VProjectionDefFileManager file((dir / "USRPRJ.DAT").string(), ProjFileMode::Create);
        file.SeekPastHeader();
        VProjectionDef definition;
        definition.id = 1;
        definition.type = kProjTypeGeographic;
        std::snprintf(definition.name, sizeof definition.name, "Shifted");
        // The definition refers to the datum by id, so the datum is added and saved before the
        // definition is written.
        definition.datumId = shifted->id;
        definition.Write(file.Stream());
        ASSERT_TRUE(file.Commit());
        std::ofstream(dir / "DISPLAY.INI") << "[PROJECTION]\nPROJECTIONID=1\n";
    }
    // Each call builds a new helper from the files, because SetDisplayProjection takes ownership
    // of the one it gets and the test needs another for its own conversion.
    std::unique_ptr<VProjectionConversionHelper> ShiftedDisplay() {
        return std::make_unique<VProjectionConversionHelper>(dir / "DISPLAY.INI", dir.path().string());
    }

    // Opening the stream empties the file, so shown kinds and camera values stored earlier are
    // gone as well, and only the given lines are left under the section.
    void WriteSettings(const std::string& text) {
        std::ofstream(settings) << "[PlanView]\n" << text;
    }

    // Declared first because the settings path is built from it. Members are destroyed in reverse
    // order, so the directory also outlives the documents that have tables open in it.
    testsupport::TempDir dir;
    std::string settings = (dir / "TRELVUN.INI").string();
    VSiteFileLayerDocument sites, controlPoints;
    owl::TApplication app{"plantest"};
    StatusFrame* frame = nullptr;
    ScriptedPlanView* view = nullptr;
};

TEST_F(PlanViewTest, DrawsEachPointWhereItLies) {
    Show({{"Alpha", 45, 10, true}, {"Bravo", 46, 11, true}, {"Echo", 44.5, 10.5, false}}, {{"Gamma", 45.5, 9.5, true}});
    EXPECT_EQ(Points(NPlanView::kSelectedSites), 2);
    EXPECT_EQ(Points(NPlanView::kUnselectedSites), 1);
    EXPECT_EQ(Points(NPlanView::kSelectedGlobal), 1);
    EXPECT_EQ(Points(NPlanView::kUnselectedGlobal), 0);

    view->FitData();
    view->GetWorldMap()->GetView().SetZoom(view->GetWorldMap()->GetView().GetZoom() / 3);  // room round them
    // The zoom was set on the map directly. The picture has to be drawn again at that zoom before
    // Near reads it, since ScreenOf already converts with the new one.
    view->RebuildPoints();
    // Selected points of both kinds are pure red and unselected sites dark red. Near compares
    // exactly, so the two colours are not counted for each other.
    const NColor red{255, 0, 0}, darkRed{136, 0, 0};
    const owl::TPoint alpha = ScreenOf(45, 10), bravo = ScreenOf(46, 11), gamma = ScreenOf(45.5, 9.5),
                      echo = ScreenOf(44.5, 10.5);
    EXPECT_GT(Near(alpha, red), 4);
    EXPECT_GT(Near(bravo, red), 4);
    EXPECT_GT(Near(gamma, red), 4);
    EXPECT_GT(Near(echo, darkRed), 4);
    EXPECT_EQ(Near(echo, red), 0);

    // Hidden kinds have no models and nothing on the globe.
    view->ShowControlPoints(false);
    EXPECT_EQ(view->GetModel(NPlanView::kSelectedGlobal), nullptr);
    EXPECT_EQ(Near(gamma, red), 0);
    EXPECT_GT(Near(alpha, red), 4);
    view->ShowControlPoints(true);
    EXPECT_EQ(Points(NPlanView::kSelectedGlobal), 1);

    EXPECT_TRUE(owl::uitest::Screenshot(*view, Picture("plan-view-points.png")));
}

// The names of a labelled point layer of the globe (as its place names and
// towns are) are drawn on the view, beside their places.
TEST_F(PlanViewTest, TheGlobesPlaceNamesReachTheView) {
    Show({{"Alpha", 45, 10, true}}, {});
    view->FitData();
    // One selected point gives zoom 60000, and a twentieth of it is 3000, or about 3 pixels a
    // kilometre. The name lies 0.1 degree north of Alpha, some 11 km or 33 pixels; at 60000 it
    // would be over 600 pixels away and outside the window.
    view->GetWorldMap()->GetView().SetZoom(view->GetWorldMap()->GetView().GetZoom() / 20);
    const NColor magenta{255, 0, 255};
    auto names = std::make_unique<N3DOSPtSeriesModel>(1, "Place names");
    const N3DPoint at = N3DUtilities::Default().GeodeticToXYZ(45.1, 10.1, 0);
    names->AddPoint(at.x, at.y, at.z, "Lakeside");
    names->SetPointColor(magenta);
    names->SetSymbol(-1);  // the name alone, as the label layers draw
    names->ShowLabels(1);
    N3DModelGroup* group = view->GetWorldMap()->GetScene().FindGroup(worldmap::kSitesGroup);
    ASSERT_NE(group, nullptr);
    // The group takes the model over, so its colour, symbol and labels are set before this line;
    // afterwards the pointer here is null.
    group->AddModel(std::move(names));
    view->ApplySymbolSettings();  // repaints
    const owl::TPoint place = ScreenOf(45.1, 10.1);
    const NRaster& image = *view->GetImage();
    int inked = 0;
    // The area begins at the place itself and runs 80 pixels to the right, with 20 above and
    // below, because the label is expected on that side.
    for (int y = place.y - 20; y <= place.y + 20; ++y)
        for (int x = place.x; x <= place.x + 80; ++x) {
            const NColor c = image.Contains(x, y) ? image.GetPixel(x, y) : NColor{};
            // Limits are used instead of an exact colour, so letter pixels partly mixed with the
            // globe behind them count too.
            inked += c.red > 150 && c.blue > 150 && c.green < 100;
        }
    EXPECT_GT(inked, 15) << "the name's letters beside the place";
    EXPECT_TRUE(owl::uitest::Screenshot(*view, Picture("plan-view-place-name.png")));
}

// With no camera stored the globe fills the window, and keeps filling it as
// the window grows (it opened as a 150-pixel globe in a full-screen window).
TEST_F(PlanViewTest, AViewWithoutAStoredCameraFillsTheWindowWithTheGlobe) {
    Show({{"Alpha", 45, 10, true}}, {});
    auto fills = [&] {
        const NPoint s = view->GetClientSize();
        // The radius of the fitted globe in pixels: half the shorter side less a margin of 3. A
        // client area of 640 by 480 gives 240 - 3 = 237, and divided by the earth's radius a zoom
        // of about 37.2.
        return std::min(s.x, s.y) * 0.5 - 3;
    };
    EXPECT_NEAR(view->GetWorldMap()->GetView().GetZoom(), fills() / worldmap::kEarthRadius, 1e-9);
    frame->MoveWindow(0, 0, 1000, 900, true);
    ASSERT_TRUE(owl::uitest::WaitUntil([&] { return view->GetClientSize().x > 900; }, "the view grown"));
    EXPECT_NEAR(view->GetWorldMap()->GetView().GetZoom(), fills() / worldmap::kEarthRadius, 1e-9);
    // Shows that the window really grew, as the formula would also hold at the old size: a shorter
    // side of 480 gives 237, one of 900 gives 447.
    EXPECT_GT(fills(), 400);
    // Once the user zooms, a new size keeps the zoom.
    view->GetWorldMap()->ZoomStep(true);
    const double zoomed = view->GetWorldMap()->GetView().GetZoom();
    frame->MoveWindow(0, 0, 800, 700, true);
    ASSERT_TRUE(owl::uitest::WaitUntil([&] { return view->GetClientSize().x < 900; }, "the view shrunk"));
    EXPECT_EQ(view->GetWorldMap()->GetView().GetZoom(), zoomed);
}

// A view set up before its window had a size (a new project's, opened while
// the main window was not yet on the screen) fits the globe once it has one:
// it stayed black, fitted to a window of no size.
TEST_F(PlanViewTest, AViewSetUpBeforeItsWindowHadASizeFitsTheGlobeOnceSized) {
    Show({{"Alpha", 45, 10, true}}, {}, 1, 1);
    frame->MoveWindow(0, 0, kWidth, kHeight, true);
    // The new size arrives through the event loop and the picture follows it, so the test waits
    // for the size first and for the image further down.
    ASSERT_TRUE(owl::uitest::WaitUntil([&] { return view->GetClientSize().x > kWidth / 2; }, "the view sized"));
    const NPoint s = view->GetClientSize();
    EXPECT_NEAR(view->GetWorldMap()->GetView().GetZoom(), (std::min(s.x, s.y) * 0.5 - 3) / worldmap::kEarthRadius,
                1e-9);
    ASSERT_TRUE(owl::uitest::WaitUntil(
        [&] { return view->GetImage() && view->GetImage()->Width() == s.x; }, "the globe drawn at the new size"));
    double lat = 0, lon = 0;
    EXPECT_TRUE(view->EarthAt(s.x / 2, s.y / 2, lat, lon)) << "the globe under the middle of the view";
}

// A size event that brings no new size (GTK sends several while a window
// opens) keeps the screen-size rasters and the picture; a new size builds
// them at that size.
TEST_F(PlanViewTest, OnlyANewSizeBuildsTheRastersAgain) {
    Show({{"Alpha", 45, 10, true}}, {});
    const NRaster* image = view->GetImage();
    // A copy, because the pointer above refers to the live raster: comparing that with itself
    // would pass whatever had been drawn over it.
    const NRaster before = *image;
    const NPoint s = view->GetClientSize();
    view->EvSize(0, owl::TSize(s.x, s.y));
    EXPECT_EQ(view->GetImage(), image) << "the same raster, not a new one";
    EXPECT_TRUE(view->GetImage()->Pixels() == before.Pixels()) << "the same picture";
    frame->MoveWindow(0, 0, kWidth + 100, kHeight + 50, true);
    ASSERT_TRUE(owl::uitest::WaitUntil([&] { return view->GetClientSize().x > s.x; }, "the view grown"));
    const NPoint grown = view->GetClientSize();
    // The image is asked for again at each try, since the pointer taken before the growth may
    // belong to a raster that has been replaced.
    ASSERT_TRUE(owl::uitest::WaitUntil([&] { return view->GetImage()->Width() == grown.x; }, "the rasters at the new size"));
    EXPECT_EQ(view->GetImage()->Height(), grown.y);
}

TEST_F(PlanViewTest, FitWorldShowsTheWholeGlobe) {
    Show({{"Alpha", 45, 10, true}}, {});
    // Fit Data first turns the globe to Alpha and zooms in, so that Fit World has a zoom to change
    // and a centre to keep.
    view->FitData();
    view->FitWorld();
    const NPoint s = view->GetClientSize();
    const double half = std::min(s.x, s.y) * 0.5 - 3;
    EXPECT_NEAR(view->GetWorldMap()->GetView().GetZoom(), half / worldmap::kEarthRadius, 1e-9);
    CentreIs(45, 10);  // the orientation is kept
    N3DPoint w;
    const int cx = s.x / 2, cy = s.y / 2, r = static_cast<int>(half);
    // Two pixels inside and two outside the expected radius enclose the globe's edge. With a
    // shorter side of 480 the radius is 237, so 235 pixels above the centre hits the globe and 239
    // misses it.
    EXPECT_TRUE(view->GetWorldMap()->ScreenToWorld(cx, cy - r + 2, w, true));
    EXPECT_FALSE(view->GetWorldMap()->ScreenToWorld(cx, cy - r - 2, w, true));
    EXPECT_FALSE(view->GetWorldMap()->IsDetailed());
    EXPECT_NE(view->GetImage()->GetPixel(cx, cy - r + 4), view->GetImage()->GetPixel(cx, cy - r - 3));
    EXPECT_TRUE(owl::uitest::Screenshot(*view, Picture("plan-view-world.png")));
}

// The globe is a sphere and the earth an ellipsoid inside it: the place read
// under a point's symbol is the point's own, however close the view.
TEST_F(PlanViewTest, ThePlaceUnderAPointsSymbolIsThePointsAtEveryZoom) {
    Show({{"South", -50, -100, true}}, {});
    view->FitData();
    for (double zoom : {60000.0, 3000.0, 100.0}) {
        SCOPED_TRACE(zoom);
        view->GetWorldMap()->GetView().SetZoom(zoom);
        view->RebuildPoints();
        // The symbol, looked for near the centre where Fit Data put it.
        const owl::TPoint at = RedMiddle(40);
        ASSERT_NE(at.x, -1) << "the point is drawn at the centre";
        double lat = 0, lon = 0;
        ASSERT_TRUE(view->EarthAt(at.x, at.y, lat, lon));
        // About 0.00015 degrees at zoom 60000 and 0.09 at zoom 100, so the tolerance follows the
        // zoom and the closest view gets the strictest check.
        const double pixel = 180 / M_PI / (zoom * worldmap::kEarthRadius);  // degrees of arc per pixel
        EXPECT_NEAR(lat, -50, 2 * pixel);
        // A degree of longitude is shorter away from the equator. At 50 degrees the cosine is
        // 0.643, so a pixel spans about 1.56 times as many degrees of longitude as of latitude.
        EXPECT_NEAR(lon, -100, 2 * pixel / std::cos(50 * M_PI / 180));
        view->name.clear();
        view->EvLButtonDblClk(0, at);
        EXPECT_EQ(view->name, "South") << "picked where it is drawn";
    }
}

// Points are drawn, picked and created where the display projection's datum
// puts them, not at their WGS84 coordinates.
TEST_F(PlanViewTest, PointsLieOnTheDisplayProjectionsDatum) {
    WriteShiftedDatumFiles(1500);
    const double lat = 35.6, lon = 139.7;
    Show({{"Tokyo", lat, lon, true}}, {});
    view->FitData();
    const double zoom = 20000;  // 50 m a pixel
    view->GetWorldMap()->GetView().SetZoom(zoom);
    view->SetDisplayProjection(ShiftedDisplay());
    // VCoordinate holds longitude in x and latitude in y, both in radians.
    const VCoordinate wgs84(lon * M_PI / 180, lat * M_PI / 180, 0);
    VCoordinate onDatum;
    ASSERT_TRUE(ShiftedDisplay()->ConvertToDatum(&wgs84, &onDatum));
    const double shownLat = onDatum.y * 180 / M_PI, shownLon = onDatum.x * 180 / M_PI;

    // Fit Data centred the place before the projection changed, so the symbol is now off the
    // centre and the whole window is searched.
    const owl::TPoint at = RedMiddle(std::max(kWidth, kHeight));
    ASSERT_NE(at.x, -1) << "the point is on the screen";
    double atLat = 0, atLon = 0;
    ASSERT_TRUE(view->EarthAt(at.x, at.y, atLat, atLon));
    const double pixel = 180 / M_PI / (zoom * worldmap::kEarthRadius);
    EXPECT_NEAR(atLat, shownLat, 2 * pixel);
    EXPECT_NEAR(atLon, shownLon, 2 * pixel / std::cos(lat * M_PI / 180));
    const owl::TPoint unshifted = ScreenOf(lat, lon);
    // A shift of 1,500 m along each axis comes to about 2.5 km over the ground here, some 50
    // pixels at 50 m each, leaving aside a change of ellipsoid. The limit of 15 pixels is well
    // clear of the few that measuring can be out.
    EXPECT_GT(std::hypot(unshifted.x - at.x, unshifted.y - at.y), 15) << "the shift shows";

    view->EvLButtonDblClk(0, at);
    EXPECT_EQ(view->name, "Tokyo") << "picked where it is drawn";
    // The round trip: the click is on the shifted place, yet the new point must get the WGS84
    // position Tokyo started from, or drawing it would apply the shift a second time.
    view->EvRButtonDown(0x2, at);
    view->CreatePoint();
    ASSERT_TRUE(view->newAt.has_value());
    EXPECT_NEAR(view->newAt->y * 180 / M_PI, lat, 2 * pixel) << "stored on WGS84";
    EXPECT_NEAR(view->newAt->x * 180 / M_PI, lon, 2 * pixel / std::cos(lat * M_PI / 180));
}

TEST_F(PlanViewTest, FitDataCentresTheSelectedPoints) {
    struct Case {
        std::initializer_list<Site> sites;
        double lat, lon, zoom;  // zoom 0: that of Fit World
    };
    // A zoom of -1 asks only that the view came closer. The unselected Off must not move the first
    // centre. Longitudes 170 and -170 meet at 180 across the date line, not at 0, and 10 and -20
    // give -5. In the last case 10, 100, -20 and -100 lie too far round the globe for one view, so
    // Fit World's zoom is expected.
    const Case cases[] = {
        {{{"One", 30, 40, true}, {"Off", -30, -100, false}}, 30, 40, 60000},
        {{{"E", 10, 170, true}, {"W", 20, -170, true}}, 15, 180, -1},
        {{{"E", 0, 10, true}, {"W", 10, -20, true}}, 5, -5, -1},
        {{{"A", 0, 10, true}, {"B", 0, 100, true}, {"C", 10, -20, true}, {"D", 10, -100, true}}, 0, 0, 0},
    };
    Show({}, {});
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i);
        VSiteFileLayerDocument doc;
        Open(doc, ("F" + std::to_string(i++) + ".DBF").c_str(), c.sites);
        // Without a settings file no camera is kept, so a case cannot start from the one before
        // it. The null second document means that there are no control points.
        NPlanView* other = new NPlanView(frame, &doc, nullptr, ORBELLE_WORLD_FILE);
        other->Attr.W = kWidth;
        other->Attr.H = kHeight;
        ASSERT_TRUE(other->Create());
        ASSERT_NE(other->GetWorldMap(), nullptr);
        std::swap(view, reinterpret_cast<ScriptedPlanView*&>(other));
        const double before = view->GetWorldMap()->GetView().GetZoom();
        view->FitData();
        const double zoom = view->GetWorldMap()->GetView().GetZoom();
        if (c.zoom == 0) {
            const NPoint s = view->GetClientSize();
            EXPECT_NEAR(zoom, (std::min(s.x, s.y) * 0.5 - 3) / worldmap::kEarthRadius, 1e-9);
        } else {
            if (c.zoom > 0) EXPECT_EQ(zoom, c.zoom);
            else EXPECT_GT(zoom, before);
            CentreIs(c.lat, c.lon);
        }
        std::swap(view, reinterpret_cast<ScriptedPlanView*&>(other));
        // The view points to the document declared in this pass of the loop, so it has to go
        // before that document does.
        other->Destroy();
        delete other;
    }
}

TEST_F(PlanViewTest, SelectClicksPickThePointUnderTheCursor) {
    Show({{"Alpha", 45, 10, true}, {"Bravo", 44, 11, false}, {"Delta", 46, 11, true}},
         {{"Bravo", 44.5, 9, false}, {"Charlie", 45.5, 9, true}});
    view->FitData();
    view->GetWorldMap()->GetView().SetZoom(view->GetWorldMap()->GetView().GetZoom() / 4);
    view->RebuildPoints();
    view->SetMode(NPlanView::kSelect);

    // A plain click keeps only the clicked name selected, in both tables.
    Click(ScreenOf(44, 11));
    EXPECT_EQ(Selected(sites), "Bravo ");
    EXPECT_EQ(Selected(controlPoints), "Bravo ");
    EXPECT_EQ(Points(NPlanView::kSelectedSites), 1);
    EXPECT_EQ(Points(NPlanView::kSelectedGlobal), 1);
    // Ctrl and Shift add to the selection of the clicked point's table only.
    Click(ScreenOf(45, 10), 0x8);
    Click(ScreenOf(45.5, 9), 0x4);
    EXPECT_EQ(Selected(sites), "Alpha Bravo ");
    EXPECT_EQ(Selected(controlPoints), "Bravo Charlie ");
    EXPECT_EQ(view->SelectionText(), "Multiple Points");
    EXPECT_EQ(frame->panes[601], "Multiple Points");
    // Beside every point and beside the globe nothing changes.
    Click(ScreenOf(44.8, 10.5));
    Click({2, 2});
    EXPECT_EQ(Selected(sites), "Alpha Bravo ");
    // Hidden points are not picked: the control point under the cursor is.
    view->ShowPoints(false);
    Click(ScreenOf(45.5, 9));
    EXPECT_EQ(Selected(controlPoints), "Charlie ");
    // Hidden points cannot be picked, but a plain click still clears the selection in their table.
    EXPECT_EQ(Selected(sites), "");
    EXPECT_EQ(view->SelectionText(), "Charlie");
    EXPECT_EQ(frame->panes[601], "Charlie");
    // A double click opens the point in its own table's editor.
    view->EvLButtonDblClk(0x1, ScreenOf(44.5, 9));
    // Both tables have a Bravo, so the name alone would not show which one was picked; the caption
    // does.
    EXPECT_EQ(view->caption, "Control Point Editor");
    EXPECT_EQ(view->name, "Bravo");
}

TEST_F(PlanViewTest, CreatesAPointWhereTheUserRightClicked) {
    Show({{"Alpha", 45, 10, true}}, {});
    view->FitData();
    // Low enough to have the place on the screen: two degrees of latitude are about 222 km or 44
    // pixels here, but over 13,000 at the single-point zoom. A pixel is still only some 0.045
    // degrees, within the 0.05 allowed below.
    view->GetWorldMap()->GetView().SetZoom(200);
    view->RebuildPoints();
    const owl::TPoint at = ScreenOf(47, 12);
    view->EvRButtonDown(0x2, at);
    view->CreatePoint();
    ASSERT_TRUE(view->newAt.has_value());
    EXPECT_NEAR(view->newAt->y * 180 / M_PI, 47, 0.05);
    EXPECT_NEAR(view->newAt->x * 180 / M_PI, 12, 0.05);
    EXPECT_EQ(Points(NPlanView::kUnselectedSites), 1);
    VSite created;
    ASSERT_TRUE(sites.GetLocation(created, "Created"));

    EXPECT_EQ(view->menu, "Normal Right Click");
    EXPECT_EQ(view->menuOwner, view);

    // Beside the globe there is nothing to create; the project's menu shows.
    view->newAt.reset();
    // At zoom 200 the globe's radius is about 1,276 pixels and covers the whole window. Only after
    // Fit World is there a corner beside it to click on.
    view->FitWorld();
    view->EvRButtonDown(0x2, {1, 1});
    EXPECT_EQ(view->menu, "SpeedMenu");
    EXPECT_EQ(view->menuOwner, frame) << "the project's commands go to the main window";
    // The last right click missed the globe, so the place of the earlier one must not be used
    // again.
    view->CreatePoint();
    EXPECT_FALSE(view->newAt.has_value());
}

TEST_F(PlanViewTest, CreatePointRunsThePointEditorThere) {
    VSingletonServerT<VDirectoryServer> dirs;
    dirs->SetTransferDirectory(dir.path().c_str());
    Show({{"Alpha", 45, 10, true}}, {});
    view->FitData();
    view->GetWorldMap()->GetView().SetZoom(200);
    view->RebuildPoints();
    view->realDialog = true;
    std::string shownName;
    // Queued before CreatePoint, which does not return until the modal dialog has closed. The step
    // notes the name the dialog proposes and accepts it with OK.
    owl::PushModalStep([&](owl::TWindow& modal) {
        auto& dialog = dynamic_cast<VSiteDlg&>(modal);
        shownName = dialog.NameBox()->GetText();
        dialog.PressButton(owl::IDOK);
    });
    view->EvRButtonDown(0x2, ScreenOf(47, 12));
    view->CreatePoint();
    // No step left over means that the dialog really opened and the step ran.
    EXPECT_EQ(owl::PendingModalSteps(), 0);
    VSite made;
    ASSERT_TRUE(sites.GetLocation(made, shownName.c_str())) << shownName;
    EXPECT_NEAR(made.GetCoordinate().y * 180 / M_PI, 47, 0.05);
    EXPECT_NEAR(made.GetCoordinate().x * 180 / M_PI, 12, 0.05);
    // The sum of both kinds is checked, so the test does not depend on whether a new point starts
    // out selected.
    EXPECT_EQ(Points(NPlanView::kSelectedSites) + Points(NPlanView::kUnselectedSites), 2);
}

TEST_F(PlanViewTest, PansAndZoomsAndShowsWhereTheCursorIs) {
    Show({{"Alpha", 45, 10, true}}, {});
    view->FitWorld();
    N3DView& v = view->GetWorldMap()->GetView();
    const owl::TPoint centre{v.GetCenterX(), v.GetCenterY()};
    // Text put there beforehand, so that the check below can see the mouse move empty this pane.
    frame->panes[603] = "mask";
    view->EvMouseMove(0, centre);
    EXPECT_NE(view->GetCursorText().find("Lat : "), std::string::npos);
    EXPECT_NE(view->GetCursorText().find("  Lon : "), std::string::npos);
    EXPECT_EQ(frame->panes[602], view->GetCursorText()) << "in the status bar";
    EXPECT_EQ(frame->panes[603], "");
    view->EvMouseMove(0, {1, 1});
    EXPECT_EQ(view->GetCursorText(), "");
    EXPECT_EQ(frame->panes[602], "");

    // The place goes from the status bar once the pointer has left the view,
    // and only then: other views write that pane too.
    view->EvMouseMove(0, centre);
    view->IdleAction(0);
    EXPECT_NE(frame->panes[602], "");
    view->pointerOver = false;
    view->IdleAction(0);
    EXPECT_EQ(frame->panes[602], "");
    frame->panes[602] = "another view's text";
    view->IdleAction(0);
    EXPECT_EQ(frame->panes[602], "another view's text");
    view->pointerOver = true;

    const N3DPoint before = v.GetOrientation();
    // Pressed, moved 40 pixels to the right and released in the normal mode, the mouse turns the
    // globe, which shows in the z of its orientation.
    view->EvLButtonDown(0x1, centre);
    view->EvMouseMove(0x1, {centre.x + 40, centre.y});
    view->EvLButtonUp(0, {centre.x + 40, centre.y});
    EXPECT_NE(v.GetOrientation().z, before.z);
    const N3DPoint dragged = v.GetOrientation();
    view->EvMouseMove(0, {centre.x + 80, centre.y});  // the button is up: no more turning
    EXPECT_EQ(v.GetOrientation().z, dragged.z);

    const double zoom = v.GetZoom();
    view->SetMode(NPlanView::kZoomIn);
    Click(centre);
    EXPECT_DOUBLE_EQ(v.GetZoom(), zoom * 2);
    // Each click doubles or halves the zoom: one click in took z to 2z, and two clicks out bring
    // it to z and then to z / 2.
    view->SetMode(NPlanView::kZoomOut);
    Click(centre);
    Click(centre);
    EXPECT_DOUBLE_EQ(v.GetZoom(), zoom / 2);
}

TEST_F(PlanViewTest, SymbolSettingsAndTheCameraAreKept) {
    Show({{"Alpha", 45, 10, true}}, {{"Gamma", 45.2, 10.3, false}});
    view->FitData();
    view->GetWorldMap()->GetView().SetZoom(400);
    view->RebuildPoints();
    const NColor red{255, 0, 0};
    const owl::TPoint alpha = ScreenOf(45, 10);
    // The count with the default symbol, taken before a setting is written, as the measure for the
    // larger one. All counts here use the same reach of 20 so that they can be compared.
    const int small = Near(alpha, red, 20);
    WriteSettings("SYMSIZE=30\nSITESYM=5\n");
    view->ApplySymbolSettings();
    const int square = Near(alpha, red, 20);
    EXPECT_GT(square, 2 * small) << "a larger symbol";
    WriteSettings("SYMSIZE=30\nSITESYM=9\n");
    view->ApplySymbolSettings();
    EXPECT_EQ(Near(alpha, red, 20), square) << "a kind out of range changes nothing";
    WriteSettings("SYMSIZE=30\nSITESYM=-1\n");
    view->ApplySymbolSettings();
    EXPECT_EQ(Near(alpha, red, 20), square);
    WriteSettings("SYMSIZE=30\nSITESYM=1\n");
    view->ApplySymbolSettings();
    EXPECT_NE(Near(alpha, red, 20), square) << "the cross again";

    // Toggling a kind is remembered.
    view->ShowControlPoints(false);
    std::stringstream ini;
    // The fixture's view is still open here, so the setting must have been written when the kind
    // was switched and not when the view ends.
    ini << std::ifstream(settings).rdbuf();
    EXPECT_NE(ini.str().find("SHOWGLOBALSITE=0"), std::string::npos) << ini.str();

    // The camera goes with the view and comes back with the next one.
    NPlanView* first = Another();
    first->FitData();
    const N3DPoint turned = first->GetWorldMap()->GetView().GetOrientation();
    // The first view has to be gone before the second is made, since its camera is stored as it
    // goes.
    first->Destroy();
    delete first;
    NPlanView* second = Another();
    const N3DView& back = second->GetWorldMap()->GetView();
    // The angles and the zoom have been through the text of the settings file, so they are
    // compared with a small tolerance.
    EXPECT_NEAR(back.GetOrientation().x, turned.x, 1e-6);
    EXPECT_NEAR(back.GetOrientation().z, turned.z, 1e-6);
    EXPECT_NEAR(back.GetZoom(), 60000, 1e-3);
    second->Destroy();
    delete second;
    // Without the zoom the stored angles are not taken either.
    WriteSettings("CAMERAX=1.0\nCAMERAY=0\nCAMERAZ=2.0\n");
    NPlanView* third = Another();
    EXPECT_EQ(third->GetWorldMap()->GetView().GetOrientation().z, 0.0);
    EXPECT_NE(third->GetWorldMap()->GetView().GetZoom(), 60000);
    third->Destroy();
    delete third;
}

TEST_F(PlanViewTest, MenuCommandsAndTheirChecks) {
    Show({{"Alpha", 45, 10, true}}, {{"Gamma", 0, 0, false}});
    // Asks the way a menu does, through the view's command enabling. Each call also demands that
    // the command is known and enabled, whatever its check mark is.
    auto checked = [&](unsigned id) {
        owl::TCommandEnabler ce(id);
        EXPECT_TRUE(view->EvCommandEnable(ce));
        EXPECT_TRUE(ce.IsEnabled());
        return ce.GetCheck() == owl::TCommandEnabler::Checked;
    };
    struct Case {
        unsigned command;
        NPlanView::EMode mode;
    };
    // The normal mode comes last because the view starts in it: tested first, it would pass even
    // if its command did nothing.
    for (Case c : {Case{NPlanView::kCmSelect, NPlanView::kSelect}, {NPlanView::kCmZoomIn, NPlanView::kZoomIn},
                   {NPlanView::kCmZoomOut, NPlanView::kZoomOut}, {NPlanView::kCmNormal, NPlanView::kNormal}}) {
        view->EvCommand(c.command, nullptr, 0);
        EXPECT_EQ(view->GetMode(), c.mode);
        for (unsigned other : {NPlanView::kCmSelect, NPlanView::kCmZoomIn, NPlanView::kCmZoomOut, NPlanView::kCmNormal})
            EXPECT_EQ(checked(other), other == c.command) << c.command << " " << other;
    }
    EXPECT_TRUE(checked(NPlanView::kCmShowControlPoints));
    view->EvCommand(NPlanView::kCmShowControlPoints, nullptr, 0);
    EXPECT_FALSE(checked(NPlanView::kCmShowControlPoints));
    EXPECT_EQ(view->GetModel(NPlanView::kUnselectedGlobal), nullptr);
    EXPECT_TRUE(checked(NPlanView::kCmShowPoints));
    view->EvCommand(NPlanView::kCmFitData, nullptr, 0);
    EXPECT_EQ(view->GetWorldMap()->GetView().GetZoom(), 60000);
    view->EvCommand(NPlanView::kCmFitWorld, nullptr, 0);
    EXPECT_LT(view->GetWorldMap()->GetView().GetZoom(), 100);

    // Every item of the pop-up over the globe is one of the view's commands.
    const owl::TMenuRes globeMenu = PlanGlobeMenu();
    for (const owl::TMenuItemRes& item : globeMenu.Items.front().Popup) {
        // An item with id 0 carries no command that could be enabled.
        if (item.Id == 0) continue;
        owl::TCommandEnabler ce(item.Id);
        EXPECT_TRUE(view->EvCommandEnable(ce)) << item.Text;
    }
}

TEST_F(PlanViewTest, MissingWorldFileSaysWhyAndClosesTheViewsFrame) {
    Open(sites, "P.DBF", {{"Alpha", 45, 10, true}});
    // The view gets a frame of its own below a separate main window, so that only this frame
    // closes when the map is missing.
    app.SetMainWindow(new owl::TFrameWindow(nullptr, "Program"));
    ASSERT_TRUE(app.GetMainWindow()->Create());
    auto* f = new owl::TFrameWindow(app.GetMainWindow(), "Plan View");
    auto* v = new NPlanView(f, &sites, nullptr, dir / "DATA.GOB");
    f->SetClientWindow(v);
    const int boxesBefore = owl::UnscriptedModalCount();
    ASSERT_TRUE(f->Create());
    EXPECT_EQ(owl::UnscriptedModalCount(), boxesBefore + 1) << "the user is told";
    EXPECT_EQ(v->GetWorldMap(), nullptr);
    EXPECT_NE(v->GetError().find("DATA.GOB is missing or corrupt"), std::string::npos);
    // Without a map these calls must come back without touching it; the frame is still open at
    // this moment and could pass them on.
    v->FitData();
    v->FitWorld();
    v->SetMode(NPlanView::kSelect);
    v->EvLButtonDown(0x1, {5, 5});
    // The frame closes later, from the event loop, so the test keeps the handle and asks about
    // that instead of using the frame's pointer.
    const owl::HWND handle = f->GetHandle();
    EXPECT_TRUE(owl::uitest::WaitUntil([&] { return !owl::IsWindowHandle(handle); }, "the view's frame closed"));
}

// A world map that fails to build: the class library's exception shows its
// own box (its message and code) and nothing else; any other failure the
// box of the missing or corrupt world file. Either way the view is left
// without a globe and its frame closes.
class PlanViewWithFailingWorldMap : public NPlanView {
public:
    using NPlanView::NPlanView;
    // Has to be set between the construction and the Create of the frame, because the map is built
    // while the window is being set up.
    bool throwOther = false;

protected:
    std::unique_ptr<worldmap::NWorldMap> CreateWorldMap(const N3DViewport& viewport,
                                                        const std::filesystem::path& world) override {
        if (throwOther) throw std::runtime_error("no room for the globe");
        return NPlanView::CreateWorldMap(viewport, world);
    }
};

TEST_F(PlanViewTest, AWorldMapThatCannotBeBuiltIsSaidAndClosesTheViewsFrame) {
    Open(sites, "P.DBF", {{"Alpha", 45, 10, true}});
    app.SetMainWindow(new owl::TFrameWindow(nullptr, "Program"));
    ASSERT_TRUE(app.GetMainWindow()->Create());
    // A file that exists but holds 300 equal bytes, so building the map fails in reading it and
    // not because it is missing.
    std::ofstream(dir / "DATA.GOB", std::ios::binary) << std::string(300, '\x5a');
    for (const bool other : {false, true}) {
        SCOPED_TRACE(other ? "another exception" : "the class library's exception");
        // Boxes sent through the presenter are recorded here, while the view's own box shows up in
        // UnscriptedModalCount. Comparing the two tells which way the failure was reported.
        VRecordingMessageBoxPresenter boxes;
        VMessageBoxPresenter* previous = vSetMessageBoxPresenter(&boxes);
        auto* f = new owl::TFrameWindow(app.GetMainWindow(), "Plan View");
        auto* v = new PlanViewWithFailingWorldMap(f, &sites, nullptr, dir / "DATA.GOB");
        v->throwOther = other;
        f->SetClientWindow(v);
        const int modalBefore = owl::UnscriptedModalCount();
        ASSERT_TRUE(f->Create());
        // The previous presenter is put back before the checks, since the recording one lives only
        // until the end of this pass.
        vSetMessageBoxPresenter(previous);
        EXPECT_EQ(v->GetWorldMap(), nullptr);
        if (other) {
            EXPECT_TRUE(boxes.Boxes().empty());
            EXPECT_EQ(owl::UnscriptedModalCount(), modalBefore + 1) << "the missing or corrupt file's box";
            EXPECT_EQ(v->GetError(), "The file DATA.GOB is missing or corrupt.\nThe plan view is unavailable");
        } else {
            EXPECT_EQ(owl::UnscriptedModalCount(), modalBefore) << "no second box";
            // The reader's own boxes about the damaged file come first.
            ASSERT_FALSE(boxes.Boxes().empty());
            // Runs over the boxes before the last; adding to i instead of subtracting from the
            // unsigned size cannot wrap.
            for (size_t i = 0; i + 1 < boxes.Boxes().size(); ++i) {
                EXPECT_EQ(boxes.Boxes()[i].caption, "ERROR:") << boxes.Boxes()[i].text;
            }
            const auto& box = boxes.Boxes().back();
            EXPECT_EQ(box.caption, "Program Exception:");
            EXPECT_NE(box.style & os::MB_ICONERROR, 0u);
            // rfind with position 0 can match only at the start, so this asks whether the text
            // begins with the message's label.
            EXPECT_EQ(box.text.rfind("Error Message:\t", 0), 0u) << box.text;
            EXPECT_NE(box.text.find("\nException Code:\t19"), std::string::npos) << box.text;
        }
        const owl::HWND handle = f->GetHandle();
        EXPECT_TRUE(owl::uitest::WaitUntil([&] { return !owl::IsWindowHandle(handle); }, "the view's frame closed"));
    }
}

}  // namespace
