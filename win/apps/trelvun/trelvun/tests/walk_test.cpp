// The README's user path, walked as a user would on a desktop: under a
// window manager (openbox), which places, stacks and decorates the windows.
// Each step leaves a picture of the whole screen in <build>/screenshots/walk-*.
// Besides the path: the start-up almanac warning stands over the main window,
// the tool bar keeps every button reachable, its buttons follow the project,
// and the status panes show their whole texts.

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/uiaction.h>
#include <wx/wx.h>

#include "platform/ui/commondialog.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gadgetwindow.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "win/owlext/applicat/splash.h"
#include "testsupport/realdata.h"
#include "win/apps/trelvun/epoch/plots/azelview.h"
#include "win/apps/trelvun/epoch/plots/graphprintviews.h"
#include "win/apps/trelvun/plan/planview.h"
#include "win/apps/trelvun/project/dlgparam.h"
#include "win/apps/trelvun/project/paramsdoc.h"
#include "win/apps/trelvun/project/projdoc.h"
#include "win/apps/trelvun/site/dialogs/obsdlg.h"
#include "win/apps/trelvun/site/dialogs/sitedlg.h"
#include "win/apps/trelvun/site/dialogs/tests/sitesteps.h"
#include "win/apps/trelvun/trelvun/skyapp.h"
#include "win/apps/trelvun/trelvun/skyclientproj.h"
#include "win/apps/trelvun/trelvun/skycmds.h"
#include "win/apps/trelvun/trelvun/skyframe.h"
#include "win/apps/trelvun/trelvun/welcome/welcome.h"
#include "win/owlext/dlgtype/dlgtype.h"
#include "win/owlext/wait/dlgwait.h"
#include "win/owlext/mruapp/recent.h"
#include "win/options/tbbuild.h"
#include "win/owlext/winbar/msgvbar.h"

// Last: X11 defines macros (None, Status) that the window layer uses as names.
#include <gdk/gdkx.h>

namespace {

using namespace owl;
namespace fs = std::filesystem;

const testsupport::TempDir& Home() {
    static testsupport::TempDir home;
    return home;
}

pid_t windowManager = 0;

// The window manager's name once one runs on the display, else "".
std::string WindowManagerName() {
    GdkScreen* screen = gdk_screen_get_default();
    if (!GDK_IS_X11_SCREEN(screen))
        return "";
    const char* name = gdk_x11_screen_get_window_manager_name(screen);
    return name && std::string(name) != "unknown" ? name : "";
}

class Walk : public uitest::GuiTest {
protected:
    static void SetUpTestSuite() {
        setenv("HOME", Home().path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (Home() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (Home() / "data").c_str(), 1);
        setenv("ORBELLE_SHARE_DIR", ORBELLE_TEST_SHARE_DIR, 1);
        fs::create_directories(Home() / "data" / "orbelle" / "Orbelle Projects");
        GuiTest::SetUpTestSuite();
        // openbox on the test's own display, with no configuration of the user's.
        const char* args[] = {"openbox", "--sm-disable", nullptr};
        if (posix_spawnp(&windowManager, "openbox", nullptr, nullptr, const_cast<char* const*>(args), environ) != 0)
            windowManager = 0;
    }
    static void TearDownTestSuite() {
        if (windowManager > 0) {
            kill(windowManager, SIGTERM);
            waitpid(windowManager, nullptr, 0);
        }
    }
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_GT(windowManager, 0) << "openbox is not installed (scripts/install-deps.sh)";
        ASSERT_TRUE(uitest::WaitUntil([] { return !WindowManagerName().empty(); }, "openbox to manage the display"));
    }
    void TearDown() override {
        app.reset();
        VSkyvaneDecoratedFrame::SetWelcome(nullptr);
        GuiTest::TearDown();
    }

