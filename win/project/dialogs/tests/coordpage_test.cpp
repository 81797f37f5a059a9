// The coordinate entry page in a tabbed dialog: the list of definitions with
// their unit labels, the "LatLon" and "XY" tabs showing one point in the
// chosen definition (checked with PROJ), and a typed easting coming back as
// a WGS84 position.

#include <proj.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include "indep/project/recfile.h"
#include "platform/ui/controls.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"
#include "win/owlext/dlgpdms/dlgpdms.h"
#include "win/owlext/sfttabs/sfttabs.h"
#include "win/project/dialogs/coordpage.h"
#include "win/project/dialogs/prjres.h"
#include "win/project/rules/pagerules.h"
#include "win/winext/msgboxr.h"

namespace fs = std::filesystem;
using namespace owl;

namespace {

// Radians for one degree: 9.5 * kDeg is about 0.1658.
constexpr double kDeg = M_PI / 180.0;
constexpr int IDD_HOST = 7400, IDC_HOST_TABS = 100;

// A dialog around the page under test that notes the messages coming up from it. They are recorded
// and then passed on, so the dialog behaves as it would without the recording.
class Host : public TSftTabsDialog {
public:
    Host(VProjectionFiles files) : TSftTabsDialog(nullptr, IDD_HOST), tabs(new TSftTabs(this, IDC_HOST_TABS)) {
        // 10002 is the id of the "UTM32ft" definition written in SetUp, so the page opens on the
        // second entry of its list.
        page = new VCoordinateDPage(this, true, std::move(files), 10002);
    }
    void SetupWindow() override {
        TSftTabsDialog::SetupWindow();
        tabs->AddTab("Coordinates");
        tabs->SetTabPage(0, page);
        ActivateTabs(0, tabs);
    }
    TResult DefaultProcessing(TMsgId msg, TParam1 p1, TParam2 p2) override {
        if (msg == WM_COORDINATE_EDITED) ++edited;
        if (msg == WM_CHILDINVALID) pending.push_back(p1);
        return TSftTabsDialog::DefaultProcessing(msg, p1, p2);
    }
    TSftTabs* tabs;
    VCoordinateDPage* page;
    int edited = 0;
    std::vector<TParam1> pending;
};

// Gives each test its own folder with the project's record files and a definitions file of two
// known entries, and catches message boxes. A test makes the host itself, once `files` is filled.
class CoordinatePage : public uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        vEnsureProjectionDialogResources();
        // The program's module outlives a single test, so the template may be there already.
        if (!ProgramModule().FindDialog(IDD_HOST))
            ProgramModule().AddDialog(IDD_HOST, TDialogRes{"Point", 280, 188, false, {
                {TControlKind::Frame, IDC_HOST_TABS, "", 4, 4, 272, 158},
                {TControlKind::DefButton, IDOK, "OK", 170, 168, 50, 14},
                {TControlKind::Button, IDCANCEL, "Cancel", 226, 168, 50, 14},
            }});
        for (const auto& e : fs::directory_iterator(ORBELLE_PROJECT_SYSTEM_DIR))
            if (e.path().extension() == ".DAT") fs::copy_file(e.path(), dir / e.path().filename().string());
        // Takes the place of the copied definitions file, so that the page's list holds just the
        // two entries written below.
        VProjectionDefFileManager file(findFileNoCase(dir.path(), "usrprj.dat"), ProjFileMode::Create);
        file.SeekPastHeader();
        // The unit factor is metres per unit, 0.3048 for the foot. params[6] is the zone and
        // params[7] the scale at the central meridian, the values of UTM zone 32.
        const auto write = [&](int16_t id, int16_t type, const char* name, double unit) {
            VProjectionDef d;
            d.id = id;
            d.type = type;
            std::snprintf(d.name, sizeof d.name, "%s", name);
            d.datumId = 10002;
            d.unitFactor = unit;
            d.params[6] = 32;
            d.params[7] = 0.9996;
            d.Write(file.Stream());
        };
        write(10001, kProjTypeGeographic, "Geo", 1.0);
        write(10002, 53, "UTM32ft", 0.3048);
        // The page gets the file by its path, so the records have to be on disk before a host is
        // made.
        ASSERT_TRUE(file.Commit());
        files.definitions = findFileNoCase(dir.path(), "usrprj.dat");
        files.datums = findFileNoCase(dir.path(), "usrdatum.dat");
        files.ellipsoids = findFileNoCase(dir.path(), "ellips.dat");
        // Boxes are recorded instead of waiting for a user; the presenter before is put back in
        // TearDown.
        previous_ = vSetMessageBoxPresenter(&boxes);
    }
    void TearDown() override {
        // The host goes first, while the recording presenter is still in place for whatever
        // closing it may report. Draining afterwards handles events still queued before the base
        // class takes down the test's surroundings.
        host.reset();
        vSetMessageBoxPresenter(previous_);
        uitest::Drain();
        GuiTest::TearDown();
    }

    // The user picks entry `index` of the definitions list.
    static void Choose(VCoordinateDPage& page, int index) {
        // The index is set from code, so the selection change a user would cause is sent by hand,
        // packed from control id 400 and the notification code.
        page.Projections()->SetSelIndex(index);
        page.HandleMessage(WM_COMMAND, MakeParam1(400u, CBN_SELCHANGE),
                           reinterpret_cast<TParam2>(page.Projections()->GetHandle()));
    }

    testsupport::TempDir dir;
    VProjectionFiles files;
    std::unique_ptr<Host> host;
    VRecordingMessageBoxPresenter boxes;
    VMessageBoxPresenter* previous_ = nullptr;
};

