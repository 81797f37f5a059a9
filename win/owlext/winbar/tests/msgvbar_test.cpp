/*
 * Drives the status bar and its forwarding frames through a running window system: texts sent to
 * the frame must arrive in the bar's gadgets, clicks must become commands of the active document,
 * and resizing must leave the panes filling the bar. MainFrameTest builds a complete decorated
 * frame with tool bar, status bar and MDI client before each test and waits until both bars are
 * painted, because the tests read laid-out bounds. FrameKinds supplies only the application, and
 * its tests build the frames themselves. In both fixtures the application is destroyed before the
 * base fixture is torn down.
 */
#include "win/owlext/winbar/msgvbar.h"

#include <functional>
#include <memory>
#include <type_traits>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/wx.h>

#include "indep/except/vxbase.h"
#include "platform/ui/application.h"
#include "platform/ui/dc.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"
#include "win/owlext/gadgets/gadgcmd.h"
#include "win/owlext/gadgets/gadgdlg.h"

namespace {

using namespace owl;

constexpr unsigned CM_SAVE = 24331;
constexpr unsigned CM_PRINT = 24337;
// Serves both as the document's command and as the id of the status gadget that sends it, so
// GadgetWithId(CM_SITES) finds that pane among 601, 602 and 604.
constexpr unsigned CM_SITES = 603;
constexpr TColor DocumentColour{255, 255, 200};

// A document window: Save is available while it has changes; paints itself light yellow.
class TDocWindow : public TWindow {
public:
    explicit TDocWindow(TWindow* parent) : TWindow(parent) { Attr.Style |= WS_CHILD; }
    // CM_PRINT has no entry here, and the enabler test relies on that: with nobody answering for
    // it, the Print button stays disabled.
    bool Find(TEventInfo& info) override {
        static const TResponseTable table{
            OnCommand(CM_SAVE, &TDocWindow::CmSave),
            OnCommandEnable(CM_SAVE, &TDocWindow::CeSave),
            OnCommand(CM_SITES, &TDocWindow::CmSites),
        };
        return table.Find(*this, info) || TWindow::Find(info);
    }
    void CmSave() { ++Saves; }
    // Dirty is read only when an enabler asks, so changing it shows on the button after the next
    // IdleAction, not at once.
    void CeSave(TCommandEnabler& ce) { ce.Enable(Dirty); }
    void CmSites() { ++SiteLists; }
    // The text sits near the top left; the screenshot test samples the plain colour near the
    // bottom edge, where no text is drawn.
    void Paint(TDC& dc, bool, const TRect&) override {
        dc.FillRect(GetClientRect(), TBrush(DocumentColour));
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(20, 20, "Site North: 4 satellites above 15 degrees");
    }
    bool Dirty = false;
    int Saves = 0;
    int SiteLists = 0;
};

class MainFrameTest : public uitest::GuiTest {
protected:
    // Ids, sizes and gadgets are all set before Create, and the frame is shown before the waits,
    // since a hidden window would not be painted.
    void SetUp() override {
        GuiTest::SetUp();
        app = std::make_unique<TApplication>("trelvun32");
        app->AddString(CM_SAVE, "Save");
        app->AddString(CM_PRINT, "Print");
        client = new TMDIClient;
        frame = new TOrlatecDecMDIFrame("Orbelle", 0, *client, false);
        frame->Attr.X = 0;
        frame->Attr.Y = 0;
        frame->Attr.W = 720;
        frame->Attr.H = 480;
        toolbar = new TControlBar(frame);
        toolbar->Attr.Id = IDW_TOOLBAR;
        toolbar->Insert(*new TButtonGadget(CM_SAVE, CM_SAVE));
        toolbar->Insert(*new TSeparatorGadget(8));
        toolbar->Insert(*new TButtonGadget(CM_PRINT, CM_PRINT));
        frame->Insert(*toolbar, TDecoratedFrame::Top);
        TFont font = TGadgetWindowFont(10);
        status = new TOrlatecMsgBar(0, IDW_STATUSBAR, frame, &font);
        status->Insert(*new TGadgetUpdate(601, TGadget::Recessed, TTextGadget::Left, 12, "UTC"));
        status->Insert(*new TGadgetUpdate(602, TGadget::Recessed, TTextGadget::Left, 20, ""));
        // A TTextGadget but not a TGadgetUpdate, so the cast in EvGadgetText fails for it and its
        // text cannot be changed by message.
        plain = new TTextGadget(604, TGadget::Recessed, TTextGadget::Left, 6, "plain");
        status->Insert(*plain);
        // Inserted last and with an id other than 0, which makes it the pane that
        // LastIdentifiedGadget picks and that is widened to the bar's end.
        sites = new TGadgetCommand(frame, CM_SITES, TGadget::Recessed, TTextGadget::Left, 10, "Sites");
        status->Insert(*sites);
        frame->Insert(*status, TDecoratedFrame::Bottom);
        app->SetMainWindow(frame);
        ASSERT_TRUE(frame->Create());
        frame->ShowWindow(SW_SHOW);
        uitest::WaitUntilPainted(*toolbar);
        uitest::WaitUntilPainted(*status);
    }
    void TearDown() override {
        app.reset();
        GuiTest::TearDown();
    }
    // The document becomes the child's client before Create, so both windows come up together; the
    // wait makes sure the document is on screen when the test goes on.
    TDocWindow* OpenChild(const std::string& title) {
        auto* child = new TMDIChild(*client, title);
        auto* doc = new TDocWindow(child);
        child->SetClientWindow(doc);
        child->Create();
        uitest::WaitUntilPainted(*doc);
        return doc;
    }
    // The info lives on this stack frame, which is enough because HandleMessage finishes before it
    // returns. The result is the frame's answer: 1 means a child with the bar's id exists,
    // whatever the bar itself answered.
    TResult SendGadgetText(unsigned bar, uint16_t id, const char* text) {
        TGadgetTextInfo info{id, text};
        return frame->HandleMessage(WM_GADGETTEXT, bar, reinterpret_cast<TParam2>(&info));
    }
    // The id must belong to a text gadget of the status bar, as the cast's result is used
    // directly.
    std::string GadgetText(int id) { return dynamic_cast<TTextGadget*>(status->GadgetWithId(id))->GetText(); }

