/*
 * Builds the tool bar from the MAIN list of a settings file and checks what ends up on it. Most
 * tests write the file and call VToolbarBuilder directly, then walk the bar's gadgets to compare
 * commands, pictures and hints with the commands table. The last test goes through VOptionsHelper
 * and a frame, where the builder is installed as a hook and an announced section refills the
 * existing bar. Message boxes are recorded, because a missing table is reported in one.
 */
#include "win/options/tbbuild.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/window.h>

#include "platform/ui/decoratedframe.h"
#include "platform/ui/frame.h"
#include "platform/ui/gadgetwindow.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"
#include "win/options/hlpopdis.h"
#include "win/options/tbcmds.h"
#include "win/options/tbpics.h"
#include "win/winext/msgboxr.h"

namespace {

using namespace owl;

// The bar's gadgets: a button's command, or -1 for a separator.
std::vector<int> Gadgets(TControlBar& bar) {
    // A gadget with id 0 is a separator. It is turned into -1 so that the expected lists tell it
    // apart from a command.
    std::vector<int> out;
    for (TGadget* g = bar.FirstGadget(); g; g = bar.NextGadget(*g)) {
        out.push_back(g->GetId() != 0 ? g->GetId() : -1);
    }
    return out;
}

class ToolbarBuild : public uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        previous_ = vSetMessageBoxPresenter(&boxes);
    }
    void TearDown() override {
        vSetMessageBoxPresenter(previous_);
        GuiTest::TearDown();
    }
    std::unique_ptr<TControlBar> Build(const std::string& ini, int table = kToolbarCommandsId) {
        // The file is rewritten at each call, so an earlier text does not carry over. The stream
        // closes at the end of the statement, before the builder reads.
        std::ofstream(path) << ini;
        // The caller owns the bar that Build returns; the pointer is null when the table has no
        // commands resource.
        return std::unique_ptr<TControlBar>(VToolbarBuilder(path, "TOOLBAR", "MAIN", table, kToolbarBarId).Build());
    }

    testsupport::TempDir dir;
    std::string path = (dir / "TRELVUN.INI").string();
    VRecordingMessageBoxPresenter boxes;
    VMessageBoxPresenter* previous_ = nullptr;
};

TEST_F(ToolbarBuild, ButtonsFollowMain) {
    struct Case {
        const char* ini;
        std::vector<int> gadgets;
    } cases[] = {
        {"[TOOLBAR]\nMAIN=160,1,161,0\n", {160, -1, 161}},
        {"[TOOLBAR]\nMAIN=160,0,161\n", {160}},
        {"[TOOLBAR]\nMAIN=0\n", {-1}},  // the empty bar keeps its place
        {"[TOOLBAR]\nMAIN=170,9999,0\n", {170}},
    };
    // In MAIN, 1 is a separator and 0 ends the list, so "160,0,161" gives one button and 161 is
    // not reached. An unknown command such as 9999 is skipped, and the rest of the list still
    // counts.
    for (const Case& c : cases) {
        auto bar = Build(c.ini);
        ASSERT_TRUE(bar) << c.ini;
        EXPECT_EQ(Gadgets(*bar), c.gadgets) << c.ini;
        EXPECT_EQ(bar->Attr.Id, kToolbarBarId);
    }
    // With no MAIN key the bar gets the default list of 18 gadgets, and without a message.
    auto fresh = Build("");
    EXPECT_EQ(Gadgets(*fresh).size(), 18u);
    EXPECT_EQ(Gadgets(*fresh).front(), 24331);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A button shows the picture of its command's bitmap (the one the Toolbar
// page's lists show), not a text.
TEST_F(ToolbarBuild, ButtonsShowThePictureOfTheirCommand) {
    auto bar = Build("[TOOLBAR]\nMAIN=24331,1,194,125,170,0\n");
    ASSERT_TRUE(bar);
    const auto table = ToolbarCommandsTable(kToolbarCommandsId);
    int buttons = 0;
    for (TGadget* g = bar->FirstGadget(); g; g = bar->NextGadget(*g)) {
        if (g->GetId() == 0)
            continue;
        ++buttons;
        auto* button = dynamic_cast<TButtonGadget*>(g);
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->GetPicture()) << g->GetId();
        const int bitmap = FindToolbarCommand(table, g->GetId())->bitmap;
        // The pixels are compared because each call of ToolbarPicture gives a separate picture.
        EXPECT_EQ(button->GetPicture()->Pixels(), ToolbarPicture(bitmap)->Pixels()) << g->GetId();
        TSize size;
        button->GetDesiredSize(size);
        EXPECT_GE(size.cx, kToolbarPictureSize + 2);
        EXPECT_GE(size.cy, kToolbarPictureSize + 2);
    }
    // Four commands and one separator are in MAIN. The count makes sure that the loop did check
    // buttons and did not pass on an empty bar.
    EXPECT_EQ(buttons, 4);
}