// A character typed into the height reaches the embedding dialog through
// both pages.
TEST_F(CoordinatePage, TypingInTheHeightTellsTheDialog) {
    host = std::make_unique<Host>(files);
    ASSERT_TRUE(host->Create());
    VCoordinateDPage& page = *host->page;
    ASSERT_TRUE(uitest::WaitUntilPainted(page));
    page.Shown()->Height()->TellEdited();
    EXPECT_EQ(host->edited, 1);
}

// Another definition chosen shows a value not yet checked: the dialog hears
// it once, with the page's id.
TEST_F(CoordinatePage, ChoosingADefinitionTellsTheDialogAValueIsPending) {
    host = std::make_unique<Host>(files);
    ASSERT_TRUE(host->Create());
    VCoordinateDPage& page = *host->page;
    ASSERT_TRUE(uitest::WaitUntilPainted(page));
    // Opening the page may have posted values of its own; they are handled and forgotten so that
    // the count starts at the choice.
    uitest::Drain();
    host->pending.clear();
    Choose(page, 0);
    ASSERT_TRUE(uitest::WaitUntil([&] { return !host->pending.empty(); }, "the pending value posted"));
    // A second message would still be in the queue; draining brings it in, so the comparison below
    // would catch it.
    uitest::Drain();
    EXPECT_EQ(host->pending, std::vector<TParam1>{static_cast<TParam1>(page.GetId())});
}

