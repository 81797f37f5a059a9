// The prompt window and the dialog base's modal run, on the window layer.

#include <gtest/gtest.h>
#include <wx/stattext.h>

#include "nerabell/ui/prompt.h"
#include "nerabell/ui/sdialog.h"
#include "platform/com/bstr.h"
#include "platform/ui/frame.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"

namespace {

using nerabell::CPrompt;
using V = std::vector<std::string>;

// The rules are checked as plain functions, with neither a frame nor a prompt window. The same
// answers come back through Run in the window tests further down.
TEST(PromptRules, PercentTextsAndRunResults)
{
    // The text is the value's share of the range in percent: 50 of 0 to 200 gives 25%. A single
    // digit is padded to two places, as in " 7%". A value outside the range is held at its end, so
    // 300 of 200 gives 100% and -4 gives " 0%". An empty range, 5 to 5, counts as complete.
    struct Case {
        int32_t value, minimum, maximum;
        const char* text;
    } cases[] = {
        {50, 0, 200, "25%"}, {200, 0, 200, "100%"}, {7, 0, 100, " 7%"}, {0, 0, 100, " 0%"},
        {5, 5, 5, "100%"},   {300, 0, 200, "100%"}, {-4, 0, 100, " 0%"}, {99, 0, 100, "99%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nerabell::PercentText(c.value, c.minimum, c.maximum), c.text) << c.value << "/" << c.maximum;

    // Left is the id of the pressed button, right the answer Run returns. Ids 1 and 2 give 0 and
    // 1, and 4219 to 4223 continue with 2 to 6. An id outside these, such as 3, is an error and
    // not an answer.
    const std::pair<int32_t, HRESULT> answers[] = {{1, 0}, {2, 1}, {4219, 2}, {4220, 3},
                                                   {4221, 4}, {4222, 5}, {4223, 6}, {3, E_FAIL}};
    for (auto [value, result] : answers)
        EXPECT_EQ(nerabell::RunResultOf(value), result) << value;
}

// Gives each test a shown host frame and a created prompt with no group pushed yet, so a test
// calls PushPlace before it adds text.
class Prompt : public owl::uitest::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        frame_.Create();
        frame_.GetHandle()->SetSize(640, 480);
        frame_.ShowWindow(owl::SW_SHOW);
        prompt_ = new CPrompt(&frame_, &frame_);
        // The fixture holds its own reference from here until TearDown, so prompt_ stays valid
        // however the prompt is counted in between.
        prompt_->AddRef();
        prompt_->Create();
    }
    void TearDown() override
    {
        // The prompt is let go while the frame it was given as parent still exists.
        prompt_->Release();
        frame_.Destroy();
        GuiTest::TearDown();
    }
    // The returned string is a temporary. Its c_str() lasts until the end of the full expression,
    // which is enough for a call but not for a pointer kept afterwards.
    static std::u16string W(const char* s) { return com::Utf8ToWide(s); }

    owl::TFrameWindow frame_{nullptr, "Host"};
    CPrompt* prompt_ = nullptr;
};

TEST_F(Prompt, GroupsStackAndPopBackToWhatTheOuterShowed)
{
    CPrompt& p = *prompt_;
    // Text needs a group to belong to; before the first PushPlace it is refused.
    EXPECT_EQ(p.AddText(W("no group").c_str()), E_POINTER);
    ASSERT_EQ(p.PushPlace(), S_OK);
    p.SetTitle(W("Uploading").c_str());
    EXPECT_FALSE(p.GetHandle()->IsShown());  // a title alone shows nothing
    // A line break in the text makes two lines of it, which Lines() then reports separately.
    p.AddText(W("Uploading job.pdc\nto Corvale").c_str());
    PromptItem bar = 0;
    ASSERT_EQ(p.AddProgressItem(200, &bar), S_OK);
    // 50 of the bar's 200 is 25%.
    p.SetItemProgress(50, bar);
    EXPECT_EQ(p.Lines(), (V{"Uploading job.pdc", "to Corvale"}));
    EXPECT_EQ(p.BarTexts(), V{"25%"});
    ASSERT_TRUE(owl::uitest::WaitUntilPainted(p));
    EXPECT_EQ(p.GetHandle()->GetLabel(), "Uploading");

    // The inner group adds to what the outer one shows. It sets no title of its own, so the outer
    // title stays.
    p.PushPlace();
    p.AddText(W("Confirm File Replace").c_str());
    EXPECT_EQ(p.Lines(), (V{"Uploading job.pdc", "to Corvale", "Confirm File Replace"}));
    EXPECT_EQ(p.Title(), "Uploading");
    owl::uitest::Screenshot(p, owl::uitest::ScreenshotPath("prompt-groups.png"));
    // Clear blanks the outer group's lines and bar as well, but only for as long as the inner
    // group lasts: PopPlace below brings both back unchanged.
    p.Clear();
    EXPECT_TRUE(p.Lines().empty());
    EXPECT_TRUE(p.BarTexts().empty());
    p.AddText(W("after clear").c_str());
    EXPECT_EQ(p.Lines(), V{"after clear"});
    ASSERT_EQ(p.PopPlace(), S_OK);
    EXPECT_EQ(p.Lines(), (V{"Uploading job.pdc", "to Corvale"}));
    EXPECT_EQ(p.BarTexts(), V{"25%"});
    EXPECT_TRUE(p.GetHandle()->IsShown());
    // No item is named here, and the group's one bar takes the value: 200 of 200.
    p.SetProgress(200);
    EXPECT_EQ(p.BarTexts(), V{"100%"});

    ASSERT_EQ(p.PopPlace(), S_OK);
    EXPECT_FALSE(p.GetHandle()->IsShown());  // the last group gone
    // One pop too many is refused, and the depth stays at 0 instead of wrapping round.
    EXPECT_EQ(p.PopPlace(), E_POINTER);
    EXPECT_EQ(p.Depth(), 0u);
}

// Every line shown holds its whole text inside the window, beside the icon
// of a warning as well as without one.
TEST_F(Prompt, LinesFitTheirTextBesideTheIcon)
{
    CPrompt& p = *prompt_;
    for (int32_t icon : {nerabell::prompt::kIconNone, nerabell::prompt::kIconWarning}) {
        p.PushPlace();
        p.SetIcon(icon);
        p.SetTitle(W("Warning").c_str());
        p.AddText(W("Connecting").c_str());
        p.AddText(W("Cannot find Corvale on COM3 (/dev/pts/5)").c_str());
        p.AddButton(W("OK").c_str(), nullptr, 1);
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(p));
        const wxSize client = p.GetHandle()->GetClientSize();
        // Counts the labels really measured. Without the check for 2 below, a prompt whose lines
        // were hidden or of another control type would pass with nothing tested.
        int checked = 0;
        for (wxWindow* child : p.GetHandle()->GetChildren()) {
            auto* line = dynamic_cast<wxStaticText*>(child);
            if (!line || !line->IsShown())
                continue;
            const wxRect rect = line->GetRect();
            EXPECT_GE(rect.width, line->GetTextExtent(line->GetLabel()).x) << line->GetLabel() << " icon " << icon;
            EXPECT_LE(rect.GetRight(), client.x) << line->GetLabel();
            ++checked;
        }
        EXPECT_EQ(checked, 2);
        if (icon)
            owl::uitest::Screenshot(p, owl::uitest::ScreenshotPath("prompt-warning.png"));
        p.PopPlace();
    }
}

