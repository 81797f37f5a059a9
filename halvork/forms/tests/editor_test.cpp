// The configuration editor's general fields and File page: captions, the
// mode's pages and the file log list, the OK refusals, blanks in names, the
// numeric limiter, Cancel leaving the group as it was, and the saved group.

#include <algorithm>
#include <string>

#include <chrono>

#include <gtest/gtest.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include "halvork/forms/formeditconfiguration.h"
#include "halvork/forms/groupaccess.h"
#include "halvork/forms/numberfields.h"
#include "platform/os/clock.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"

namespace {

using halvork::TFormEditConfiguration;

// Fixture that gives each test its own default group and a helper for message boxes. The editor
// works on the group by reference, so tests look at group_ after ShowModal to see what OK wrote or
// Cancel left alone.
class Editor : public owl::uitest::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        halvork::OpenLibrary("/nonexistent/", 0);
        group_ = std::make_unique<halvork::ISGroup>();
    }
    // Queues a step that stores the text of the next modal box in the given string and presses its
    // OK. Call it before the click that raises the box, and keep the string alive until then, as
    // only the pointer is captured.
    void AnswerBox(std::string* text)
    {
        owl::PushModalStep([text](owl::TWindow& box) {
            *text = box.GetDlgItemText(owl::IDC_MESSAGEBOX_TEXT);
            // Line breaks become blanks so that the message compares with a one-line literal.
            std::replace(text->begin(), text->end(), '\n', ' ');
            dynamic_cast<owl::TDialog&>(box).PressButton(owl::IDOK);
        });
    }
    std::unique_ptr<halvork::ISGroup> group_;
};