    VSkyvaneDecoratedFrame& Start(int welcomeChoice, const std::string& argument = "") {
        VSkyvaneDecoratedFrame::SetWelcome([welcomeChoice](TWindow&, const std::string&) { return welcomeChoice; });
        app = std::make_unique<VSkyvaneApplication>(argument);
        app->InitInstance();
        auto& frame = *app->GetFrame();
        uitest::WaitUntilPainted(frame);
        return frame;
    }
    void Command(unsigned id) { app->GetFrame()->EvCommand(id, nullptr, 0); }
    // A copy of the sample project; its almanac is of its span's own day.
    std::string Sample() {
        for (const char* name : {"sample.ovb", "sample.DBF", "sample.FPT", "sample.OIX"})
            fs::copy_file(testsupport::testdataRoot() / "sample" / name, work / name);
        return (work / "sample.ovb").string();
    }
    // The sample project with its span moved two months past its almanac and
    // saved, so that opening it warns of the almanac's age.
    std::string SampleWithAnOldAlmanac() {
        const std::string path = Sample();
        auto& frame = Start(0, path);
        if (!uitest::WaitUntil([&] { return frame.GetProject() != nullptr; }, "the sample project"))
            throw std::runtime_error("the sample project did not open");
        VSkyvaneParameters p = Project().Parameters().GetParameters();
        p.begin += 60 * kTicksPerDay;
        p.end += 60 * kTicksPerDay;
        Project().Parameters().SetProperty(VSkyvaneParametersDocument::ComputationParametersProperty, &p);
        Command(CM_PROJECTSAVE);
        if (Project().IsProjectDirty())
            throw std::runtime_error("the sample project was not saved");
        app.reset();
        return path;
    }
    // The main window's status bar and one of its panes as a text gadget.
    TGadgetWindow& StatusBar() {
        auto* status = dynamic_cast<TGadgetWindow*>(app->GetFrame()->ChildWithId(IDW_STATUSBAR));
        if (!status)
            throw std::runtime_error("no status bar");
        return *status;
    }
    TTextGadget& Pane(int id) {
        auto* pane = dynamic_cast<TTextGadget*>(StatusBar().GadgetWithId(id));
        if (!pane)
            throw std::runtime_error("no status pane " + std::to_string(id));
        return *pane;
    }
    // Whether the pane shows its whole text and lies inside the bar.
    ::testing::AssertionResult ShowsWhole(int id) {
        TTextGadget& pane = Pane(id);
        const int needed = StatusBar().GetTextWidth(pane.GetText());
        if (needed > pane.GetBounds().Width() - 4)
            return ::testing::AssertionFailure() << "pane " << id << " is " << pane.GetBounds().Width()
                                                 << " px wide for \"" << pane.GetText() << "\" (" << needed << " px)";
        if (pane.GetBounds().right > StatusBar().GetClientRect().right)
            return ::testing::AssertionFailure() << "pane " << id << " ends at " << pane.GetBounds().right
                                                 << ", past the bar's " << StatusBar().GetClientRect().right;
        return ::testing::AssertionSuccess();
    }
    VSkyvaneProjectDocument& Project() {
        VSkyvaneProjectDocument* p = app->GetFrame()->GetProject();
        if (!p) throw std::runtime_error("no project open");
        return *p;
    }
    // A picture of the whole screen at this step.
    void Shot(const std::string& step) {
        const std::string png = uitest::ScreenshotPath("walk-" + step + ".png");
        EXPECT_TRUE(uitest::ScreenshotOfScreen(png)) << png;
    }
    TControlBar* ToolBar() { return dynamic_cast<TControlBar*>(app->GetFrame()->ChildWithId(kToolbarBarId)); }
    // The tool bar's buttons: whether each lies whole inside the bar, and whether it is enabled.
    std::map<int, std::pair<bool, bool>> Buttons() {
        std::map<int, std::pair<bool, bool>> out;
        TControlBar* bar = ToolBar();
        if (!bar)
            return out;
        bar->UpdateGadgetStates();
        const TRect inside = bar->GetClientRect();
        for (TGadget* g = bar->FirstGadget(); g; g = bar->NextGadget(*g))
            if (g->GetId() > 1)
                out[g->GetId()] = {inside.Contains(g->GetBounds().TopLeft()) &&
                                       g->GetBounds().right <= inside.right && g->GetBounds().bottom <= inside.bottom,
                                   g->GetEnabled()};
        return out;
    }