TEST_F(Prompt, RunOffersTheStandardButtonsAndAnswersThePressedOne)
{
    CPrompt& p = *prompt_;
    p.PushPlace();
    p.AddText(W("All data will be erased.  Do you want to proceed?").c_str());
    V captions;
    // The step has to be queued before Run, because Run does not return until the question is
    // answered.
    owl::PushModalStep([&](owl::TWindow& w) {
        auto& shown = dynamic_cast<CPrompt&>(w);
        captions = shown.ButtonCaptions();
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(shown));
        owl::uitest::Screenshot(shown, owl::uitest::ScreenshotPath("prompt-yes-no.png"));
        EXPECT_TRUE(shown.Press("No"));
    });
    // 6 is the answer for No, the number RunResultOf gives for id 4223.
    EXPECT_EQ(p.Run(nerabell::prompt::kYes | nerabell::prompt::kNo), 6);
    EXPECT_EQ(captions, (V{"Yes", "No"}));
    EXPECT_TRUE(p.ButtonCaptions().empty());  // the question's group is gone
    // Run took away only its own buttons; the question's text belongs to the group pushed above.
    EXPECT_EQ(p.Lines().size(), 1u);

    owl::PushModalStep([&](owl::TWindow& w) {
        captions = dynamic_cast<CPrompt&>(w).ButtonCaptions();
        dynamic_cast<CPrompt&>(w).Press("&Ok");
    });
    EXPECT_EQ(p.Run(nerabell::prompt::kOk | nerabell::prompt::kYes), 0);
    EXPECT_EQ(captions, (V{"&Ok", "Yes"}));
    // A question with no buttons could not be answered, so it is refused.
    EXPECT_EQ(p.Run(0), E_INVALIDARG);
    EXPECT_EQ(owl::PendingModalSteps(), 0);
    p.PopPlace();
}