TEST_F(CoordinatePage, ShowsThePointInTheChosenDefinitionAndReadsItBack) {
    host = std::make_unique<Host>(files);
    ASSERT_TRUE(host->Create());
    VCoordinateDPage& page = *host->page;
    ASSERT_TRUE(uitest::WaitUntilPainted(page));
    ASSERT_EQ(page.Projections()->GetCount(), 2);
    EXPECT_EQ(page.Projections()->GetString(0), "Geo (meters)");
    EXPECT_EQ(page.Projections()->GetString(1), "UTM32ft (intl. feet)");
    EXPECT_EQ(page.Projections()->GetSelIndex(), 1) << "the configured definition";

    // Longitude and latitude in radians, height in metres.
    const VCoordinate wgs84(9.5 * kDeg, 48.25 * kDeg, 312.5);
    page.SetCoordinate(wgs84);
    PJ_CONTEXT* ctx = proj_context_create();
    // PROJ serves as an independent reference. It gives metres, so its results are divided by
    // 0.3048 before they are compared with the fields, which show feet.
    PJ* utm = proj_create(ctx, "+proj=utm +zone=32 +approx +ellps=WGS84");
    const PJ_COORD ref = proj_trans(utm, PJ_FWD, proj_coord(wgs84.x, wgs84.y, 0, 0));
    // The cast throws if another tab is shown, which fails the test.
    auto& xy = dynamic_cast<VCoordinateXYDPage&>(*page.Shown());
    ASSERT_TRUE(uitest::WaitUntilPainted(xy));
    // The fields show rounded text, so the tolerance is a little over a thousandth of a foot. The
    // height of 312.5 m reads about 1025.262 ft.
    EXPECT_NEAR(std::stod(xy.Easting()->GetText()), ref.xy.x / 0.3048, 0.0011);
    EXPECT_NEAR(std::stod(xy.Northing()->GetText()), ref.xy.y / 0.3048, 0.0011);
    EXPECT_NEAR(std::stod(xy.Height()->GetText()), 312.5 / 0.3048, 0.0011);

    // 100 ft further east is 30.48 m further east.
    xy.Easting()->SetText(sFormatFixed(std::stod(xy.Easting()->GetText()) + 100, 3));
    EXPECT_TRUE(page.IsModified());
    VCoordinate back;
    ASSERT_TRUE(page.GetCoordinate(&back));
    // The position read back is geographic; projecting it again lets the move be measured in
    // metres. The northing was not typed over and has to stay within the same 2 mm.
    const PJ_COORD moved = proj_trans(utm, PJ_FWD, proj_coord(back.x, back.y, 0, 0));
    EXPECT_NEAR(moved.xy.x - ref.xy.x, 30.48, 2e-3);
    EXPECT_NEAR(moved.xy.y - ref.xy.y, 0, 2e-3);
    proj_destroy(utm);
    proj_context_destroy(ctx);

    // The geographic definition shows the same point on the "LatLon" tab.
    page.Projections()->SetSelIndex(0);
    page.HandleMessage(WM_COMMAND, MakeParam1(400u, CBN_SELCHANGE),
                       reinterpret_cast<TParam2>(page.Projections()->GetHandle()));
    VSftTabsPageCoordinate& shown = *page.Shown();
    // The tabs are separate objects, and the one shown has to be the other one now.
    ASSERT_NE(&shown, static_cast<VSftTabsPageCoordinate*>(&xy));
    auto& latlon = dynamic_cast<VCoordinateLatLonDPage&>(shown);
    ASSERT_TRUE(uitest::WaitUntilPainted(latlon));
    // Compared with the point after the typed move, not with the one set at first. 1e-9 radians is
    // about 6 mm on the ground.
    EXPECT_NEAR(latlon.Longitude()->GetAngle(), back.x, 1e-9);
    EXPECT_NEAR(latlon.Latitude()->GetAngle(), back.y, 1e-9);
    EXPECT_TRUE(page.IsProjectionChanged());
    EXPECT_TRUE(boxes.Boxes().empty());
}


TEST_F(CoordinatePage, PictureIsTaken) {
    host = std::make_unique<Host>(files);
    ASSERT_TRUE(host->Create());
    ASSERT_TRUE(uitest::WaitUntilPainted(*host->page));
    host->page->SetCoordinate(VCoordinate(9.5 * kDeg, 48.25 * kDeg, 312.5));
    ASSERT_TRUE(uitest::WaitUntilPainted(*host->page->Shown()));
    const fs::path png = uitest::ScreenshotPath("coordinate-page.png");
    EXPECT_TRUE(uitest::Screenshot(*host, png.string()));
    // Guards against an empty or cut-off file; what the picture shows is not judged.
    EXPECT_GT(fs::file_size(png), 1000u);
}