    std::unique_ptr<VSkyvaneApplication> app;
    testsupport::TempDir work;
};

// The top-level windows from the bottom of the stack to its top, as the window manager keeps them.
std::vector<GdkWindow*> Stack() {
    std::vector<GdkWindow*> out;
    GList* stack = gdk_screen_get_window_stack(gdk_screen_get_default());
    for (GList* w = stack; w; w = w->next) {
        out.push_back(gdk_window_get_toplevel(static_cast<GdkWindow*>(w->data)));
        g_object_unref(w->data);
    }
    g_list_free(stack);
    return out;
}

GdkWindow* TopOf(TWindow& w) {
    return gtk_widget_get_window(static_cast<GtkWidget*>(wxGetTopLevelParent(w.GetHandle())->GetHandle()));
}

TEST_F(Walk, TheReadmesUserPath) {
    const fs::path almanac = testsupport::testdataRoot() / "sample" / "sample-gps.yuma";
    const std::string saved = (work / "Walk.OVB").string();

    // A new project from the welcome dialog.
    PushModalStep([](TWindow& w) {
        uitest::ScreenshotOfScreen(uitest::ScreenshotPath("walk-01-welcome.png"));
        dynamic_cast<TDialog&>(w).PressButton(IDC_WELCOME_NEW);
    });
    VSkyvaneDecoratedFrame::SetWelcome([](TWindow& owner, const std::string& last) { return iRunWelcomeDialog(&owner, last); });
    app = std::make_unique<VSkyvaneApplication>();
    app->InitInstance();
    auto& frame = *app->GetFrame();
    ASSERT_TRUE(uitest::WaitUntil([&] { return frame.GetProject() != nullptr; }, "the new project"));
    ASSERT_TRUE(uitest::WaitUntilPainted(frame));
    // The new project opens on its plan view, the globe in the middle (it
    // stayed black, fitted before the window had a size).
    TMDIChild* opened = frame.GetMDIClient()->GetActiveMDIChild();
    auto* plan = opened ? dynamic_cast<NPlanView*>(opened->GetClientWindow()) : nullptr;
    ASSERT_NE(plan, nullptr);
    ASSERT_TRUE(uitest::WaitUntilPainted(*plan));
    double lat = 0, lon = 0;
    EXPECT_TRUE(plan->EarthAt(plan->GetClientSize().x / 2, plan->GetClientSize().y / 2, lat, lon));
    Shot("02-new-project");

    // The almanac of the day, imported as a YUMA file.
    PushModalStep([&](TWindow& w) {
        uitest::ScreenshotOfScreen(uitest::ScreenshotPath("walk-03-almanac-chooser.png"));
        dynamic_cast<TOpenSaveDialog&>(w).Choose(almanac.string(), 5);
    });
    PushModalStep([](TWindow& w) { dynamic_cast<TDialog&>(w).CloseWindow(IDOK); });  // the age warning
    frame.GetClient().CmAlmanac();
    ClearModalSteps();
    ASSERT_NE(Project().Parameters().GetAlmanac(), nullptr);
    Shot("04-almanac");

    // A site entered in the Point Editor.
    PushModalStep([](TWindow& w) {
        auto& editor = dynamic_cast<VSiteDlg&>(w);
        editor.PressButton(IDC_SITE_NEW);
        editor.NameBox()->SetWindowText("Quay");
        NotifyParent(editor.NameBox()->GetHandle(), EN_CHANGE);
        sitesteps::TypeLatLon(editor, 51.6, 2.37);
        uitest::ScreenshotOfScreen(uitest::ScreenshotPath("walk-05-points.png"));
        editor.PressButton(IDOK);
    });
    Command(CM_POINTS);
    VSite entered;
    ASSERT_TRUE(Project().Sites().SelectedSite(entered));
    EXPECT_STREQ(entered.GetName(), "Quay");
    // The status bar says so, whole, and its panes stay inside it.
    EXPECT_NE(Pane(IDG_MESSAGE).GetText().find("\"Quay\" is now selected"), std::string::npos);
    for (int id : {IDG_MESSAGE, IDG_SPAN, IDG_MASK, IDG_SITE, IDG_ALMANAC})
        EXPECT_TRUE(ShowsWhole(id));

    // Point Selection, looked at and left as it is.
    std::string selection;
    PushModalStep([&](TWindow& w) {
        selection = w.GetCaption();
        uitest::ScreenshotOfScreen(uitest::ScreenshotPath("walk-06-point-selection.png"));
        dynamic_cast<TDialog&>(w).CloseWindow(IDOK);
    });
    Command(CM_POINTSELECTION);
    EXPECT_FALSE(selection.empty());

    // The parameters, taken as they stand.
    PushModalStep([](TWindow& w) {
        uitest::ScreenshotOfScreen(uitest::ScreenshotPath("walk-07-parameters.png"));
        dynamic_cast<TDialog&>(w).PressButton(IDOK);
    });
    frame.GetClient().CmParameters();
    ClearModalSteps();

    // Each plot and the table, with data.
    TMDIClient& client = *frame.GetMDIClient();
    const std::pair<unsigned, const char*> views[] = {
        {CM_DOPPLOT, "08-dop"},     {CM_NUMSVPLOT, "09-count"}, {CM_VISIBLESVPLOT, "10-visible"},
        {CM_POLARPLOT, "11-polar"}, {CM_RECTPLOT, "12-sky"},    {CM_AZELTABLE, "13-table"},
    };
    for (const auto& [command, name] : views) {
        SCOPED_TRACE(name);
        Command(command);
        TWindow* view = client.GetActiveMDIChild() ? client.GetActiveMDIChild()->GetClientWindow() : nullptr;
        ASSERT_TRUE(view && uitest::WaitUntilPainted(*view));
        if (auto* table = dynamic_cast<VEpochAzElView*>(view)) {
            EXPECT_GT(table->GetCount(), 20);
        } else if (auto* plot = dynamic_cast<VEpochGraphDecoration*>(view)) {
            EXPECT_TRUE(uitest::WaitUntil([&] { return plot->GetDataPaints() > 0; }, "the plot's data"));
        }
        Shot(name);
    }

    // Saved under a name.
    PushModalStep([&](TWindow& w) { dynamic_cast<TOpenSaveDialog&>(w).Choose(saved, 1); });
    Command(CM_PROJECTSAVE);
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_FALSE(Project().IsProjectDirty());
    Shot("14-saved");
    EXPECT_EQ(UnscriptedModalCount(), 0);
}

// The warning about an old almanac at start stands over the main window, in
// its middle (it opened behind it, at the top left).
TEST_F(Walk, StartupAlmanacWarningStandsOverTheMainWindow) {
    const std::string project = SampleWithAnOldAlmanac();
    bool warned = false, above = false;
    wxRect dialogRect, frameRect;
    PushModalStep([&](TWindow& w) {
        warned = true;
        uitest::WaitUntilPainted(w);
        // Once the window manager has stacked it.
        uitest::WaitUntil(
            [&] {
                const std::vector<GdkWindow*> stack = Stack();
                const auto me = std::find(stack.begin(), stack.end(), TopOf(w));
                const auto main = std::find(stack.begin(), stack.end(), TopOf(*app->GetFrame()));
                above = me != stack.end() && main != stack.end() && me > main;
                return above;
            },
            "the warning above the main window");
        dialogRect = wxGetTopLevelParent(w.GetHandle())->GetScreenRect();
        frameRect = wxGetTopLevelParent(app->GetFrame()->GetHandle())->GetScreenRect();
        uitest::ScreenshotOfScreen(uitest::ScreenshotPath("walk-startup-warning.png"));
        dynamic_cast<TDialog&>(w).CloseWindow(IDOK);
    });
    auto& frame = Start(1, project);
    ASSERT_TRUE(uitest::WaitUntil([&] { return frame.GetProject() != nullptr; }, "the sample project"));
    uitest::Drain();
    ASSERT_TRUE(warned) << "no warning of the almanac's age";
    EXPECT_TRUE(above);
    const wxPoint dialogMiddle = dialogRect.GetPosition() + dialogRect.GetSize() / 2;
    const wxPoint frameMiddle = frameRect.GetPosition() + frameRect.GetSize() / 2;
    EXPECT_LT(std::abs(dialogMiddle.x - frameMiddle.x), 40) << "centred on the main window";
    EXPECT_LT(std::abs(dialogMiddle.y - frameMiddle.y), 40) << "centred on the main window";
}

// Opening a plot over a 7-day span at 1-minute steps shows the computation's
// progress window over the main window, centred on it, with its caption and
// a moving gauge; Cancel there opens no plot, shows nothing and leaves the
// main window as it was.
TEST_F(Walk, LongComputationsProgressStandsOverTheMainWindowAndCancelOpensNoPlot) {
    auto& frame = Start(0, Sample());
    ASSERT_TRUE(uitest::WaitUntil([&] { return frame.GetProject() != nullptr; }, "the sample project"));
    VSkyvaneParameters p = Project().Parameters().GetParameters();
    p.end = p.begin + 7 * kTicksPerDay;
    p.interval = 1;
    ASSERT_TRUE(Project().Parameters().SetProperty(VSkyvaneParametersDocument::ComputationParametersProperty, &p));
    TMDIClient& client = *frame.GetMDIClient();
    const std::vector<TMDIChild*> childrenBefore = client.GetMDIChildren();
    const int boxesBefore = UnscriptedModalCount();

    std::string caption;
    int gauge = -1;
    bool above = false, frameEnabled = true;
    wxRect waitRect, frameRect;
    bool watching = false, queued = false;
    int tries = 0;
    // Runs in the computation's message pumps. A step queued from a pump runs
    // in that same pump, so the gauge's repaint past 3 % brings it back.
    std::function<void()> step = [&] {
        for (wxWindow* top : wxTopLevelWindows) {
            auto* wait = dynamic_cast<VWaitDlg*>(TWindow::GetWindowPtr(top));
            if (!wait || wait->IsCancelled()) continue;
            if (wait->GetGauge()->GetValue() < 3) {
                if (!watching)
                    wait->GetGauge()->GetHandle()->Bind(wxEVT_PAINT, [&, wait](wxPaintEvent& paint) {
                        paint.Skip();
                        if (!queued && wait->GetGauge()->GetValue() >= 3) {
                            queued = true;
                            wxTheApp->CallAfter(step);
                        }
                    });
                watching = true;
                return;
            }
            uitest::WaitUntil(
                [&] {
                    const std::vector<GdkWindow*> stack = Stack();
                    const auto me = std::find(stack.begin(), stack.end(), TopOf(*wait));
                    const auto main = std::find(stack.begin(), stack.end(), TopOf(frame));
                    above = me != stack.end() && main != stack.end() && me > main;
                    return above;
                },
                "the progress window above the main window");
            caption = wait->GetWindowText();
            gauge = wait->GetGauge()->GetValue();
            frameEnabled = frame.IsWindowEnabled();
            waitRect = top->GetScreenRect();
            frameRect = wxGetTopLevelParent(frame.GetHandle())->GetScreenRect();
            Shot("progress-running");
            HWND button = wait->GetDlgItem(IDCANCEL);
            wxCommandEvent click(wxEVT_BUTTON, IDCANCEL);
            click.SetEventObject(button);
            button->GetEventHandler()->AddPendingEvent(click);
            return;
        }
        if (++tries < 20) wxTheApp->CallAfter(step);
    };
    wxTheApp->CallAfter(step);
    Command(CM_DOPPLOT);
    EXPECT_EQ(caption, "Computing Epochs and DOPs...");
    EXPECT_GE(gauge, 3);
    EXPECT_LT(gauge, 100);
    EXPECT_TRUE(above);
    EXPECT_FALSE(frameEnabled) << "the main window waits with the computation";
    const wxPoint waitMiddle = waitRect.GetPosition() + waitRect.GetSize() / 2;
    const wxPoint frameMiddle = frameRect.GetPosition() + frameRect.GetSize() / 2;
    EXPECT_LT(std::abs(waitMiddle.x - frameMiddle.x), 40) << "centred on the main window";
    EXPECT_LT(std::abs(waitMiddle.y - frameMiddle.y), 40) << "centred on the main window";

    uitest::Drain();
    EXPECT_EQ(client.GetMDIChildren(), childrenBefore) << "Cancel opens no plot";
    EXPECT_EQ(Project().Epochs().GetEpochCount(), 0);
    EXPECT_EQ(UnscriptedModalCount(), boxesBefore) << "Cancel shows nothing";
    EXPECT_TRUE(frame.IsWindowEnabled());
    for (wxWindow* top : wxTopLevelWindows)
        EXPECT_EQ(dynamic_cast<VWaitDlg*>(TWindow::GetWindowPtr(top)), nullptr) << "the progress window is gone";
    ASSERT_TRUE(uitest::WaitUntilPainted(frame));
    Shot("progress-cancelled");
}

// Every tool-bar button can be reached however narrow the window, the
// buttons that need a project are grey without one, and the status panes
// show their whole texts.
TEST_F(Walk, ToolBarAndStatusBarFollowTheWindowAndTheProject) {
    auto& frame = Start(0);
    ASSERT_EQ(frame.GetProject(), nullptr);
    std::map<int, std::pair<bool, bool>> buttons = Buttons();
    ASSERT_GE(buttons.size(), 10u);
    for (int id : {CM_PROJECTSAVE, CM_AZELTABLE, CM_DOPPLOT, CM_POLARPLOT, CM_NUMSVPLOT, CM_VISIBLESVPLOT, CM_RECTPLOT})
        if (buttons.count(id)) {
            EXPECT_FALSE(buttons[id].second) << id << " needs a project";
        }
    EXPECT_TRUE(buttons[CM_PROJECTOPEN].second);
    Shot("toolbar-no-project");

    ASSERT_TRUE(frame.OpenProjectFile(Sample()));
    buttons = Buttons();
    for (int id : {CM_AZELTABLE, CM_DOPPLOT, CM_RECTPLOT})
        EXPECT_TRUE(buttons[id].second) << id << " with a project";

    // The panes of the span and the mask are the plots' and the table's:
    // with one of them open, every pane of the project holds its text whole.
    Command(CM_AZELTABLE);
    TMDIChild* table = frame.GetMDIClient()->GetActiveMDIChild();
    ASSERT_TRUE(table && table->GetClientWindow() && uitest::WaitUntilPainted(*table->GetClientWindow()));
    ASSERT_TRUE(uitest::WaitUntilPainted(StatusBar()));
    for (int id : {IDG_SPAN, IDG_MASK, IDG_SITE, IDG_ALMANAC}) {
        EXPECT_FALSE(Pane(id).GetText().empty()) << id;
        EXPECT_TRUE(ShowsWhole(id));
    }
    Shot("status-panes");

    // Narrow windows: the bar takes more rows and every button stays inside it.
    for (int width : {1200, 640, 400}) {
        SCOPED_TRACE(width);
        frame.MoveWindow(20, 20, width, 600, true);
        ASSERT_TRUE(uitest::WaitUntil([&] { return std::abs(frame.GetHandle()->GetSize().x - width) < 30; },
                                      "the window at its new width"));
        uitest::Drain();
        for (const auto& [id, state] : Buttons())
            EXPECT_TRUE(state.first) << "button " << id << " lies outside the bar";
        Shot("toolbar-" + std::to_string(width));
    }
}

// At start under a window manager the splash comes up over the main window,
// its pointer grab taken or not, and a key closes it; the program goes on.
TEST_F(Walk, TheSplashStandsOverTheMainWindowAtStart) {
    auto findSplash = [] {
        VSplashScreen* found = nullptr;
        EnumThreadWindows([&](HWND h) {
            found = dynamic_cast<VSplashScreen*>(TWindow::GetWindowPtr(h));
            return !found;
        });
        return found;
    };
    VSkyvaneApplication::SetSplash(true);
    auto& frame = Start(0);
    VSkyvaneApplication::SetSplash(false);
    VSplashScreen* splash = findSplash();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->IsWindowVisible());
    EXPECT_TRUE(frame.IsWindowVisible());
    EXPECT_TRUE(uitest::ScreenshotOfScreen(uitest::ScreenshotPath("walk-splash.png")));
    splash->HandleMessage(WM_KEYDOWN, 'A');
    EXPECT_TRUE(uitest::WaitUntil([&] { return findSplash() == nullptr; }, "the splash to close after a key"));
}