    std::unique_ptr<TApplication> app;
    TMDIClient* client = nullptr;
    TOrlatecDecMDIFrame* frame = nullptr;
    TControlBar* toolbar = nullptr;
    TOrlatecMsgBar* status = nullptr;
    TTextGadget* plain = nullptr;
    TGadgetCommand* sites = nullptr;
};

TEST_F(MainFrameTest, GadgetTextMessagesReachTheStatusBarThroughTheFrame) {
    // The message passes from the frame's Find to the table of TBarreFrame, then through
    // vForwardGadgetText to the child with id 32040, whose EvGadgetText sets the gadget.
    EXPECT_EQ(SendGadgetText(IDW_STATUSBAR, 602, "Site: North"), 1);
    EXPECT_EQ(GadgetText(602), "Site: North");
    EXPECT_EQ(SendGadgetText(IDW_STATUSBAR, 602, nullptr), 1) << "a null text is still an answer";
    EXPECT_EQ(GadgetText(602), "Site: North");
    EXPECT_EQ(SendGadgetText(IDW_STATUSBAR, 604, "changed"), 1) << "the frame found the bar";
    EXPECT_EQ(GadgetText(604), "plain") << "but a plain text gadget is not set by message";
    EXPECT_EQ(SendGadgetText(4711, 602, "nowhere"), 0);
    // Sent straight to the bar: through the frame the answer would be 1, hiding the bar's own 0
    // for an unknown gadget.
    TGadgetTextInfo info{999, "x"};
    EXPECT_EQ(status->HandleMessage(WM_GADGETTEXT, IDW_STATUSBAR, reinterpret_cast<TParam2>(&info)), 0);
    // A null lParam is a programming error, not a missing gadget, so the bar asserts instead of
    // answering 0.
    EXPECT_THROW(status->HandleMessage(WM_GADGETTEXT, IDW_STATUSBAR, 0), VXAssert);
}

TEST_F(MainFrameTest, ToolBarCommandsAreEnabledByTheCommandEnablers) {
    TGadget* save = toolbar->GadgetWithId(CM_SAVE);
    TGadget* print = toolbar->GadgetWithId(CM_PRINT);
    TDocWindow* doc = OpenChild("Project 1");
    // IdleAction runs the command enablers; until then the buttons keep the state they had before.
    frame->IdleAction(0);
    EXPECT_FALSE(save->GetEnabled());
    EXPECT_FALSE(print->GetEnabled()) << "nobody handles Print";
    doc->Dirty = true;
    frame->IdleAction(0);
    EXPECT_TRUE(save->GetEnabled());
    // A click on the button sends its command down to the active document.
    TPoint inside{save->GetBounds().left + 3, save->GetBounds().top + 3};
    // Press and release at the same point inside the button make one click, so exactly one save is
    // expected.
    toolbar->EvLButtonDown(0, inside);
    toolbar->EvLButtonUp(0, inside);
    EXPECT_EQ(doc->Saves, 1);
}

// The bar hands a single click to TWindow, past the gadgets, while a double click is passed to
// TGadgetWindow as a button press, which is what makes the gadget send its command.
TEST_F(MainFrameTest, CommandGadgetsAnswerDoubleClicksOnly) {
    TDocWindow* doc = OpenChild("Project 1");
    frame->IdleAction(0);
    EXPECT_TRUE(sites->GetEnabled()) << "the document handles the command";
    TPoint inside{sites->GetBounds().left + 2, sites->GetBounds().top + 2};
    status->EvLButtonDown(0, inside);
    EXPECT_EQ(doc->SiteLists, 0);
    status->EvLButtonDblClk(0, inside);
    EXPECT_EQ(doc->SiteLists, 1);

    // Command id 0 means there is nothing to send, so enabling leaves the gadget disabled. As an
    // id, 0 also keeps it from being taken for the last identified pane.
    auto* idle = new TGadgetCommand(frame, 0, TGadget::Recessed, TTextGadget::Left, 4, "none");
    status->Insert(*idle);
    idle->CommandEnable();
    EXPECT_FALSE(idle->GetEnabled());
    EXPECT_THROW(TGadgetCommand(nullptr, 1, TGadget::None, TTextGadget::Left, 1, ""), VXAssert);
    // The enabler of a command gadget only switches it on or off; setting a text through it is an
    // assertion.
    TGadgetCommandEnabler ce(frame->GetHandle(), sites);
    EXPECT_THROW(ce.SetText("x"), VXAssert);
}

TEST_F(MainFrameTest, TheLastIdentifiedGadgetTakesTheRestOfTheBar) {
    TRect inner = status->GetInnerRect();
    EXPECT_EQ(sites->GetBounds().right, inner.Width());
    int before = sites->GetBounds().Width();
    // Growing from 720 to 900 leaves room to the right of the last pane, so EvSize starts a new
    // layout that widens it.
    frame->MoveWindow(0, 0, 900, 480, true);
    uitest::WaitUntilSized(*frame, {900, 480});
    uitest::WaitUntilPainted(*status);
    EXPECT_EQ(sites->GetBounds().right, status->GetInnerRect().Width());
    EXPECT_GT(sites->GetBounds().Width(), before);
    int wide = sites->GetBounds().Width();
    // Shrinking makes the room negative: with a pane ending at 890 and an inner width of 490 it
    // would be -400. EvSize then returns before any layout, and the pane keeps its width.
    frame->MoveWindow(0, 0, 500, 480, true);
    uitest::WaitUntilSized(*frame, {500, 480});
    uitest::WaitUntilPainted(*status);
    EXPECT_EQ(sites->GetBounds().Width(), wide) << "never narrowed";
}

// Texts that grow take their room from the last pane's spare width: every
// pane stays inside the bar (the last one ran past its end), and a message
// shows whole while the bar has room for it.
TEST_F(MainFrameTest, GrowingTextsTakeTheirRoomFromTheLastPane) {
    // A pane shows its text whole when 4 pixels are left beside it and it ends inside the bar. The
    // layout gives a message 6 pixels of padding, so a 300-pixel text gets a pane of at least 306
    // and passes with 2 to spare.
    auto whole = [&](int id) {
        auto* pane = dynamic_cast<TTextGadget*>(status->GadgetWithId(id));
        return pane && status->GetTextWidth(pane->GetText()) <= pane->GetBounds().Width() - 4 &&
               pane->GetBounds().right <= status->GetInnerRect().Width();
    };
    frame->MoveWindow(0, 0, 1000, 480, true);
    uitest::WaitUntilSized(*frame, {1000, 480});
    uitest::WaitUntilPainted(*status);
    const int end = sites->GetBounds().right;
    ASSERT_EQ(end, status->GetInnerRect().Width());
    // The steps build on each other: each text stays in its pane while the next one grows, until
    // the last step empties the message and its extra room goes back to the last pane.
    const struct {
        int id;
        const char* text;
    } steps[] = {
        {602, "00:00 to 2026/01/09 00:00   2026/01/08 (UTC)"},
        {IDG_MESSAGE, "Control point \"Pier\" is now selected for the computation."},
        {601, "Multiple Points"},
        {IDG_MESSAGE, ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.text);
        // The message is set on the bar itself; the numbered panes take the way through the frame.
        if (step.id == IDG_MESSAGE)
            status->SetText(step.text);
        else
            SendGadgetText(IDW_STATUSBAR, static_cast<uint16_t>(step.id), step.text);
        // All panes are checked after each step, since one that grows shifts those to its right.
        for (int id : {IDG_MESSAGE, 601, 602, static_cast<int>(CM_SITES)})
            EXPECT_TRUE(whole(id)) << id;
        // With 400 pixels of room and a message lacking 150, the message grows by 150 and the last
        // pane is moved by 150 and widened by 250, so its right edge still lands on the bar's end.
        EXPECT_EQ(sites->GetBounds().right, end) << "the last pane ends at the bar's end";
    }
}

TEST_F(MainFrameTest, PopupRectangleOpensAboveOrBelowTheGadget) {
    auto* gadget = new VGadgetDialog(605, TGadget::Recessed, TTextGadget::Left, 8, "Site");
    // Put in front of the other gadgets, so the last pane remains the one that fills the bar.
    status->Insert(*gadget, TGadgetWindow::Before);
    uitest::WaitUntilPainted(*status);
    TRect r;
    gadget->GetPopupRect(r, 6);
    TPoint top = status->ClientToScreen(gadget->GetBounds().TopLeft());
    EXPECT_EQ(r.bottom, top.y) << "room above the status bar: the list opens above";
    EXPECT_EQ(r.left, top.x);
    EXPECT_EQ(r.Width(), gadget->GetBounds().Width());
    // Six rows were asked for, and each must be more than 10 pixels high on average.
    EXPECT_GT(r.Height(), 6 * 10);

    // This gadget was never inserted into a window, so there is no place on the screen to open the
    // list from.
    VGadgetDialog loose(606, TGadget::None, TTextGadget::Left, 1, "");
    EXPECT_THROW(loose.GetPopupRect(r, 6), VXInvalidPtr);
}

TEST_F(MainFrameTest, ScreenshotShowsTheFrameWithItsChildAndBars) {
    OpenChild("Project 1");
    SendGadgetText(IDW_STATUSBAR, 602, "Site: North");
    frame->IdleAction(0);
    testsupport::TempDir dir;
    std::string png = (dir / "mainframe.png").string();
    ASSERT_TRUE(uitest::Screenshot(*frame, png));
    // When the variable is set, a second picture goes to the path it names; the checks below use
    // only the temporary one.
    if (const char* keep = std::getenv("ORBELLE_KEEP_SCREENSHOT"))
        uitest::Screenshot(*frame, keep);
    wxImage img(wxString::FromUTF8(png), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(img.IsOk());
    // The picture starts at the frame's top left corner, so every screen rectangle below is moved
    // by -f.left and -f.top to get picture coordinates.
    TRect f = frame->GetWindowRect();
    EXPECT_EQ(img.GetWidth(), f.Width());
    EXPECT_EQ(img.GetHeight(), f.Height());

    // The child's document fills the middle with its colour.
    TMDIChild* child = client->GetActiveMDIChild();
    ASSERT_NE(child, nullptr);
    TRect doc = child->GetClientWindow()->GetWindowRect().OffsetBy(-f.left, -f.top);
    int x = doc.left + doc.Width() / 2, y = doc.top + doc.Height() - 10;
    EXPECT_EQ(img.GetRed(x, y), DocumentColour.Red());
    EXPECT_EQ(img.GetGreen(x, y), DocumentColour.Green());
    EXPECT_EQ(img.GetBlue(x, y), DocumentColour.Blue());

    // Dark text pixels inside the status gadget that shows the site, and none in an empty part of it.
    TRect bar = status->GetWindowRect().OffsetBy(-f.left, -f.top);
    // Gadget bounds count from the bar's corner, so they are moved by the bar's place in the
    // picture.
    TRect g = status->GadgetWithId(602)->GetBounds().OffsetBy(bar.left, bar.top);
    int dark = 0;
    // Looks at 58 columns, from 2 to 59, and leaves out 2 pixels at the top and bottom so that the
    // recessed border is not counted as text.
    for (int px = g.left + 2; px < g.left + 60; ++px)
        for (int py = g.top + 2; py < g.bottom - 2; ++py)
            dark += img.GetRed(px, py) < 100;
    EXPECT_GT(dark, 15) << "the status text is drawn";
    // The tool bar is at the top, the status bar at the bottom.
    EXPECT_LT(toolbar->GetWindowRect().top - f.top, doc.top);
    EXPECT_GT(bar.top, doc.bottom - 1);
}

// One TFrameWindow under the forwarding frame and the decorated MDI frame.
static_assert(std::is_convertible_v<TOrlatecDecMDIFrame*, TFrameWindow*>);
// is_base_of_v holds even for an ambiguous base, so it shows only the kinship; that there is a
// single TFrameWindow follows from the conversion above, which would fail with two.
static_assert(std::is_base_of_v<TBarreFrame, TOrlatecDecMDIFrame> &&
              std::is_base_of_v<TDecoratedMDIFrame, TOrlatecDecMDIFrame>);

// The decorated frame's bar commands, the MDI frame's menu merging and the
// forwarding frame's gadget texts all work on the one frame.
TEST_F(MainFrameTest, TheFrameKeepsEachBasesBehaviour) {
    // The entry found must be bound to this very frame, as its handler is called on that object.
    TEventInfo gadgetText{WM_GADGETTEXT};
    ASSERT_TRUE(frame->Find(gadgetText));
    EXPECT_EQ(gadgetText.Object, static_cast<TEventHandler*>(frame));

    // A command carrying the bar's own id toggles the bar: the first hides it, the second shows it
    // again.
    frame->HandleMessage(WM_COMMAND, IDW_STATUSBAR);
    EXPECT_FALSE(status->IsWindowVisible()) << "the bar's id hides it";
    frame->HandleMessage(WM_COMMAND, IDW_STATUSBAR);
    EXPECT_TRUE(status->IsWindowVisible());

    // The six numbers tell how many pop-ups fall into each menu group. File is in the first and
    // Help in the last; the child's Sites goes into the fourth, between them, which makes three.
    frame->SetMenuDescr(TMenuDescr(TMenuRes{{{"&File", 0, {{"&Save", CM_SAVE, {}}}}, {"&Help", 0, {{"&About", 902, {}}}}}},
                                   1, 0, 0, 0, 0, 1));
    TDocWindow* doc = OpenChild("Project 1");
    auto& child = dynamic_cast<TMDIChild&>(*doc->GetParent());
    child.SetMenuDescr(TMenuDescr(TMenuRes{{{"&Sites", 0, {{"&List", CM_SITES, {}}}}}}, 0, 0, 0, 1, 0, 0));
    wxMenuBar* bar = dynamic_cast<wxFrame&>(*frame->GetHandle()).GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetMenuCount(), 3u) << "the child's pop-up joins the frame's";
    EXPECT_EQ(frame->GetCommandTarget(), doc);
    EXPECT_EQ(SendGadgetText(IDW_STATUSBAR, 602, "Site: North"), 1);
    EXPECT_EQ(GadgetText(602), "Site: North");
}

// The application is made together with the fixture object, so it already exists when a test body
// builds its first frame.
class FrameKinds : public uitest::GuiTest {
protected:
    void TearDown() override {
        app.reset();
        GuiTest::TearDown();
    }
    std::unique_ptr<TApplication> app = std::make_unique<TApplication>("framekinds");
};

// Both frames get the title, client and module they were built with; a null
// title is an empty one.
TEST_F(FrameKinds, EveryKindIsBuiltWithItsTitleClientAndModule) {
    // Declared before the frames, so it outlives all of them.
    TModule module("frames");
    const struct {
        const char* kind;
        const char* title;
        std::function<TFrameWindow*(const char*, TMDIClient&)> make;
    } cases[] = {
        {"forwarding", "Orbelle",
         [&](const char* t, TMDIClient& c) { return new TBarreFrame(nullptr, t, &c, false, &module); }},
        {"forwarding, no title", nullptr,
         [&](const char* t, TMDIClient& c) { return new TBarreFrame(nullptr, t, &c, false, &module); }},
        {"decorated MDI", "Orbelle",
         [&](const char* t, TMDIClient& c) { return new TOrlatecDecMDIFrame(t, 0, c, false, &module); }},
        {"decorated MDI, no title", nullptr,
         [&](const char* t, TMDIClient& c) { return new TOrlatecDecMDIFrame(t, 0, c, false, &module); }},
    };
    // Each round owns its frame through the pointer and destroys it before the next one is made.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto* client = new TMDIClient;
        std::unique_ptr<TFrameWindow> made(c.make(c.title, *client));
        // In the decorated kind the shared TFrameWindow is initialised by the most derived class,
        // and what TBarreFrame passes on is ignored; each kind therefore has to turn a null title
        // into an empty one itself.
        EXPECT_EQ(made->GetCaption(), c.title ? c.title : "");
        EXPECT_EQ(made->GetParent(), nullptr);
        EXPECT_EQ(made->GetModule(), &module);
        EXPECT_EQ(made->GetClientWindow(), client);
        EXPECT_EQ(client->GetParent(), made.get());
    }
}