// Each button names its command beside the mouse, as the Toolbar page names
// it; HINTMODE 0 asks for no hints.
TEST_F(ToolbarBuild, ButtonsNameTheirCommandBesideTheMouse) {
    struct Case {
        const char* ini;
        std::vector<std::string> tips;
    } cases[] = {
        {"[TOOLBAR]\nMAIN=24331,1,194,170,0\n", {"New project", "", "Bluetooth download", "Setup options"}},
        {"[TOOLBAR]\nHINTMODE=1\nMAIN=24331,0\n", {"New project"}},
        {"[TOOLBAR]\nHINTMODE=0\nMAIN=24331,194,0\n", {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        // This bar is built just to see that the build succeeds, and is deleted at once; the one
        // under test is built again below.
        ASSERT_TRUE(Build(c.ini));
        TFrameWindow frame(nullptr, "Bar");
        ASSERT_TRUE(frame.Create());
        TControlBar* bar = Build(c.ini).release();  // the frame's from here on
        bar->SetParent(&frame);
        // The bar was built without a parent, so the parent and the child style must both be set
        // before Create makes its window.
        bar->Attr.Style |= WS_CHILD;
        ASSERT_TRUE(bar->Create());
        std::vector<std::string> tips;
        for (TGadget* g = bar->FirstGadget(); g; g = bar->NextGadget(*g)) {
            tips.push_back(g->GetToolTip());
            // The mouse over the gadget gives the bar's window that tip.
            const TRect& r = g->GetBounds();
            bar->EvMouseMove(0, TPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
            // The tip belongs to the whole window, so it has to change as the mouse passes from
            // gadget to gadget, and to become empty over a separator or with HINTMODE=0.
            EXPECT_EQ(bar->GetHandle()->GetToolTipText().utf8_string(), g->GetToolTip());
        }
        EXPECT_EQ(tips, c.tips);
    }
}

TEST_F(ToolbarBuild, WithoutTheCommandsTableThereIsNoBarAndAMessage) {
    // There is no commands table under the id 201, so Build must give null and not an empty bar.
    EXPECT_FALSE(Build("", 201));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Internal error: Commands resource not found.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Toolbar Customizer");
}

TEST_F(ToolbarBuild, TheFramesBarIsRebuiltInPlaceWhenTheSectionIsAnnounced) {
    std::ofstream(path) << "[TOOLBAR]\nMAIN=160,0\n";
    TDecoratedFrame frame(nullptr, "Orbelle", new TWindow(nullptr));
    frame.GetClientWindow()->Attr.Style |= WS_CHILD;
    // The hook must be in place before InsertToolbar, which needs it to make the bar.
    vInstallToolbarBuilder();
    VOptionsHelper helper(path, &frame);
    helper.InsertToolbar();
    auto* bar = dynamic_cast<TControlBar*>(frame.ChildWithId(kToolbarBarId));
    ASSERT_TRUE(bar);
    frame.Create();
    frame.ShowWindow(SW_SHOW);
    ASSERT_TRUE(uitest::WaitUntilPainted(*bar));
    EXPECT_EQ(Gadgets(*bar), std::vector<int>{160});

    std::ofstream(path) << "[TOOLBAR]\nMAIN=161,1,162,0\n";
    helper.ApplySection("TOOLBAR", nullptr);
    // The address is compared because the rebuild must refill the bar and not replace it, which
    // keeps its place in the frame and the pointers to it valid.
    EXPECT_EQ(frame.ChildWithId(kToolbarBarId), bar) << "the same bar, filled again";
    EXPECT_EQ(Gadgets(*bar), (std::vector<int>{161, -1, 162}));
    // The hook is static and would stay installed for the tests that run after this one.
    VOptionsHelper::SetToolbarBuilder(nullptr);
}

}  // namespace