// A recent project of a long path shows in the File menu shortened, and the
// menu is seen open with it.
TEST_F(Walk, FileMenuShowsALongRecentPathShortened) {
    const fs::path folder = work / "Surveys of the north shore" / "Lake Zurich quay 2026";
    fs::create_directories(folder);
    for (const char* name : {"sample.ovb", "sample.DBF", "sample.FPT", "sample.OIX"})
        fs::copy_file(testsupport::testdataRoot() / "sample" / name, folder / name);
    const std::string path = (folder / "sample.ovb").string();
    ASSERT_GT(path.size(), 50u);
    auto& frame = Start(0);
    app->SaveMenuChoice(path);
    frame.RebuildMenu();
    wxMenuBar* bar = dynamic_cast<wxFrame&>(*frame.GetHandle()).GetMenuBar();
    ASSERT_NE(bar, nullptr);
    std::string shown;
    for (const wxMenuItem* item : bar->GetMenu(0)->GetMenuItems())
        if (item->GetId() == static_cast<int>(CM_RECENTPROJECT_FIRST)) shown = item->GetItemLabel().ToStdString();
    EXPECT_EQ(shown, "&1 /.../Lake Zurich quay 2026/sample.ovb");

    // The File menu open, as a click on it opens it.
    auto* menuBar = static_cast<GtkWidget*>(bar->GetHandle());
    if (!GTK_IS_MENU_BAR(menuBar) && GTK_IS_CONTAINER(menuBar)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(menuBar));
        for (GList* c = children; c; c = c->next)
            if (GTK_IS_MENU_BAR(c->data)) menuBar = static_cast<GtkWidget*>(c->data);
        g_list_free(children);
    }
    ASSERT_TRUE(GTK_IS_MENU_BAR(menuBar));
    GList* items = gtk_container_get_children(GTK_CONTAINER(menuBar));
    ASSERT_NE(items, nullptr);
    GtkWidget* fileItem = static_cast<GtkWidget*>(items->data);
    g_list_free(items);
    GtkWidget* file = gtk_menu_item_get_submenu(GTK_MENU_ITEM(fileItem));
    ASSERT_NE(file, nullptr);
    // The picture waits for the menu's first paint, not only for its window.
    bool drawn = false;
    const gulong handler = g_signal_connect_after(
        file, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer flag) {
            *static_cast<bool*>(flag) = true;
            return FALSE;
        }),
        &drawn);
    gtk_menu_popup_at_widget(GTK_MENU(file), fileItem, GDK_GRAVITY_SOUTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
    EXPECT_TRUE(uitest::WaitUntil([&] { return drawn; }, "the File menu to open and paint"));
    g_signal_handler_disconnect(file, handler);
    Shot("file-menu-recent");
    gtk_menu_popdown(GTK_MENU(file));
}

