// The progress dialog base over a recording prompt.

#include <gtest/gtest.h>

#include <functional>

#include "nerabell/core/selectedfiles.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/commbasedlg.h"
#include "nerabell/objects/testing/fakeprompt.h"

using namespace nerabell;

namespace {

// Lets a test script the loop: each Step hands the dialog itself and the number of the step to the
// callback, which may end the run through Finish or Respond. The number is raised before the call,
// so the first step is 1 and the public count equals the steps begun.
class StepDialog : public CommBaseDlg {
public:
    StepDialog(IPrompt* prompt, std::function<void(StepDialog&, int)> step) : CommBaseDlg(prompt), step_(step) {}
    void Step() override { step_(*this, ++steps); }
    int steps = 0;

private:
    std::function<void(StepDialog&, int)> step_;
};

// The handle the recording prompt gave the n-th status line (creation order).
std::string LineHandle(int n) { return std::to_string(n + 1); }

}  // namespace

TEST(ProgressDialog, RunStepsUntilFinishedOrCancelled) {
    simdev::FakePrompt prompt;
    ClearCancel();
    {
        // The value given to Finish comes back from Run, and no second step is made once it has
        // been called.
        StepDialog finishing(&prompt, [](StepDialog& d, int) { d.Finish(5); });
        EXPECT_EQ(finishing.Run(), 5);
        EXPECT_EQ(finishing.steps, 1);
    }
    {
        // OK during a step keeps the loop going; Cancel ends it after that step.
        StepDialog dialog(&prompt, [](StepDialog& d, int step) {
            if (step == 1) {
                EXPECT_EQ(d.Respond(prompt::kRespondOk), S_OK);
            } else if (step == 2) {
                EXPECT_EQ(d.Respond(prompt::kRespondCancel), S_OK);
            }
        });
        // The two twos differ in meaning: Run returns the answer of the Cancel button, while the
        // other is the number of steps made, the OK of step 1 having ended nothing.
        EXPECT_EQ(dialog.Run(), 2);
        EXPECT_EQ(dialog.steps, 2);
        EXPECT_TRUE(CancelSet());
        // An answer that is neither OK nor Cancel is refused.
        EXPECT_EQ(dialog.Respond(7), E_FAIL);
        // The Cancel button of the prompt is the dialog's.
        ClearCancel();
        // Both marks of the earlier cancel must be undone first. With the flag still set or the
        // dialog still stopped, the checks after the button press would pass without the press
        // doing anything.
        dialog.KeepRunning();
        EXPECT_EQ(prompt.Press(prompt::kRespondCancel), S_OK);
        EXPECT_TRUE(CancelSet());
        EXPECT_FALSE(dialog.Running());
    }
    EXPECT_EQ(prompt.Depth(), 0);  // each dialog closed the three groups it opened
    // The cancel flag outlives dialog and prompt, so it is put back for whatever runs next.
    ClearCancel();
}

TEST(ProgressDialog, StatusLinesTitleAndBar) {
    simdev::FakePrompt prompt;
    {
        StepDialog dialog(&prompt, [](StepDialog& d, int) { d.Finish(1); });
        // The lines exist as soon as the dialog is constructed; Run is not called in this test.
        const auto created = prompt.Lines("AddTextItem");
        ASSERT_EQ(created.size(), 6u);
        EXPECT_EQ(prompt.Depth(), 3);
        EXPECT_EQ(prompt.Lines("AddButton").size(), 1u);

        dialog.Item(111).SetText("Sending");
        // 103 names no line and the Clear(1) of 108 below writes nothing, so neither appears among
        // the two SetItemText records expected. Clear(0) of 112 writes one blank: the two spaces
        // in that record are the separator and the text.
        dialog.Item(103).SetText("not a line");
        dialog.Item(112).Clear(0);
        dialog.Item(108).Clear(1);
        dialog.SetTitle("Title");
        // The title goes through the same Item call as the lines but ends in SetTitle, where
        // clearing again means a single blank.
        dialog.Item(kLineTitle).Clear(0);
        // Line 111 is the fourth line made; 112 the third.
        EXPECT_EQ(prompt.Lines("SetItemText"),
                  (std::vector<std::string>{"SetItemText " + LineHandle(3) + " Sending",
                                            "SetItemText " + LineHandle(2) + "  "}));
        EXPECT_EQ(prompt.Lines("SetTitle"), (std::vector<std::string>{"SetTitle Title", "SetTitle  "}));

        // The range 10 to 110 is scaled to percent: 60 gives (60 - 10) / 100 = 50, and 110 gives
        // 100. The 100 also shows that the later call with 0 to 20 left the range alone.
        dialog.StartProgress(10, 110);
        dialog.SetProgress(60);
        dialog.StartProgress(0, 20);  // a bar is there: nothing changes
        dialog.SetProgress(110);
        // The bar takes the next handle after the six lines, so 7.
        EXPECT_EQ(prompt.Lines("AddProgressItem"), std::vector<std::string>{"AddProgressItem 7 100"});
        EXPECT_EQ(prompt.Lines("SetItemProgress"),
                  (std::vector<std::string>{"SetItemProgress 7 50", "SetItemProgress 7 100"}));
        EXPECT_EQ(prompt.Depth(), 3);
        // The bar has to be ended before StartProgress makes another one; the group depth is three
        // before and after.
        dialog.EndProgress();
        dialog.StartProgress(0, 20);  // a new bar
        EXPECT_EQ(prompt.Lines("AddProgressItem").size(), 2u);
        EXPECT_EQ(prompt.Depth(), 3);

        dialog.Item(kLineButton).SetText("&Stop");
        EXPECT_EQ(prompt.Lines("AddButton").back(), "AddButton &Stop 2");
    }
    EXPECT_EQ(prompt.Depth(), 0);
}

