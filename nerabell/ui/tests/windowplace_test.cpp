// Centring a window over another and finding the window a dialog disables.

#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "nerabell/ui/windowplace.h"
#include "platform/ui/testing/guitest.h"

namespace {

using nerabell::CentreWindow;
using nerabell::TopCaptionedWindow;

// Frames made without a parent are kept in made_ and destroyed after each test; one with a parent
// is left to wxWidgets, which destroys it along with that parent.
class WindowPlace : public owl::uitest::GuiTest {
protected:
    void TearDown() override
    {
        // The frames go first, before the base class takes down what it set up.
        for (wxWindow* w : made_)
            w->Destroy();
        GuiTest::TearDown();
    }
    wxFrame* Frame(wxWindow* parent, wxPoint at, wxSize size, long style = wxDEFAULT_FRAME_STYLE)
    {
        auto* f = new wxFrame(parent, wxID_ANY, "f", at, size, style);
        if (!parent)
            made_.push_back(f);
        return f;
    }
    std::vector<wxWindow*> made_;
};

TEST_F(WindowPlace, CentresOverTheReferenceAndStaysOnTheScreen)
{
    const wxRect screen = wxDisplay(0u).GetGeometry();
    // The first case centres 200 x 100 over 400 x 300: 100 + (400 - 200) / 2 = 200 and 100 + (300
    // - 100) / 2 = 200. In the second the centred left edge would be the screen's width itself, so
    // the window comes back by its own 200.
    struct Case {
        wxRect reference;
        wxPoint expected;
    } cases[] = {
        {{100, 100, 400, 300}, {200, 200}},
        // Off the right and bottom edges: pulled back inside.
        {{screen.GetWidth() - 100, screen.GetHeight() - 50, 400, 300},
         {screen.GetWidth() - 200, screen.GetHeight() - 100}},
        // Above and left of the screen: 0.
        {{-300, -300, 200, 200}, {0, 0}},
    };
    for (const Case& c : cases) {
        wxFrame* reference = Frame(nullptr, c.reference.GetPosition(), c.reference.GetSize());
        wxFrame* window = Frame(nullptr, {0, 0}, {200, 100});
        CentreWindow(window, reference);
        // The whole rectangle is compared, so a changed size fails as well.
        EXPECT_EQ(window->GetScreenRect(), wxRect(c.expected, wxSize(200, 100))) << c.reference.x;
    }
    // No reference: the screen's centre.
    wxFrame* window = Frame(nullptr, {0, 0}, {200, 100});
    CentreWindow(window, nullptr);
    EXPECT_EQ(window->GetScreenRect().GetPosition(),
              wxPoint((screen.GetWidth() - 200) / 2, (screen.GetHeight() - 100) / 2));
}

TEST_F(WindowPlace, TheDisabledWindowIsTheFirstWithACaptionOrWithoutParent)
{
    wxFrame* top = Frame(nullptr, {0, 0}, {300, 200});
    auto* panel = new wxPanel(top);
    auto* inner = new wxPanel(panel);
    // An owned window without a caption is passed over.
    wxFrame* bare = Frame(top, {0, 0}, {100, 100}, wxBORDER_NONE);
    auto* onBare = new wxPanel(bare);
    wxFrame* captioned = Frame(top, {0, 0}, {100, 100});
    wxFrame* alone = Frame(nullptr, {0, 0}, {100, 100}, wxBORDER_NONE);

    EXPECT_EQ(TopCaptionedWindow(inner), top);
    // The walk goes from the panel to bare, which has a parent but no caption, and on to top.
    EXPECT_EQ(TopCaptionedWindow(onBare), top);
    EXPECT_EQ(TopCaptionedWindow(captioned), captioned);
    // No caption here either, but without a parent the walk ends at the window itself.
    EXPECT_EQ(TopCaptionedWindow(alone), alone);
    EXPECT_EQ(TopCaptionedWindow(nullptr), nullptr);
}

}  // namespace
