/*
 * Opens real frame windows and checks how commands, menus and tool bars follow the active MDI
 * child, and when a window counts as being on the screen. FrameTest builds an application, a
 * decorated frame, a client and a bar; OpenChild adds children, and commands sent to the frame
 * travel to the active child's TDocWindow. The tests compare its public state and the menu bar
 * written as text. Work that goes through the event queue is waited for with Drain or WaitUntil
 * before it is checked.
 */
#include "platform/ui/mdi.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <link.h>
#include <wx/image.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/commandenabler.h"
#include "platform/ui/dc.h"
#include "platform/ui/docview.h"
#include "platform/ui/gadgetwindow.h"
#include "platform/ui/menu.h"
#include "platform/ui/onscreen.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"

namespace {

using namespace owl;

constexpr unsigned CM_SAVE = 24331;
constexpr unsigned CM_PRINT = 24337;
constexpr unsigned CM_GRID = 905;
constexpr int IDW_TOOLBAR = 32041;

// The document window inside an MDI child. Dirty and Grid feed its command enablers, while Saves
// and Grid record which commands reached it.
class TDocWindow : public TWindow {
public:
    explicit TDocWindow(TWindow* parent) : TWindow(parent) { Attr.Style |= WS_CHILD; }
    bool Find(TEventInfo& info) override {
        static const TResponseTable table{
            OnCommand(CM_SAVE, &TDocWindow::CmSave),
            OnCommandEnable(CM_SAVE, &TDocWindow::CeSave),
            OnCommand(CM_GRID, &TDocWindow::CmGrid),
            OnCommandEnable(CM_GRID, &TDocWindow::CeGrid),
        };
        return table.Find(*this, info) || TWindow::Find(info);
    }
    void CmSave() {
        ++Saves;
        // Calling an empty std::function throws, and few tests set one.
        if (OnSave) OnSave();
    }
    void CeSave(TCommandEnabler& ce) { ce.Enable(Dirty); }
    void CmGrid() { Grid = !Grid; }
    // Gives a check state, which CeSave does not. The menu test relies on this difference to tell
    // checkable items from plain ones.
    void CeGrid(TCommandEnabler& ce) { ce.SetCheck(Grid ? TCommandEnabler::Checked : TCommandEnabler::Unchecked); }
    void Paint(TDC& dc, bool, const TRect&) override {
        // Fills the whole client area, so the pixel the screenshot test reads at 60, 60 has the
        // background colour and lies clear of the text.
        dc.FillRect(GetClientRect(), TBrush(Background));
        dc.TextOut(10, 10, "Document window");
    }
    bool Dirty = false;
    bool Grid = true;
    int Saves = 0;
    std::function<void()> OnSave;  // outlives the window's deletion
    TColor Background{255, 255, 224};
};

class FrameTest : public uitest::GuiTest {
protected:
    // The application exists before the frame is made, and the bar with its gadgets is in the
    // frame before Create. The fixture keeps plain pointers to the windows and does not delete
    // them itself.
    void SetUp() override {
        GuiTest::SetUp();
        app = std::make_unique<TApplication>("frametest");
        client = new TMDIClient;
        frame = new TDecoratedMDIFrame("Orbelle", 0, *client);
        frame->Attr.W = 640;
        frame->Attr.H = 420;
        bar = new TControlBar(frame);
        bar->Attr.Id = IDW_TOOLBAR;
        bar->Insert(*new TButtonGadget(CM_SAVE, CM_SAVE));
        bar->Insert(*new TButtonGadget(CM_PRINT, CM_PRINT));
        frame->Insert(*bar, TDecoratedFrame::Top);
        app->AddString(CM_SAVE, "Save");
        app->AddString(CM_PRINT, "Print");
        app->SetMainWindow(frame);
        ASSERT_TRUE(frame->Create());
        frame->ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        // The application goes while the GUI set up by the base fixture still stands. The plain
        // pointers to frame, client and bar must not be used after this.
        app.reset();
        GuiTest::TearDown();
    }
    // The new child becomes the active one, which the menu and command tests count on. The
    // returned window is the child's client, so its GetParent gives the MDI child.
    TDocWindow* OpenChild(const std::string& title) {
        auto* child = new TMDIChild(*client, title);
        auto* doc = new TDocWindow(child);
        child->SetClientWindow(doc);
        child->Create();
        return doc;
    }