TEST(ProgressDialog, ReportErrorShowsTheStatusAndAsksOnlyWithAMessage) {
    simdev::FakePrompt prompt;
    ClearCancel();
    StepDialog dialog(&prompt, [](StepDialog&, int) {});
    // Without a message the text only goes to the status line with handle 4, the one called 111
    // above. Nothing is asked and the cancel flag stays clear.
    dialog.ReportError("Port busy", nullptr);
    EXPECT_FALSE(CancelSet());
    EXPECT_TRUE(prompt.Lines("Run").empty());
    EXPECT_EQ(prompt.Lines("SetItemText").back(), "SetItemText 4 Port busy");
    EXPECT_EQ(prompt.Press(prompt::kRespondCancel), E_FAIL);  // the Cancel button is gone

    dialog.ReportError("Port busy", "Close the other program.");
    EXPECT_EQ(prompt.Lines("Run"), std::vector<std::string>{"Run 2"});
    EXPECT_EQ(prompt.Lines("SetIcon"), std::vector<std::string>{"SetIcon 3"});
    // The trailing space in the filter keeps the AddTextItem records of the status lines out of
    // the result.
    EXPECT_EQ(prompt.Lines("AddText "),
              (std::vector<std::string>{"AddText Port busy", "AddText Close the other program."}));
    EXPECT_TRUE(CancelSet());
    // The groups opened for the question are closed again; the three left are the dialog's own.
    EXPECT_EQ(prompt.Depth(), 3);
    ClearCancel();
}

TEST(ProgressDialog, SelectedFilesAreWalkedInOrderUntilCancelled) {
    simdev::FakePrompt prompt;
    StepDialog dialog(&prompt, [](StepDialog&, int) {});
    // The list of selected files is shared state outside the dialog, so it is emptied before and
    // after use.
    ClearSelectedFiles();
    ClearCancel();
    ASSERT_EQ(AddSelectedFile("/home/ana/DATA/ONE.PDC"), 1);
    ASSERT_EQ(AddSelectedFile("TWO"), 1);
    EXPECT_EQ(dialog.NextSelectedFile(), 1);
    EXPECT_EQ(dialog.CurrentPath(), "/home/ana/DATA/ONE.PDC");
    // The name is what follows the last slash; "TWO" has none and is its own name.
    EXPECT_EQ(dialog.CurrentName(), "ONE.PDC");
    EXPECT_EQ(dialog.NextSelectedFile(), 1);
    EXPECT_EQ(dialog.CurrentName(), "TWO");
    EXPECT_EQ(dialog.NextSelectedFile(), 0);
    EXPECT_EQ(dialog.CurrentName(), "");

    ClearSelectedFiles();
    AddSelectedFile("/x/THREE");
    SetCancel();
    // A set cancel flag stops the walk without using up the entry: after the flag is cleared the
    // same single file is still delivered.
    EXPECT_EQ(dialog.NextSelectedFile(), 0);
    ClearCancel();
    EXPECT_EQ(dialog.NextSelectedFile(), 1);
    ClearSelectedFiles();
}