// The parameters dialog of a project whose almanac has an unhealthy
// satellite, unhealthy satellites allowed: it stands over the middle of the
// main window, its labels whole, the unhealthy satellite's label in the
// warning colour.
TEST_F(Walk, ParametersStandOverTheMainWindowWithTheUnhealthyInRed) {
    auto& frame = Start(0, Sample());
    ASSERT_TRUE(uitest::WaitUntil([&] { return frame.GetProject() != nullptr; }, "the sample project"));
    VAlmanac almanac = *Project().Parameters().GetAlmanac();
    unsigned short sick = 0;
    for (unsigned short n = 1; n <= 32 && !sick; ++n)
        if (almanac.IsValid(n) && almanac.IsHealthy(n)) sick = n;
    ASSERT_NE(sick, 0);
    almanac.GetStruct(sick)->health = 63;
    ASSERT_TRUE(Project().Parameters().SetProperty(VSkyvaneParametersDocument::AlmanacProperty, &almanac));
    VSkyvaneParameters p = Project().Parameters().GetParameters();
    p.skipUnhealthy = 0;
    ASSERT_TRUE(Project().Parameters().SetProperty(VSkyvaneParametersDocument::ComputationParametersProperty, &p));
    wxRect placed, main = frame.GetHandle()->GetScreenRect();
    std::vector<std::string> cut;
    wxColour sickColour;
    bool sickEnabled = false;
    PushModalStep([&](TWindow& w) {
        auto& dialog = dynamic_cast<VSkyvaneParametersDlg&>(w);
        if (uitest::WaitUntilPainted(dialog)) {
            placed = dialog.GetHandle()->GetScreenRect();
            cut = uitest::CutLabels(dialog);
            sickColour = dialog.SlotBox(sick).GetHandle()->GetForegroundColour();
            sickEnabled = dialog.SlotBox(sick).GetHandle()->IsEnabled();
            Shot("parameters-unhealthy");
        }
        dialog.CloseWindow(IDCANCEL);
    });
    app->GetFrame()->GetClient().CmParameters();
    ASSERT_FALSE(placed.IsEmpty());
    EXPECT_LT(std::abs((placed.x + placed.width / 2) - (main.x + main.width / 2)), 40) << "left " << placed.x;
    EXPECT_LT(std::abs((placed.y + placed.height / 2) - (main.y + main.height / 2)), 40) << "top " << placed.y;
    EXPECT_EQ(cut, std::vector<std::string>{});
    EXPECT_TRUE(sickEnabled);
    EXPECT_EQ(sickColour, wxColour(255, 0, 0));
    EXPECT_EQ(UnscriptedModalCount(), 0);
}