    std::unique_ptr<TApplication> app;
    TMDIClient* client = nullptr;
    TDecoratedMDIFrame* frame = nullptr;
    TControlBar* bar = nullptr;
};

TEST_F(FrameTest, ToolBarButtonsFollowTheActiveChildsCommandEnablers) {
    TGadget* save = bar->GadgetWithId(CM_SAVE);
    TGadget* print = bar->GadgetWithId(CM_PRINT);
    bar->UpdateGadgetStates();
    EXPECT_FALSE(save->GetEnabled()) << "no child: nobody handles Save";
    EXPECT_FALSE(print->GetEnabled());

    TDocWindow* doc = OpenChild("Site 1");
    bar->UpdateGadgetStates();
    EXPECT_FALSE(save->GetEnabled()) << "the child's enabler says no";
    doc->Dirty = true;
    // The buttons are refreshed by the frame's idle work this time, not by a direct call on the
    // bar. Print stays disabled throughout because nothing handles it, whatever child is active.
    frame->IdleAction(0);
    EXPECT_TRUE(save->GetEnabled());
    EXPECT_FALSE(print->GetEnabled());

    // Sent to the frame but handled by the active child's document window.
    frame->HandleMessage(WM_COMMAND, CM_SAVE);
    EXPECT_EQ(doc->Saves, 1);
}

TEST_F(FrameTest, ABarsIdIsTheCommandThatTogglesIt) {
    ASSERT_TRUE(bar->IsWindowVisible());
    // The same number is the bar's window id and the command. No table in this test has an entry
    // for it, so the frame itself reports the check state and does the toggling.
    TCommandEnabler ce(IDW_TOOLBAR);
    frame->EvCommandEnable(ce);
    EXPECT_EQ(ce.GetCheck(), TCommandEnabler::Checked);
    frame->HandleMessage(WM_COMMAND, IDW_TOOLBAR);
    EXPECT_FALSE(bar->IsWindowVisible());
    frame->HandleMessage(WM_COMMAND, IDW_TOOLBAR);
    EXPECT_TRUE(bar->IsWindowVisible());
}

// A message a window posted to itself is not handled once the window is
// closed, even before the window object is deleted.
TEST_F(FrameTest, AMessagePostedToAWindowClosedMeanwhileIsDropped) {
    TDocWindow* closed = OpenChild("Closed");
    TDocWindow* open = OpenChild("Open");
    int closedSaves = 0;
    // Counts in a local variable because the window may be deleted before the check, when its own
    // Saves could no longer be read.
    closed->OnSave = [&] { ++closedSaves; };
    // Posted before the window is closed, so the message is already waiting in the queue when its
    // receiver goes away.
    closed->PostMessage(WM_COMMAND, CM_SAVE, 0);
    closed->GetParent()->CloseWindow();
    open->PostMessage(WM_COMMAND, CM_SAVE, 0);
    // Posted messages come in order: the second one handled, the first one is done with.
    ASSERT_TRUE(uitest::WaitUntil([&] { return open->Saves == 1; }, "the open window's message"));
    EXPECT_EQ(closedSaves, 0);
}

// The menu bar as text: each pop-up's label and its items, "-" a separator.
std::string MenuBarText(TFrameWindow& frame) {
    std::string text;
    wxMenuBar* bar = dynamic_cast<wxFrame&>(*frame.GetHandle()).GetMenuBar();
    // A frame without a menu bar gives an empty string. Labels are read without their "&" marks,
    // so "&File" holding "&Save" becomes "File[Save]".
    for (size_t i = 0; bar && i < bar->GetMenuCount(); ++i) {
        text += (i ? " " : "") + bar->GetMenuLabelText(i).ToStdString() + "[";
        const wxMenuItemList& items = bar->GetMenu(i)->GetMenuItems();
        for (auto it = items.begin(); it != items.end(); ++it)
            text += (it == items.begin() ? "" : ",") + ((*it)->IsSeparator() ? "-" : (*it)->GetItemLabelText().ToStdString());
        text += "]";
    }
    return text;
}

// The active child's menu joins the frame's while it is active, group by
// group: a pop-up of the same name gets the child's items after a separator,
// less the commands it already holds; another one takes its group's place.
TEST_F(FrameTest, TheActiveChildsMenuJoinsTheFramesMenu) {
    // The six numbers tell how many pop-ups belong to each of six groups. 1, 0, 0, 1, 0, 1 puts
    // File in the first group, View in the fourth and Help in the sixth.
    frame->SetMenuDescr(TMenuDescr(TMenuRes{{{"&File", 0, {{"&Save", CM_SAVE, {}}}},
                                             {"&View", 0, {{"&Plots", 901, {}}}},
                                             {"&Help", 0, {{"&About", 902, {}}}}}},
                                   1, 0, 0, 1, 0, 1));
    const std::string own = "File[Save] View[Plots] Help[About]";
    EXPECT_EQ(MenuBarText(*frame), own);
    TDocWindow* plot = OpenChild("Plot");
    auto& plotChild = dynamic_cast<TMDIChild&>(*plot->GetParent());
    // The child's counts put File in the first group, View in the fourth and Data in the fifth.
    // File adds nothing, since Save is already there; View gains a separator and Curve but not a
    // second Plots; Data lands between View and Help.
    plotChild.SetMenuDescr(TMenuDescr(TMenuRes{{{"&File", 0, {{"&Save", CM_SAVE, {}}}},
                                                {"&View", 0, {{"&Curve", 903, {}}, {"&Plots", 901, {}}}},
                                                {"&Data", 0, {{"&Export", 904, {}}}}}},
                                      1, 0, 0, 1, 1, 0));
    const std::string merged = "File[Save] View[Plots,-,Curve] Data[Export] Help[About]";
    EXPECT_EQ(MenuBarText(*frame), merged);
    // Opening this child makes it active, and as it has no menu, the frame's own menu must come
    // back.
    OpenChild("Notes");
    EXPECT_EQ(MenuBarText(*frame), own) << "a child without a menu is active";
    client->Activate(plotChild);
    EXPECT_EQ(MenuBarText(*frame), merged);
    plotChild.Destroy();
    EXPECT_EQ(MenuBarText(*frame), own) << "the child with the menu is gone";
}

// A window that is a view of a document.
class TDocView : public TDocWindow, public TView {
public:
    TDocView(TWindow* parent, TDocument& doc) : TDocWindow(parent), TView(doc) {}
    const char* GetViewName() override { return "Document View"; }
    TWindow* GetWindow() override { return this; }
};

// The view's menu, given to its frame as the program does, is in the main
// frame's menu bar while the view's child is the active one, and its commands
// reach the view.
TEST_F(FrameTest, AViewsMenuReachesTheFrameWhenTheViewIsActive) {
    frame->SetMenuDescr(TMenuDescr(TMenuRes{{{"&File", 0, {{"&Save", CM_SAVE, {}}}}, {"&Help", 0, {{"&About", 902, {}}}}}},
                                   1, 0, 0, 0, 0, 1));
    const std::string own = "File[Save] Help[About]";
    TDocument document;
    auto* child = new TMDIChild(*client, "Plot");
    auto* view = new TDocView(child, document);
    child->SetClientWindow(view);
    // A single pop-up in the fourth group, so it falls between the frame's File in the first and
    // Help in the sixth.
    view->SetViewMenu(new TMenuDescr(TMenuRes{{{"&View", 0, {{"&Grid", CM_GRID, {}}}}}}, 0, 0, 0, 1, 0, 0));
    ASSERT_NE(view->GetViewMenu(), nullptr);
    child->SetMenuDescr(*view->GetViewMenu());
    ASSERT_TRUE(child->Create());
    const std::string merged = "File[Save] View[Grid] Help[About]";
    EXPECT_EQ(MenuBarText(*frame), merged);
    OpenChild("Notes");
    EXPECT_EQ(MenuBarText(*frame), own) << "another child is active";
    client->Activate(*child);
    EXPECT_EQ(MenuBarText(*frame), merged);
    // Grid starts as true, so one toggle that reaches the view leaves it false.
    frame->HandleMessage(WM_COMMAND, CM_GRID);
    EXPECT_FALSE(view->Grid) << "the view's command reached it";
    view->SetViewMenu(nullptr);
    EXPECT_EQ(view->GetViewMenu(), nullptr);
}

// Menu resources do not mark checkable commands: an item whose enabler gives a
// check state shows it, in the menu bar and in a pop-up, and follows it.
TEST_F(FrameTest, ACommandWhoseEnablerChecksItShowsItsCheck) {
    frame->SetMenuDescr(TMenuDescr(TMenuRes{{{"&View", 0, {{"&Grid", CM_GRID, {}}, {"&Save", CM_SAVE, {}}}}}}));
    TDocWindow* doc = OpenChild("Plot");
    wxMenuBar* menuBar = dynamic_cast<wxFrame&>(*frame->GetHandle()).GetMenuBar();
    ASSERT_NE(menuBar, nullptr);
    // Items are brought up to date when a menu opens. The test sends that event itself, here and
    // again after the command, instead of opening the menu on the screen.
    wxMenuEvent open(wxEVT_MENU_OPEN, 0, menuBar->GetMenu(0));
    frame->GetHandle()->ProcessWindowEvent(open);
    wxMenuItem* grid = menuBar->FindItem(static_cast<int>(CM_GRID));
    wxMenuItem* save = menuBar->FindItem(static_cast<int>(CM_SAVE));
    ASSERT_TRUE(grid && save);
    EXPECT_TRUE(grid->IsCheckable());
    EXPECT_TRUE(grid->IsChecked());
    EXPECT_FALSE(save->IsCheckable()) << "Save's enabler gives no check state";
    EXPECT_EQ(MenuBarText(*frame), "View[Grid,Save]") << "the item stays in its place";

    frame->HandleMessage(WM_COMMAND, CM_GRID);
    ASSERT_FALSE(doc->Grid);
    frame->GetHandle()->ProcessWindowEvent(open);
    // Finds the item again rather than using the earlier pointer, so the check holds even if the
    // update put a new item in its place.
    EXPECT_FALSE(menuBar->FindItem(static_cast<int>(CM_GRID))->IsChecked());

    std::unique_ptr<wxMenu> popup(BuildMenu({{"&Grid", CM_GRID, {}}, {"", 0, {}}, {"&Save", CM_SAVE, {}}}));
    // The command above switched the grid off, so it is set again to give the pop-up a check mark
    // to show.
    doc->Grid = true;
    // A pop-up is not part of the menu bar, so it is updated directly, with the frame as the place
    // where the enablers are looked for.
    UpdateMenuItems(*popup, *frame);
    ASSERT_TRUE(popup->FindItem(static_cast<int>(CM_GRID))->IsCheckable());
    EXPECT_TRUE(popup->FindItem(static_cast<int>(CM_GRID))->IsChecked());
    EXPECT_FALSE(popup->FindItem(static_cast<int>(CM_SAVE))->IsEnabled()) << "the document is not dirty";
}

TEST_F(FrameTest, ClosingChildrenLeavesNoActiveChild) {
    OpenChild("A");
    OpenChild("B");
    ASSERT_NE(client->GetActiveMDIChild(), nullptr);
    EXPECT_EQ(client->GetActiveMDIChild()->GetCaption(), "B");
    frame->HandleMessage(WM_COMMAND, CM_CLOSECHILDREN);
    // Lets pending events run first, so that closing work left in the queue is done before the
    // children are counted.
    uitest::Drain();
    EXPECT_EQ(client->GetActiveMDIChild(), nullptr);
    EXPECT_TRUE(client->GetMDIChildren().empty());
}

TEST_F(FrameTest, EveryScreenshotShowsTheWindowAsItIsNow) {
    TDocWindow* doc = OpenChild("Site 1");
    // Without the variable the pictures go below the current directory.
    const char* buildDir = std::getenv("ORBELLE_BUILD_DIR");
    const std::filesystem::path folder = std::filesystem::path(buildDir ? buildDir : ".") / "screenshots";
    std::filesystem::create_directories(folder);
    // The picture is measured from the frame's corner, so the pixel is the document window's
    // offset within the frame plus 60, 60. With an offset of 20, 50 it would be the pixel at 80,
    // 110.
    auto centre = [&](const std::string& png) {
        wxImage shot(wxString::FromUTF8(png), wxBITMAP_TYPE_PNG);
        const wxPoint p = doc->GetHandle()->GetScreenRect().GetPosition() -
                          frame->GetHandle()->GetScreenRect().GetPosition() + wxPoint(60, 60);
        return TColor(shot.GetRed(p.x, p.y), shot.GetGreen(p.x, p.y), shot.GetBlue(p.x, p.y));
    };
    // One process, several pictures: each must come from the window's pixels of that moment.
    for (TColor colour : {TColor(200, 30, 30), TColor(30, 200, 30), TColor(30, 30, 200)}) {
        // Nothing here asks for a repaint, and the same file is written each time. A picture taken
        // from old pixels, or an old file left in place, would show the previous colour.
        doc->Background = colour;
        const std::string png = (folder / "frame-colour.png").string();
        ASSERT_TRUE(uitest::Screenshot(*doc, png));
        EXPECT_EQ(centre(png), colour);
    }
}


// Both kinds of frame below the decorated MDI frame share its one
// TFrameWindow: the conversions to it are unambiguous.
static_assert(std::is_convertible_v<TDecoratedMDIFrame*, TFrameWindow*>);
// This says only that both are bases; is_base_of is also true for an ambiguous base, which is why
// the conversion is checked separately.
static_assert(std::is_base_of_v<TDecoratedFrame, TDecoratedMDIFrame> && std::is_base_of_v<TMDIFrame, TDecoratedMDIFrame>);

class FrameKinds : public uitest::GuiTest {
protected:
    void TearDown() override {
        app.reset();
        GuiTest::TearDown();
    }
    // Made together with the fixture object, which GoogleTest constructs before it calls SetUp.
    // TearDown still releases it before the base fixture's own clean-up.
    std::unique_ptr<TApplication> app = std::make_unique<TApplication>("framekinds");
};

// However deep TFrameWindow lies below a frame kind, the frame gets the
// title, client, module and menu it was built with.
TEST_F(FrameKinds, EveryKindIsBuiltWithItsTitleClientModuleAndMenu) {
    // Declared before the frames so that it outlives them, as they keep a pointer to it.
    TModule module("frames");
    module.AddMenu(77, TMenuRes{{{"&File", 0, {{"&Save", CM_SAVE, {}}}}}});
    module.AddMenu(78, TMenuRes{{{"&Help", 0, {{"&About", 902, {}}}}}});
    // The first two kinds are built without a menu id and start with no menu. The MDI kinds name
    // menu 77 and must find it in the module.
    const struct {
        const char* kind;
        std::function<TFrameWindow*(TMDIClient&)> make;
        bool hasMenu;
    } cases[] = {
        {"frame", [&](TMDIClient& c) { return new TFrameWindow(nullptr, "Orbelle", &c, false, &module); }, false},
        {"decorated", [&](TMDIClient& c) { return new TDecoratedFrame(nullptr, "Orbelle", &c, false, &module); }, false},
        {"MDI", [&](TMDIClient& c) { return new TMDIFrame("Orbelle", 77, c, &module); }, true},
        {"decorated MDI", [&](TMDIClient& c) { return new TDecoratedMDIFrame("Orbelle", 77, c, false, &module); },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto* client = new TMDIClient;
        // Deletes the frame at the end of each round. The client is not deleted here; it has the
        // frame as its parent.
        std::unique_ptr<TFrameWindow> frame(c.make(*client));
        EXPECT_EQ(frame->GetCaption(), "Orbelle");
        EXPECT_EQ(frame->GetParent(), nullptr);
        EXPECT_EQ(frame->GetModule(), &module);
        EXPECT_EQ(frame->GetClientWindow(), client);
        EXPECT_EQ(client->GetParent(), frame.get());
        EXPECT_EQ(frame->GetMenuDescr() != nullptr, c.hasMenu);
        if (c.hasMenu) {
            // This is the text as the resource has it, with its "&", unlike the labels MenuBarText
            // returns.
            EXPECT_EQ(frame->GetMenuDescr()->GetMenu().Items.at(0).Text, "&File");
        }
        EXPECT_EQ(frame->AssignMenu(78), true);
        EXPECT_EQ(frame->GetMenuDescr()->GetMenu().Items.at(0).Text, "&Help") << "a module's menu assigned";
        // Assigning an unknown menu returns false and leaves the current one in place, as the next
        // check shows.
        EXPECT_FALSE(frame->AssignMenu(79)) << "no such menu";
        EXPECT_EQ(frame->GetMenuDescr()->GetMenu().Items.at(0).Text, "&Help");
    }
}

// The MDI frame without decorations: the active child's menu joins the
// frame's, and commands start at the active child's window.
TEST_F(FrameKinds, APlainMDIFrameMergesTheActiveChildsMenuAndSendsItCommands) {
    // An empty item closes a group. File is in the first group, and five closings in a row leave
    // the second to the fifth empty, so Help comes in the sixth. That is the same as the counts 1,
    // 0, 0, 0, 0, 1.
    const TMenuItemRes groupEnd{};
    app->AddMenu(77, TMenuRes{{{"&File", 0, {{"&Save", CM_SAVE, {}}}},
                               groupEnd, groupEnd, groupEnd, groupEnd, groupEnd,
                               {"&Help", 0, {{"&About", 902, {}}}}}});
    auto* client = new TMDIClient;
    auto* frame = new TMDIFrame("Orbelle", 77, *client);
    app->SetMainWindow(frame);
    ASSERT_TRUE(frame->Create());
    EXPECT_EQ(MenuBarText(*frame), "File[Save] Help[About]");
    EXPECT_EQ(frame->GetCommandTarget(), client) << "no child yet";

    auto* child = new TMDIChild(*client, "Plot");
    auto* doc = new TDocWindow(child);
    child->SetClientWindow(doc);
    child->Create();
    // Given after the child is open and active, so the frame has to merge it at once and not just
    // on the next activation.
    child->SetMenuDescr(TMenuDescr(TMenuRes{{{"&View", 0, {{"&Grid", CM_GRID, {}}}}}}, 0, 0, 0, 1, 0, 0));
    EXPECT_EQ(MenuBarText(*frame), "File[Save] View[Grid] Help[About]");
    EXPECT_EQ(frame->GetCommandTarget(), doc);
    frame->HandleMessage(WM_COMMAND, CM_SAVE);
    EXPECT_EQ(doc->Saves, 1);
    child->Destroy();
    EXPECT_EQ(MenuBarText(*frame), "File[Save] Help[About]");
}

}  // namespace

namespace {

constexpr TMsgId WM_PROBE = WM_USER + 77;

// Notes whether the display had mapped it when the probe came.
class TProbeFrame : public TFrameWindow {
public:
    TProbeFrame() : TFrameWindow(nullptr, "Probe") {}
    bool Find(TEventInfo& info) override {
        static const TResponseTable table{OnMessage(WM_PROBE, &TProbeFrame::EvProbe)};
        return table.Find(*this, info) || TFrameWindow::Find(info);
    }
    TResult EvProbe(TParam1, TParam2) {
        // The GDK window is null until the widget is realized, which counts as not mapped. After
        // that the withdrawn bit tells whether the window is still off the screen.
        GdkWindow* window = gtk_widget_get_window(static_cast<GtkWidget*>(GetHandle()->GetHandle()));
        Arrivals.push_back(window && !(gdk_window_get_state(window) & GDK_WINDOW_STATE_WITHDRAWN));
        return 0;
    }
    // The number of entries is the number of probes received, which the tests wait on.
    std::vector<bool> Arrivals;  // mapped at each arrival
};

// A message posted for when the window is on the screen waits for the
// display to map it, and comes at once to a window already there.
class OnScreenTest : public uitest::GuiTest {};

TEST_F(OnScreenTest, MessagesWaitUntilTheWindowIsMapped) {
    TApplication app("onscreen");
    auto* frame = new TProbeFrame;
    app.SetMainWindow(frame);
    ASSERT_TRUE(frame->Create());
    PostMessageWhenOnScreen(*frame, WM_PROBE);
    // Empties the queue, so an ordinary posted message would have arrived by now.
    uitest::Drain();
    EXPECT_TRUE(frame->Arrivals.empty()) << "not before the window is shown";
    frame->ShowWindow(SW_SHOW);
    ASSERT_TRUE(uitest::WaitUntil([&] { return frame->Arrivals.size() == 1; }, "the probe after mapping"));
    EXPECT_TRUE(frame->Arrivals[0]);
    // The window is already mapped, so no further ShowWindow is needed to release this one.
    PostMessageWhenOnScreen(*frame, WM_PROBE);
    ASSERT_TRUE(uitest::WaitUntil([&] { return frame->Arrivals.size() == 2; }, "the probe to a mapped window"));
    EXPECT_TRUE(frame->Arrivals[1]);
}

// Everything is painted with cairo: a window on the screen must not have
// pulled in the GL stack (libGL/GLX, Mesa's drivers, LLVM), which GDK loads
// when it opens the display unless told not to, at a large cost to every start.
TEST_F(OnScreenTest, AWindowOnTheScreenLoadsNoGLLibraries) {
    TApplication app("nogl");
    auto* frame = new TProbeFrame;
    app.SetMainWindow(frame);
    ASSERT_TRUE(frame->Create());
    frame->ShowWindow(SW_SHOW);
    PostMessageWhenOnScreen(*frame, WM_PROBE);
    // The probe marks the moment when the display is open and the window mapped. Looking at the
    // loaded libraries any earlier could miss some.
    ASSERT_TRUE(uitest::WaitUntil([&] { return frame->Arrivals.size() == 1; }, "the window on the screen"));
    std::vector<std::string> gl;
    // Calls the function once for each object loaded in the process. It takes a plain C function
    // pointer, so the lambda cannot capture and gets the vector through the void pointer.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            for (const char* part : {"/libGL", "/libEGL", "/libLLVM", "_dri.so", "/libgallium", "/libglapi"})
                if (name.find(part) != std::string::npos) static_cast<std::vector<std::string>*>(found)->push_back(name);
            // Zero goes on to the next object; any other value would end the walk.
            return 0;
        },
        &gl);
    // The streamed part is evaluated only when the check fails, so front is not called on an empty
    // vector.
    EXPECT_TRUE(gl.empty()) << gl.front();
}

}  // namespace