TEST_F(CoordinatePage, EnabledAndDisabledPicturesAreTaken) {
    host = std::make_unique<Host>(files);
    ASSERT_TRUE(host->Create());
    ASSERT_TRUE(uitest::WaitUntilPainted(*host->page));
    host->page->SetCoordinate(VCoordinate(9.5 * kDeg, 48.25 * kDeg, 312.5));
    for (const bool enabled : {true, false}) {
        // The index is that of the definitions list: 1 is the UTM entry on the "XY" tab, 0 the
        // geographic one on "LatLon". Two states and two tabs give four files, such as
        // coordinate-page-xy-enabled.png.
        for (int tab : {1, 0}) {
            Choose(*host->page, tab);
            VSftTabsPageCoordinate& shown = *host->page->Shown();
            ASSERT_TRUE(uitest::WaitUntilPainted(shown));
            shown.Enable(enabled);
            uitest::Drain();
            const fs::path png = uitest::ScreenshotPath(std::string("coordinate-page-") + (tab ? "xy-" : "latlon-") +
                                                        (enabled ? "enabled" : "disabled") + ".png");
            EXPECT_TRUE(uitest::Screenshot(*host, png.string()));
            EXPECT_GT(fs::file_size(png), 1000u);
        }
    }
}


// Disabled, a tab's position and height are greyed and the height cannot be
// typed over; enabled again, everything can be edited.
TEST_F(CoordinatePage, DisablingATabDisablesItsEntries) {
    host = std::make_unique<Host>(files);
    ASSERT_TRUE(host->Create());
    VCoordinateDPage& page = *host->page;
    ASSERT_TRUE(uitest::WaitUntilPainted(page));
    // Taken before the choice below, because Shown() then gives the other tab. The loop switches
    // both tabs, the one in front and the one behind it.
    auto& xy = dynamic_cast<VCoordinateXYDPage&>(*page.Shown());
    Choose(page, 0);
    auto& latlon = dynamic_cast<VCoordinateLatLonDPage&>(*page.Shown());
    ASSERT_TRUE(uitest::WaitUntilPainted(latlon));

    // A read-only field can still be an enabled window, so both are asked for.
    const auto editable = [](TEdit* e) {
        return e->IsWindowEnabled() && dynamic_cast<wxTextCtrl&>(*e->GetHandle()).IsEditable();
    };
    // Disabling comes first, so the second round shows that enabling undoes it.
    for (const bool enable : {false, true}) {
        SCOPED_TRACE(enable);
        for (VSftTabsPageCoordinate* tab : {static_cast<VSftTabsPageCoordinate*>(&xy),
                                            static_cast<VSftTabsPageCoordinate*>(&latlon)}) {
            tab->Enable(enable);
            EXPECT_EQ(tab->IsWindowEnabled(), enable);
            EXPECT_EQ(editable(tab->Height()), enable);
        }
        EXPECT_EQ(xy.Easting()->IsWindowEnabled(), enable);
        EXPECT_EQ(xy.Northing()->IsWindowEnabled(), enable);
        for (VDMSDPage* angle : {latlon.Latitude(), latlon.Longitude()})
            for (TWindow* w : std::initializer_list<TWindow*>{angle->Degrees(), angle->Minutes(), angle->Seconds(),
                                                              angle->Hemisphere()})
                EXPECT_EQ(w->IsWindowEnabled(), enable);
    }
}

// A tab of the page where a value may still need checking tells its parent
// with its id; the two tabs keep it to themselves (the page checks on closing).
class PendingHost : public TSftTabsDialog {
public:
    // The page needs this dialog as its parent, so the caller passes a function that makes it.
    // `tabs` is declared before `page` and is therefore made first.
    explicit PendingHost(std::function<VSftTabsPageCoordinate*(TWindow*)> make)
        : TSftTabsDialog(nullptr, IDD_HOST), tabs(new TSftTabs(this, IDC_HOST_TABS)), page(make(this)) {}
    void SetupWindow() override {
        TSftTabsDialog::SetupWindow();
        tabs->AddTab("Tab");
        tabs->SetTabPage(0, page);
        ActivateTabs(0, tabs);
    }
    TResult DefaultProcessing(TMsgId msg, TParam1 p1, TParam2 p2) override {
        if (msg == WM_CHILDINVALID) pending.push_back(p1);
        return TSftTabsDialog::DefaultProcessing(msg, p1, p2);
    }
    TSftTabs* tabs;
    VSftTabsPageCoordinate* page;
    std::vector<TParam1> pending;
};