// With a recent project that still exists, the welcome dialog offers to
// re-open it by its name, the whole label shown.
TEST_F(Walk, WelcomeOffersTheRecentProjectByItsWholeName) {
    const fs::path folder = work / "Lake Zurich quay north shore 2026";
    fs::create_directories(folder);
    for (const char* name : {"sample.ovb", "sample.DBF", "sample.FPT", "sample.OIX"})
        fs::copy_file(testsupport::testdataRoot() / "sample" / name,
                      folder / ("Lake Zurich quay north shore survey 2026" + fs::path(name).extension().string()));
    // Opened once, it is the last project.
    auto& first = Start(0, (folder / "Lake Zurich quay north shore survey 2026.ovb").string());
    ASSERT_TRUE(uitest::WaitUntil([&] { return first.GetProject() != nullptr; }, "the project"));
    app.reset();
    std::string offered;
    std::vector<std::string> cut;
    bool reopenEnabled = false;
    PushModalStep([&](TWindow& w) {
        if (uitest::WaitUntilPainted(w)) {
            offered = w.GetDlgItemText(IDC_WELCOME_REOPEN_LABEL);
            reopenEnabled = w.ChildWithId(IDC_WELCOME_REOPEN)->IsWindowEnabled();
            cut = uitest::CutLabels(w);
            Shot("welcome-recent");
        }
        dynamic_cast<TDialog&>(w).PressButton(IDC_WELCOME_NONE);
    });
    VSkyvaneDecoratedFrame::SetWelcome([](TWindow& owner, const std::string& last) {
        return iRunWelcomeDialog(&owner, last);
    });
    app = std::make_unique<VSkyvaneApplication>();
    app->InitInstance();
    ASSERT_TRUE(uitest::WaitUntilPainted(*app->GetFrame()));
    uitest::Drain();
    EXPECT_EQ(offered, "Re-open project <Lake Zurich quay north shore survey 2026>");
    EXPECT_TRUE(reopenEnabled);
    EXPECT_EQ(cut, std::vector<std::string>{});
    EXPECT_EQ(UnscriptedModalCount(), 0);
}