// A question asked while another waits gets its own answer, not the outer one's.
TEST_F(Prompt, NestedRunAsksItsOwnQuestion)
{
    CPrompt& p = *prompt_;
    p.PushPlace();
    HRESULT inner = S_FALSE;
    V innerButtons;
    owl::PushModalStep([&](owl::TWindow& w) {
        auto& shown = dynamic_cast<CPrompt&>(w);
        // Queued from inside the outer step, so it is there for the inner Run that follows.
        owl::PushModalStep([&](owl::TWindow& w2) {
            innerButtons = dynamic_cast<CPrompt&>(w2).ButtonCaptions();
            dynamic_cast<CPrompt&>(w2).Press("Overwrite");
        });
        inner = shown.Run(nerabell::prompt::kCancel | nerabell::prompt::kOverwrite);
        // "Yes" can be pressed again only because the inner Run has ended and put the outer
        // buttons back.
        EXPECT_TRUE(shown.Press("Yes"));
    });
    EXPECT_EQ(p.Run(nerabell::prompt::kYes | nerabell::prompt::kNo), 5);
    EXPECT_EQ(inner, 4);
    EXPECT_EQ(innerButtons, (V{"&Cancel", "Overwrite"}));  // the outer buttons set aside
    p.PopPlace();
}

TEST_F(Prompt, UnscriptedRunEndsAsCancelled)
{
    prompt_->PushPlace();
    // The count runs on across tests, so only its growth is compared.
    int before = owl::UnscriptedModalCount();
    EXPECT_EQ(prompt_->Run(nerabell::prompt::kOk | nerabell::prompt::kCancel), 1);
    EXPECT_EQ(owl::UnscriptedModalCount(), before + 1);
    prompt_->PopPlace();
}

TEST_F(Prompt, DialogRunDisablesTheOwnerUntilItEnds)
{
    owl::TDialogRes res;
    res.Caption = "Dialog";
    res.Cx = 120;
    res.Cy = 60;
    res.Controls.push_back({owl::TControlKind::DefButton, owl::IDOK, "OK", 10, 40, 50, 14});
    // The dialog's id 4600 yields help context 14600, which is 10000 more.
    nerabell::SDialog dialog(&frame_, res, 4600, true);
    EXPECT_EQ(dialog.HelpContext(), 14600);
    // Starts as true so that the check for false fails if the step never runs.
    bool ownerEnabled = true;
    owl::PushModalStep([&](owl::TWindow& w) {
        ownerEnabled = frame_.GetHandle()->IsEnabled();
        dynamic_cast<owl::TDialog&>(w).PressButton(owl::IDOK);
    });
    EXPECT_EQ(dialog.Execute(), owl::IDOK);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(frame_.GetHandle()->IsEnabled());
    EXPECT_FALSE(dialog.IsWindow());
}

}  // namespace