// The base class with next to nothing added: ShowPosition is left empty, and the XY template lends
// it the controls.
class PlainCoordinateTab : public VSftTabsPageCoordinate {
public:
    explicit PlainCoordinateTab(TWindow* parent) : VSftTabsPageCoordinate(parent, IDD_COORD_XY, true) {}

protected:
    void ShowPosition(const VCoordinate&) override {}
};

// Runs the base and both derived tabs through the same message, so a difference in what the parent
// hears comes from the tab's class.
TEST_F(CoordinatePage, PendingCheckReachesTheParentOnlyFromTheBase) {
    const struct {
        const char* what;
        std::function<VSftTabsPageCoordinate*(TWindow*)> make;
        bool told;
    } cases[] = {
        {"base", [](TWindow* p) { return new PlainCoordinateTab(p); }, true},
        {"XY", [](TWindow* p) { return new VCoordinateXYDPage(p, true); }, false},
        {"LatLon", [](TWindow* p) { return new VCoordinateLatLonDPage(p, true); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PendingHost pendingHost(c.make);
        ASSERT_TRUE(pendingHost.Create());
        ASSERT_TRUE(uitest::WaitUntilPainted(*pendingHost.page));
        // A foreign id is sent so that the parent's message can be told apart: it has to carry the
        // page's own id, not the one passed in.
        pendingHost.page->HandleMessage(WM_CHILDINVALID, 7, 0);  // not the page's id
        // The notice may be posted, so the queue is emptied before the count is read.
        uitest::Drain();
        if (c.told) {
            ASSERT_EQ(pendingHost.pending.size(), 1u);
            EXPECT_EQ(pendingHost.pending[0], static_cast<TParam1>(pendingHost.page->GetId()));
        } else {
            EXPECT_TRUE(pendingHost.pending.empty());
        }
    }
}


// The latitude and longitude edits stand whole inside their tab controls
// below the tab titles, and the height inside the tab (the edits were cut
// off at the bottom of their frames).
TEST_F(CoordinatePage, LatLonTabShowsItsEditsWhole) {
    host = std::make_unique<Host>(files);
    ASSERT_TRUE(host->Create());
    VCoordinateDPage& page = *host->page;
    ASSERT_TRUE(uitest::WaitUntilPainted(page));
    Choose(page, 0);
    auto& latlon = dynamic_cast<VCoordinateLatLonDPage&>(*page.Shown());
    ASSERT_TRUE(uitest::WaitUntilPainted(latlon));
    // Screen coordinates, since the two windows may have different parents and so different
    // origins.
    const auto inside = [](TWindow& inner, TWindow& outer) {
        return outer.GetHandle()->GetScreenRect().Contains(inner.GetHandle()->GetScreenRect());
    };
    // 932 and 935 are the controls that frame the latitude and the longitude.
    for (const auto& [angle, id] : {std::pair{latlon.Latitude(), 932}, std::pair{latlon.Longitude(), 935}}) {
        ASSERT_TRUE(uitest::WaitUntilPainted(*angle));
        ASSERT_NE(latlon.ChildWithId(id), nullptr);
        TWindow& frame = *latlon.ChildWithId(id);
        for (TWindow* w : std::initializer_list<TWindow*>{angle->Degrees(), angle->Seconds(), angle->Hemisphere()})
            EXPECT_TRUE(inside(*w, frame)) << w->GetId();
    }
    EXPECT_TRUE(inside(*latlon.Height(), latlon));
    EXPECT_TRUE(inside(latlon, page));
}

}  // namespace