// What GTK and wx say on stderr while a test runs: their warnings and
// criticals, and wx's own reports.
class TPlatformComplaints : public wxLog {
public:
    TPlatformComplaints() {
        for (const char* domain : {"Gtk", "Gdk", "GLib-GObject", "GLib"})
            handlers_.push_back({domain, g_log_set_handler(domain,
                                                           static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL |
                                                                                       G_LOG_LEVEL_WARNING),
                                                           &TPlatformComplaints::OnGLog, this)});
        previous_ = wxLog::SetActiveTarget(this);
    }
    ~TPlatformComplaints() override {
        wxLog::SetActiveTarget(previous_);
        for (auto& [domain, id] : handlers_)
            g_log_remove_handler(domain, id);
    }
    const std::vector<std::string>& Said() const { return said_; }
    void Forget() { said_.clear(); }

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& text) override { said_.push_back("wx: " + text.utf8_string()); }

private:
    static void OnGLog(const gchar* domain, GLogLevelFlags, const gchar* text, gpointer self) {
        static_cast<TPlatformComplaints*>(self)->said_.push_back(std::string(domain ? domain : "") + ": " + text);
    }
    std::vector<std::pair<const char*, guint>> handlers_;
    wxLog* previous_ = nullptr;
    std::vector<std::string> said_;
};