// Needs no window, so it does without the fixture. It pins down how lenient the readers are, which
// the fields rely on while a number is half typed.
TEST(EditorNumbers, TextToNumberAndTheFieldReaders)
{
    // The value passes through float, so "0.1" gives about 0.1000000015 and not the nearest
    // double. Comparisons with stored rates have to use TextToNumber as well.
    EXPECT_DOUBLE_EQ(halvork::TextToNumber("0.1"), static_cast<double>(0.1f));
    EXPECT_EQ(halvork::TextToNumber("12abc"), 12.0);
    EXPECT_EQ(halvork::TextToNumber("x"), 0.0);
    EXPECT_EQ(halvork::FormatWithDot("%.1f", 5), "5.0");
    const struct {
        const char* text;
        bool readable;
        // Blank text counts as 0, while a sign or a trailing letter makes the text unreadable.
        int value;
    } integers[] = {{"", true, 0}, {"42", true, 42}, {"+5", false, 0}, {"-1", false, 0}, {"4x", false, 0}};
    for (const auto& c : integers) {
        // Starts at a value no row expects, so a reader that reports success without writing is
        // noticed.
        int v = -9;
        EXPECT_EQ(halvork::ReadIntegerText(c.text, v), c.readable) << c.text;
        if (c.readable) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    double r = 1;
    // A lone minus is accepted as 0, so that a negative number can be typed at all. The integer
    // reader above refuses signs.
    EXPECT_TRUE(halvork::ReadRealText("-", r));
    EXPECT_EQ(r, 0.0);
}

TEST_F(Editor, NewConfigurationInFileModeShowsTheDefaultFileLogs)
{
    halvork::SetGroupName(*group_, "Survey");
    TFormEditConfiguration editor(false, {"Other"}, *group_);
    owl::PushModalStep([&](owl::TWindow&) {
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(editor));
        EXPECT_EQ(editor.GetCaption(), "New HalvorK R/RX Configuration");
        EXPECT_EQ(editor.HelpContext(), 2);
        EXPECT_EQ(editor.EditConfigurationName().Text(), "Survey");
        EXPECT_EQ(editor.ComboBoxMode().Text(), "File only");
        EXPECT_EQ(editor.PageControlFile().TabCaptions(), std::vector<std::string>{"File"});
        EXPECT_TRUE(editor.CheckBoxFileLogDataToDisk().Checked());
        // File only mode has no other output, so logging to disk is checked and cannot be switched
        // off.
        EXPECT_FALSE(editor.CheckBoxFileLogDataToDisk().Enabled());
        EXPECT_GT(editor.ListViewFileDataLogs().Count(), 0);
        EXPECT_EQ(editor.LabelLogCount().Caption(), std::to_string(editor.ListViewFileDataLogs().Count()) + "/20");
        EXPECT_TRUE(owl::uitest::Screenshot(editor, owl::uitest::ScreenshotPath("halvork-editor-file.png")));
        EXPECT_EQ(owl::uitest::CutLabels(editor), std::vector<std::string>{});
        // A blank typed into the name goes at once.
        auto& name = editor.EditConfigurationName();
        // The caret goes to the end first, so the blank makes "Survey " for a moment before it is
        // removed.
        name.SetSelStart(static_cast<int>(name.Text().size()));
        name.Type(' ');
        EXPECT_EQ(name.Text(), "Survey");
        // The GLONASS switch rebuilds the list.
        const int with = editor.ListViewFileDataLogs().Count();
        editor.CheckBoxFileLogIncludeGLONASS().SetChecked(false);
        EXPECT_LT(editor.ListViewFileDataLogs().Count(), with);
        editor.ButtonCancel().Click();
    });
    EXPECT_EQ(editor.ShowModal(), vcl::mrCancel);
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

// Each row makes OK fail for one reason: a name already taken, or a point without an ID. The
// editor must show the message, stay open and leave the group alone.
TEST_F(Editor, OkRefusesWhatCannotBeSavedAndKeepsTheGroup)
{
    halvork::SetGroupName(*group_, "Mine");
    const struct {
        const char* name;
        bool point;
        const char* pointName;
        const char* message;
    } cases[] = {
        {"other", false, "", "The specified configuration name already exists.  Please use another configuration name."},
        {"New", true, "", "You have selected 'Create Point ID' in the file tab, but have not specified a Point ID."},
    };
    for (const auto& c : cases) {
        TFormEditConfiguration editor(true, {"Other"}, *group_);
        std::string said;
        owl::PushModalStep([&](owl::TWindow&) {
            editor.EditConfigurationName().SetText(c.name);
            editor.CheckBoxFileLogPoint().SetChecked(c.point);
            editor.EditFilePointName().SetText(c.pointName);
            // Queued from within the running step, because the click below blocks in the message
            // box until it is answered.
            AnswerBox(&said);
            editor.ButtonOK().Click();
            EXPECT_EQ(editor.ModalResult(), vcl::mrNone) << "stays open";
            editor.ButtonCancel().Click();
        });
        EXPECT_EQ(editor.ShowModal(), vcl::mrCancel);
        EXPECT_EQ(said, c.message);
        EXPECT_EQ(halvork::GroupName(*group_), "Mine") << "the group as it was";
    }
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

TEST_F(Editor, ModeChangeKeepsTheTypedNameAndCancelUndoesIt)
{
    halvork::SetGroupName(*group_, "Start");
    TFormEditConfiguration editor(true, {}, *group_);
    owl::PushModalStep([&](owl::TWindow&) {
        // Noted before the change, so that the field can be seen to lose the new choice when the
        // mode change reloads it.
        const std::string storedMinSat = editor.ComboBoxFileMinSatellites().Text();
        editor.EditConfigurationName().SetText("Typed");
        editor.ComboBoxFileMinSatellites().SetItemIndex(7);
        editor.ComboBoxMode().SetItemIndex(2);
        // The change handler is called directly after the index is set. It reloads the pages from
        // the group but keeps the name typed so far.
        editor.ComboBoxModeChange(true);
        EXPECT_EQ(editor.EditConfigurationName().Text(), "Typed");
        EXPECT_EQ(editor.ComboBoxFileMinSatellites().Text(), storedMinSat) << "reloaded from the group";
        EXPECT_TRUE(editor.CheckBoxFileLogDataToDisk().Enabled());
        editor.ButtonCancel().Click();
    });
    editor.ShowModal();
    EXPECT_EQ(halvork::GroupName(*group_), "Start") << "Cancel writes nothing back";
}

// The pick-only lists take what is typed on the keyboard as a choice of
// the user's: the elevation mask and the data rate land in the group, and a
// rate typed rebuilds the file's logs. Letters after a pause start anew.
TEST_F(Editor, PickOnlyListsChooseWhatIsTypedAndOkKeepsIt)
{
    os::ManualClock clock;
    // The keyboard search goes by this clock, so the test decides when a pause has passed. The
    // earlier clock is kept, as it has to be put back before this local one is gone.
    os::Clock* before = os::SetClock(&clock);
    halvork::SetGroupName(*group_, "Typed");
    TFormEditConfiguration editor(true, {}, *group_);
    owl::PushModalStep([&](owl::TWindow& modal) {
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(editor));
        // Simulated keys go to the window that has the focus, so the editor must be in front.
        modal.GetHandle()->Raise();
        const std::string triggerBefore = editor.ListViewFileDataLogs().Cell(0, 1);
        // One key a step; the list shows its choice before the next key.
        const struct {
            vcl::TComboBox* list;
            char key;
            // Moves the clock on before the key, which drops the letters collected so far. Without
            // it "0", "." and "5" add up to "0.5", which is how the rate is reached in three
            // steps.
            bool pauseBefore;
            const char* shown;
        } steps[] = {
            {&editor.ComboElevMask(), '1', false, "10"},
            {&editor.ComboElevMask(), '5', false, "15"},
            {&editor.ComboElevMask(), '2', false, "20"},  // "152" begins nothing: "2" alone
            {&editor.ComboElevMask(), '5', true, "5"},    // without the pause "25"
            {&editor.ComboElevMask(), '1', true, "10"},
            {&editor.ComboElevMask(), '5', false, "15"},
            {&editor.ComboBoxFileLogRate(), '0', true, "0.1"},
            {&editor.ComboBoxFileLogRate(), '.', false, "0.1"},
            {&editor.ComboBoxFileLogRate(), '5', false, "0.5"},
        };
        wxUIActionSimulator keys;
        for (const auto& step : steps) {
            SCOPED_TRACE(std::string(1, step.key) + " -> " + step.shown);
            wxWindow* box = step.list->GetHandle();
            if (wxWindow::FindFocus() != box) {
                box->SetFocus();
                ASSERT_TRUE(owl::uitest::WaitUntil([&] { return wxWindow::FindFocus() == box; }, "the focus in the list"));
            }
            if (step.pauseBefore)
                clock.Advance(std::chrono::seconds(2));
            keys.Char(step.key);
            // A simulated key arrives through the event loop, so the result is waited for and not
            // read at once.
            EXPECT_TRUE(owl::uitest::WaitUntil([&] { return step.list->Text() == step.shown; },
                                               std::string("the list to show ") + step.shown))
                << step.list->Text();
        }
        EXPECT_NE(editor.ListViewFileDataLogs().Cell(0, 1), triggerBefore) << "the typed rate rebuilt the logs";
        EXPECT_NE(editor.ListViewFileDataLogs().Cell(0, 1).find("0.5"), std::string::npos);
        EXPECT_TRUE(owl::uitest::Screenshot(editor, owl::uitest::ScreenshotPath("halvork-editor-typed.png")));
        editor.ButtonOK().Click();
    });
    EXPECT_EQ(editor.ShowModal(), vcl::mrOk);
    os::SetClock(before);
    // The last keys typed into the mask list were "1" and "5", which chose 15.
    EXPECT_EQ(group_->ElevationMask, 15);
    EXPECT_DOUBLE_EQ(group_->File.DataRate, halvork::TextToNumber("0.5"));
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

// Each new text is checked when it is set. A number out of range is replaced by the last accepted
// text, which is "-" here and no longer "12.5".
TEST_F(Editor, AntennaHeightIsLimited)
{
    TFormEditConfiguration editor(true, {}, *group_);
    ASSERT_TRUE(editor.Create());
    auto& height = editor.EditFileAntennaHeight();
    height.SetText("12.5");
    height.SetText("-");
    EXPECT_EQ(height.Text(), "-") << "a number being typed";
    height.SetText("-1001");
    EXPECT_EQ(height.Text(), "-") << "set back to the last accepted text";
    height.SetText("30000000");
    EXPECT_EQ(height.Text(), "-");
    // A valid number is accepted again after the refusals, so the limiter does not stick at the
    // old text.
    height.SetText("1.25");
    EXPECT_EQ(height.Text(), "1.25");
    editor.Destroy();
}

}  // namespace