// A plain frame forwards gadget texts to its child with the bar's id, and
// answers 0 when it has none.
TEST_F(FrameKinds, APlainForwardingFrameSendsGadgetTextsToItsChildOfThatId) {
    auto* frame = new TBarreFrame(nullptr, "Orbelle", nullptr, false);
    TFont font = TGadgetWindowFont(10);
    auto* status = new TOrlatecMsgBar(0, IDW_STATUSBAR, frame, &font);
    status->Insert(*new TGadgetUpdate(601, TGadget::Recessed, TTextGadget::Left, 12, "UTC"));
    app->SetMainWindow(frame);
    ASSERT_TRUE(frame->Create());
    // The order matters because all rows use the same bar: the second and third expect the "GPS"
    // set by the first. The third names a bar this frame does not have, so the answer is 0 and
    // nothing changes.
    const struct {
        unsigned bar;
        const char* text;
        TResult answer;
        const char* shown;
    } cases[] = {
        {IDW_STATUSBAR, "GPS", 1, "GPS"},
        {IDW_STATUSBAR, nullptr, 1, "GPS"},
        {IDW_TOOLBAR, "Local", 0, "GPS"},
    };
    for (const auto& c : cases) {
        TGadgetTextInfo info{601, c.text};
        EXPECT_EQ(frame->HandleMessage(WM_GADGETTEXT, c.bar, reinterpret_cast<TParam2>(&info)), c.answer) << c.bar;
        EXPECT_EQ(dynamic_cast<TTextGadget*>(status->GadgetWithId(601))->GetText(), c.shown) << c.bar;
    }
}

}  // namespace