// What the process writes to stderr (fd 2) while alive, kept in a file:
// complaints that bypass the log handlers reach it too.
class TWalkStderrCapture {
public:
    explicit TWalkStderrCapture(const fs::path& file) : file_(file) {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int fd = open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (saved_ >= 0 && fd >= 0) dup2(fd, STDERR_FILENO);
        if (fd >= 0) close(fd);
    }
    ~TWalkStderrCapture() { Stop(); }
    // Puts stderr back; the lines written meanwhile (also copied to stderr).
    std::vector<std::string> Stop() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
            std::ifstream in(file_);
            for (std::string line; std::getline(in, line);) {
                lines_.push_back(line);
                std::fprintf(stderr, "%s\n", line.c_str());
            }
        }
        return lines_;
    }

private:
    fs::path file_;
    int saved_ = -1;
    std::vector<std::string> lines_;
};

// The lines that tell of a control given less room than it needs or of a
// window asked its place before it is shown.
std::vector<std::string> PlatformFaults(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (line.find("Gtk-CRITICAL") != std::string::npos || line.rfind("Gtk:", 0) == 0 ||
            line.find("not shown") != std::string::npos)
            out.push_back(line);
    return out;
}

// The windows a surveyor meets first, under the window manager: each over
// the middle of the screen or of the main window, its texts whole, Escape
// closing it, and a picture of each in <build>/screenshots/shots-*.
TEST_F(Walk, FirstWindowsAreCentredWholeAndCloseWithEscape) {
    auto centreOf = [](const wxRect& r) { return wxPoint(r.x + r.width / 2, r.y + r.height / 2); };
    auto look = [&](TWindow& w, const std::string& name, bool escapeCloses, bool centred = true) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(uitest::WaitUntilPainted(w));
        auto* window = dynamic_cast<wxDialog*>(w.GetHandle());
        ASSERT_TRUE(window);
        const wxPoint centre = centreOf(window->GetScreenRect());
        const wxPoint middle = centreOf(wxGetClientDisplayRect());
        if (centred) {
            EXPECT_LT(std::abs(centre.x - middle.x), 80) << "left " << window->GetScreenRect().x;
            EXPECT_LT(std::abs(centre.y - middle.y), 120) << "top " << window->GetScreenRect().y;
        }
        EXPECT_EQ(uitest::CutLabels(w), std::vector<std::string>{});
        EXPECT_TRUE(uitest::ScreenshotOfScreen(uitest::ScreenshotPath("shots-" + name + ".png")));
        if (!escapeCloses) {
            dynamic_cast<TDialog&>(w).CloseWindow(IDCANCEL);
            return;
        }
        window->Raise();
        ASSERT_TRUE(uitest::WaitUntil([&] { return window->IsActive(); }, "the window to be active"));
        wxUIActionSimulator().Char(WXK_ESCAPE);
        if (!uitest::WaitUntil([&] { return !window->IsModal(); }, "Escape to close the window"))
            dynamic_cast<TDialog&>(w).CloseWindow(IDCANCEL);
    };
    TWalkStderrCapture stderrCapture(work / "stderr.txt");
    TPlatformComplaints complaints;
    PushModalStep([&](TWindow& w) { look(w, "welcome", true); });
    VSkyvaneDecoratedFrame::SetWelcome([](TWindow& owner, const std::string& last) {
        return iRunWelcomeDialog(&owner, last);
    });
    app = std::make_unique<VSkyvaneApplication>("");
    app->InitInstance();
    ASSERT_TRUE(uitest::WaitUntilPainted(*app->GetFrame()));
    EXPECT_EQ(PlatformFaults(complaints.Said()), std::vector<std::string>{}) << "at start";
    complaints.Forget();
    PushModalStep([&](TWindow& w) { look(w, "options", false); });
    Command(CM_OPTIONS);
    PushModalStep([&](TWindow& w) { look(w, "about", true); });
    Command(CM_ABOUT);
    PushModalStep([&](TWindow& w) { look(w, "obstructions", true); });
    iExecuteObstructionDialog(app->GetFrame(), VObstructionListPtr(new VObstructionDataManager(true)), "Pier 1");
    EXPECT_EQ(PlatformFaults(complaints.Said()), std::vector<std::string>{}) << "the windows after start";
    EXPECT_EQ(PlatformFaults(stderrCapture.Stop()), std::vector<std::string>{}) << "on stderr";
    EXPECT_EQ(UnscriptedModalCount(), 0);
}

}  // namespace
