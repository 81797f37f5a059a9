/*
 * Runs modal dialogs and message boxes by script and checks how they validate, close, size and
 * place themselves. A test queues a step with PushModalStep and then enters a modal loop through
 * Execute or MessageBox; the step runs inside that loop with the open window and ends it with
 * PressButton or Destroy. A loop opened from within a step takes the next queued step, so the
 * queue must match the order in which windows open. Steps copy what they learn to locals, which
 * are checked after the loop returns. A loop without a step ends as cancelled and raises
 * UnscriptedModalCount.
 */
#include "platform/ui/dialog.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/wx.h>

#include "platform/os/clock.h"

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/frame.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"

namespace {

using namespace owl;

constexpr int IDC_COUNT = 101;

// Accepts whole numbers from 1 to 99 and says so when the entry is not one.
class TCountValidator : public TValidator {
public:
    bool IsValid(const std::string& s) override {
        // These checks come before std::stoi because it throws on text without a number and on
        // overflow; here it gets one or two digits. "250" fails on its length, "0" passes here and
        // fails on the range below, and "07" is accepted as 7.
        if (s.empty() || s.size() > 2 || s.find_first_not_of("0123456789") != std::string::npos)
            return false;
        int v = std::stoi(s);
        return v >= 1 && v <= 99;
    }
    // The message box is a modal loop of its own, nested in the dialog's, so in a scripted test it
    // uses up one queued step.
    void Error(TWindow* owner) override {
        MessageBox(owner, "Enter a number from 1 to 99.", "Count", MB_OK | MB_ICONWARNING);
    }
};

TDialogRes CountDialog() {
    TDialogRes res;
    res.Caption = "Count";
    res.Cx = 160;
    res.Cy = 60;
    // Positions and sizes are in dialog units, not pixels. The placement test repeats the edit's
    // 50, 8 and 40, so they must change together.
    res.Controls = {
        {TControlKind::Static, -1, "&Count:", 8, 10, 40, 8},
        {TControlKind::Edit, IDC_COUNT, "", 50, 8, 40, 12},
        {TControlKind::DefButton, IDOK, "OK", 30, 38, 50, 14},
        {TControlKind::Button, IDCANCEL, "Cancel", 90, 38, 50, 14},
    };
    return res;
}

class TCountDialog : public TDialog {
public:
    explicit TCountDialog(TWindow* parent) : TDialog(parent, CountDialog()) {
        // The wrapper is tied to the template's edit through the shared id. It is made before the
        // dialog has a window, and nothing here deletes it or its validator.
        Count = new TEdit(this, IDC_COUNT, 2);
        Count->SetValidator(new TCountValidator);
    }
    void CmOk() override {
        // The text is read before the base call, which may close the dialog and take the control
        // with it. A later OK overwrites the value, which is how the test ends with "42".
        Entered = Count->GetText();
        TDialog::CmOk();
    }
    TEdit* Count;
    // Belongs to the dialog object and not to its window, so it can still be read after Execute
    // has returned.
    std::string Entered;
};

class DialogTest : public uitest::GuiTest {};

// The two steps nest. Execute runs the first, whose OK press on "250" opens the validator's
// message box; that box runs the second step, which presses its OK, and control then returns to
// the middle of the first step.
TEST_F(DialogTest, OkRunsValidatorsAndRefusesAnInvalidEntry) {
    TCountDialog dlg(nullptr);
    std::string boxText;
    bool stillOpenAfterRefusal = false;
    PushModalStep([&](TWindow& w) {
        auto& d = dynamic_cast<TCountDialog&>(w);
        d.Count->SetText("250");
        d.PressButton(IDOK);  // the validator's message box runs the next step
        // Reached once the message box has closed, so it records whether the dialog's window
        // survived the refusal.
        stillOpenAfterRefusal = d.IsWindow();
        d.Count->SetText("42");
        d.PressButton(IDOK);
    });
    PushModalStep([&](TWindow& box) {
        boxText = box.GetDlgItemText(IDC_MESSAGEBOX_TEXT);
        dynamic_cast<TDialog&>(box).PressButton(IDOK);
    });
    EXPECT_EQ(dlg.Execute(), IDOK);
    EXPECT_TRUE(stillOpenAfterRefusal);
    EXPECT_EQ(boxText, "Enter a number from 1 to 99.");
    EXPECT_EQ(dlg.Entered, "42");
    // The window is gone while the object on the stack is still alive, so asking it is valid.
    EXPECT_FALSE(dlg.IsWindow());
}

TEST_F(DialogTest, CancelSkipsValidation) {
    TCountDialog dlg(nullptr);
    PushModalStep([](TWindow& w) {
        auto& d = dynamic_cast<TCountDialog&>(w);
        // The validator refuses this text because of its letters, so a result of IDCANCEL shows
        // that an invalid entry does not hold Cancel back.
        d.Count->SetText("not a number");
        d.PressButton(IDCANCEL);
    });
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
}

TEST_F(DialogTest, ControlsArePlacedInDialogUnitsOfTheLayerFont) {
    TSize base = DialogUnitBase();
    // DejaVu Sans at 9 points: the same numbers on every machine.
    EXPECT_GT(base.cx, 4);
    EXPECT_GT(base.cy, 10);
    TCountDialog dlg(nullptr);
    TRect edit;
    PushModalStep([&](TWindow& w) {
        auto& d = dynamic_cast<TCountDialog&>(w);
        uitest::WaitUntilPainted(*d.Count);  // screen positions come from the platform's layout
        // Starts as the edit's own top left corner and is mapped into the dialog's coordinates,
        // the ones the template's 50 and 8 are counted in.
        TPoint p{0, 0};
        d.Count->MapWindowPoints(d.GetHandle(), &p, 1);
        // Only the size is taken from the window rectangle, since its position is on the screen
        // and not in the dialog.
        edit = TRect(p, d.Count->GetWindowRect().Size());
        d.PressButton(IDCANCEL);
    });
    dlg.Execute();
    EXPECT_EQ(edit.left, DialogUnitsToPixelsX(50));
    EXPECT_EQ(edit.top, DialogUnitsToPixelsY(8));
    EXPECT_EQ(edit.Width(), DialogUnitsToPixelsX(40));
}

// A combo box's template height includes its drop-down list, as templates
// give it: the closed box is one line high, shows its text and leaves the
// controls below it uncovered, whether made from the template or in code.
TEST_F(DialogTest, ComboBoxesAreOneLineHighWhateverTheirListExtent) {
    constexpr int IDC_MASK = 201, IDC_PAPER = 202, IDC_BELOW = 203;
    TDialogRes res;
    res.Caption = "Combos";
    res.Cx = 200;
    res.Cy = 120;
    // Both combo boxes start at 8 with heights of 80 and 60, so as plain window heights they would
    // reach down to 88 and 68, over the check box at 26. The limit of 14 units checked below has
    // them end at 22 at the latest.
    res.Controls = {
        {TControlKind::ComboBox, IDC_MASK, "", 8, 8, 60, 80},
        {TControlKind::ComboList, IDC_PAPER, "", 80, 8, 80, 60},
        {TControlKind::CheckBox, IDC_BELOW, "G1", 8, 26, 40, 10},
        {TControlKind::Button, IDCANCEL, "Cancel", 140, 100, 50, 14},
    };
    TDialog dlg(nullptr, res);
    // The wrappers are made before Execute and find their template controls by id. They are filled
    // in the step, when the controls have windows.
    auto* mask = new TComboBox(&dlg, IDC_MASK);
    auto* paper = new TComboBox(&dlg, IDC_PAPER);
    auto* check = new TCheckBox(&dlg, IDC_BELOW);
    TComboBox* made = nullptr;
    std::vector<TRect> boxes;
    TRect below;
    std::string maskText, paperText;
    PushModalStep([&](TWindow& w) {
        for (const char* m : {"0", "5", "10"}) mask->AddString(m);
        mask->SetText("10");
        for (const char* p : {"A4", "Letter"}) paper->AddString(p);
        // The index counts from 0, so 1 is "Letter"; the items have to be added first.
        paper->SetSelIndex(1);
        // This box is added to a dialog that is already open, so it needs its own Create call. Its
        // numbers are pixels, hence the conversion of the top edge from dialog units.
        made = new TComboBox(&w, 301, 8, DialogUnitsToPixelsY(40), 100, 200);
        made->Create();
        // The casts give the three pointers one type for the list. The order matters later:
        // boxes[0] is the mask box, the one directly above the check box.
        for (TWindow* c : {static_cast<TWindow*>(mask), static_cast<TWindow*>(paper), static_cast<TWindow*>(made)}) {
            uitest::WaitUntilPainted(*c);
            boxes.push_back(c->GetWindowRect());
        }
        below = check->GetWindowRect();
        // The texts are copied here because the controls do not outlast the dialog's window.
        maskText = mask->GetText();
        paperText = paper->GetText();
        EXPECT_TRUE(uitest::Screenshot(w, uitest::ScreenshotPath("dialog-combos.png")));
        dynamic_cast<TDialog&>(w).PressButton(IDCANCEL);
    });
    dlg.Execute();
    // Stops the test if the step did not get through its loop, since boxes[0] is read below.
    ASSERT_EQ(boxes.size(), 3u);
    for (const TRect& box : boxes) {
        EXPECT_GT(box.Height(), 0);
        EXPECT_LE(box.Height(), DialogUnitsToPixelsY(14));
    }
    // The mask box is compared because it shares its columns with the check box: 8 to 68 against 8
    // to 48. The paper box starts at 80, to the right of both.
    EXPECT_LE(boxes[0].bottom, below.top);
    EXPECT_EQ(maskText, "10");
    EXPECT_EQ(paperText, "Letter");
}

TEST_F(DialogTest, MessageBoxAnswersTheButtonPressed) {
    struct Case {
        unsigned style;
        int press;
    } cases[] = {{MB_YESNO, IDNO}, {MB_YESNOCANCEL, IDCANCEL}, {MB_OKCANCEL, IDOK}, {MB_RETRYCANCEL, IDRETRY}};
    for (const Case& c : cases) {
        // Capturing the loop variable by reference is sound because the step runs inside the
        // MessageBox call of the same round.
        PushModalStep([&](TWindow& box) { dynamic_cast<TDialog&>(box).PressButton(c.press); });
        EXPECT_EQ(MessageBox(nullptr, "Question?", "Caption", c.style | MB_ICONQUESTION), c.press);
    }
}

// The box is as wide as its text: wide capitals, a long line that wraps, a
// short word beside the icon, a path longer than a line kept whole; every
// line inside the window and readable.
TEST_F(DialogTest, MessageBoxSizesToItsText) {
    const std::pair<const char*, unsigned> cases[] = {
        {"Connecting", MB_OK | MB_ICONWARNING},
        {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW MMMMMMMMMMMMMMMMMMMMMMMMMM", MB_OK | MB_ICONWARNING},
        {"Cannot find Corvale on COM3 (/dev/pts/5). Check that the receiver is switched on, that its cable is "
         "in the port and that no other program uses the port.",
         MB_OKCANCEL | MB_ICONERROR},
        {"MMMMMMMMMMMM", MB_YESNOCANCEL},
        {"The printout was written to /home/surveyor/.local/share/orbelle/printouts/north-field/az-el-table.pdf.",
         MB_OK | MB_ICONINFORMATION},
    };
    for (const auto& [text, style] : cases) {
        // An ASSERT inside the step leaves just the step, not the test. This flag is set near the
        // step's end, so the check after MessageBox also notices a step that never ran or gave up
        // early.
        bool checked = false;
        // The copy as std::string makes the comparisons below compare characters; two const char
        // pointers would compare addresses.
        PushModalStep([&, text = std::string(text)](TWindow& box) {
            auto* label = dynamic_cast<wxStaticText*>(box.GetHandle()->FindWindow(IDC_MESSAGEBOX_TEXT));
            ASSERT_NE(label, nullptr);
            const wxSize client = box.GetHandle()->GetClientSize();
            const wxRect rect = label->GetRect();
            wxString shown = label->GetLabel();
            // A wrapped line ends in a newline where the text had a space. Putting the spaces back
            // must give the original text, so a path broken in its middle would fail here.
            shown.Replace("\n", " ");
            EXPECT_EQ(shown.ToStdString(), text);
            // The label's own font measures each line, so a line wider than the label, which would
            // be cut off, is caught.
            for (const wxString& line : wxSplit(label->GetLabel(), '\n')) {
                const wxSize extent = label->GetTextExtent(line);
                EXPECT_LE(extent.x, rect.width) << line;
            }
            // The height of one line times the number of lines has to fit the label, with two
            // pixels of tolerance.
            EXPECT_LE(label->GetTextExtent("X").y * static_cast<int>(wxSplit(label->GetLabel(), '\n').size()),
                      rect.height + 2);
            // GetRight and GetBottom give the last pixel inside the rectangle, for example x +
            // width - 1, and are compared with the size of the client area.
            EXPECT_LE(rect.GetRight(), client.x) << text;
            EXPECT_LE(rect.GetBottom(), client.y) << text;
            if (text == "Connecting") {
                EXPECT_TRUE(uitest::Screenshot(box, uitest::ScreenshotPath("messagebox-short.png")));
            }
            checked = true;
            // With the Windows values MB_YESNOCANCEL is 3 and the icon flags lie in higher bits.
            // MB_OKCANCEL is 1, so 1 & 3 is not zero and Cancel is pressed; MB_OK is 0 and gets
            // OK, its one button.
            dynamic_cast<TDialog&>(box).PressButton(style & MB_YESNOCANCEL ? IDCANCEL : IDOK);
        });
        MessageBox(nullptr, text, "Warning", style);
        EXPECT_TRUE(checked) << text;
    }
}

TEST_F(DialogTest, AnUnscriptedModalLoopEndsAsCancelledAndIsCounted) {
    // The count may already hold loops from earlier, so the test looks at the difference and not
    // at the total.
    int before = UnscriptedModalCount();
    TCountDialog dlg(nullptr);
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
    EXPECT_EQ(UnscriptedModalCount(), before + 1);
}

// Escape, as the dialogs of the system the programs were written for take
// it: Cancel from the Cancel button, nothing while that button is disabled,
// the Cancel command all the same in a dialog without one (which closes
// it), and OK in a message box that has only OK; a Yes/No box stays.
TEST_F(DialogTest, EscapeGivesCancelOrClosesAnOkOnlyBox) {
    // A result that no button gives. The step passes it to Destroy, so getting it back from the
    // loop shows that the step closed the window and not Escape.
    constexpr int kStays = -100;
    const int unscripted = UnscriptedModalCount();
    struct Case {
        const char* what;
        std::function<int()> run;  // runs the window; its result
        // The result expected of run, or kStays where Escape must leave the window open.
        int ended;
        bool cancelDisabled = false;
    };
    // Returns a function that builds the dialog when it is called. It keeps its own copy of the
    // controls, because the parameter is gone by then.
    auto withControls = [](std::vector<TControlRes> controls) {
        return [controls] {
            TDialog dlg(nullptr, TDialogRes{"Keys", 120, 50, false, controls});
            return dlg.Execute();
        };
    };
    const TControlRes ok{TControlKind::DefButton, IDOK, "OK", 10, 30, 40, 14};
    const TControlRes cancel{TControlKind::Button, IDCANCEL, "Cancel", 60, 30, 40, 14};
    const Case cases[] = {
        {"a dialog with Cancel", withControls({ok, cancel}), IDCANCEL},
        {"a dialog whose Cancel is disabled", withControls({ok, cancel}), kStays, true},
        {"a dialog with only OK", withControls({ok}), IDCANCEL},
        {"an OK-only message box", [] { return MessageBox(nullptr, "Done.", "Keys", MB_OK); }, IDOK},
        {"an OK/Cancel message box", [] { return MessageBox(nullptr, "Go on?", "Keys", MB_OKCANCEL); }, IDCANCEL},
        {"a Yes/No message box", [] { return MessageBox(nullptr, "Keep it?", "Keys", MB_YESNO); }, kStays},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool stayed = false;
        bool typed = false;  // outlives the window that sets it
        PushModalStep([&](TWindow& w) {
            auto& window = dynamic_cast<wxDialog&>(*w.GetHandle());
            if (c.cancelDisabled)
                w.GetDlgItem(IDCANCEL)->Disable();
            ASSERT_TRUE(uitest::WaitUntilPainted(w));
            window.Raise();
            // A Yes/No box has no OK button, so the focus goes to Yes there. Simulated keys go to
            // the focused window, so the step waits for the focus before it types.
            wxWindow* button = w.GetDlgItem(IDOK) ? w.GetDlgItem(IDOK) : w.GetDlgItem(IDYES);
            ASSERT_TRUE(button);
            button->SetFocus();
            ASSERT_TRUE(uitest::WaitUntil([&] { return wxWindow::FindFocus() == button; }, "the focus in the window"));
            // The hook sees a key before the window's normal key handling, and Skip passes it on,
            // so that watching does not swallow Escape. Letters arrive here as capitals, so the
            // typed 'x' is seen as 'X'.
            window.Bind(wxEVT_CHAR_HOOK, [&](wxKeyEvent& e) {
                typed = typed || e.GetKeyCode() == 'X';
                e.Skip();
            });
            wxUIActionSimulator().Char(WXK_ESCAPE);
            if (c.ended == kStays) {
                // Escape's answer, if any, comes before a key pressed after it.
                wxUIActionSimulator().Char('x');
                // Waits for either outcome: the later key arriving, or the window closing after
                // all. Whether it is still modal then decides the case.
                EXPECT_TRUE(uitest::WaitUntil([&] { return typed || !window.IsModal(); }, "the key after Escape"));
                stayed = window.IsModal();
                // A window that stays has to be ended by the step, or the loop would go on; one
                // that has closed must not be ended twice.
                if (stayed)
                    dynamic_cast<TDialog&>(w).Destroy(kStays);
                return;
            }
            // If Escape does not close the window in time, the step does it with kStays. The loop
            // then returns and the comparison with the expected result fails, instead of the test
            // hanging.
            if (!uitest::WaitUntil([&] { return !window.IsModal(); }, "Escape to close the window"))
                dynamic_cast<TDialog&>(w).Destroy(kStays);
        });
        const int ended = c.run();
        EXPECT_EQ(ended, c.ended);
        if (c.ended == kStays) {
            EXPECT_TRUE(stayed);
        }
    }
    // Shows that no loop was ended for want of a step, which would also give IDCANCEL.
    EXPECT_EQ(UnscriptedModalCount(), unscripted);
}

// A window is centred over its owner once the owner is on the screen;
// before that (the main window at start) over the screen, not in a corner.
TEST_F(DialogTest, DialogsAreCentredOverTheirOwnerOrTheScreen) {
    const int unscripted = UnscriptedModalCount();
    TFrameWindow owner(nullptr, "Owner");
    ASSERT_TRUE(owner.Create());
    // A small window near the corner, with its centre at 10 + 150 = 160 and 10 + 100 = 110, which
    // is hard to mistake for the centre of a screen.
    owner.GetHandle()->SetSize(10, 10, 300, 200);
    const wxRect screen = wxGetClientDisplayRect();
    auto centreOf = [](const wxRect& r) { return wxPoint(r.x + r.width / 2, r.y + r.height / 2); };
    // The unshown case has to come first, since the owner is not hidden again afterwards.
    for (bool ownerShown : {false, true}) {
        SCOPED_TRACE(ownerShown ? "owner shown" : "owner not shown yet");
        if (ownerShown) {
            owner.ShowWindow(SW_SHOW);
            ASSERT_TRUE(uitest::WaitUntilPainted(owner));
        }
        wxPoint centre, expected;
        PushModalStep([&](TWindow& w) {
            centre = centreOf(w.GetHandle()->GetRect());
            // Read in the step, while both windows are up, so that the owner's actual place is
            // used.
            expected = centreOf(ownerShown ? owner.GetHandle()->GetRect() : screen);
            dynamic_cast<TDialog&>(w).Destroy(IDCANCEL);
        });
        MessageBox(&owner, "Centred.", "Where", MB_OK);
        // Two pixels of tolerance allow for the rounding when odd sizes are halved.
        EXPECT_NEAR(centre.x, expected.x, 2);
        EXPECT_NEAR(centre.y, expected.y, 2);
    }
    EXPECT_EQ(UnscriptedModalCount(), unscripted);
}

// A control too narrow for its text gets the room it lacks: what lies right
// of it moves along, a group box across it grows, and so does the dialog.
TEST_F(DialogTest, ControlsTooNarrowForTheirTextWidenTheDialog) {
    constexpr int IDC_LABEL = 301, IDC_NEXT = 302, IDC_BOX = 303, IDC_CHECK = 304, IDC_CHOICE = 305;
    const int unscripted = UnscriptedModalCount();
    const std::string longText = "A label that is far longer than the room the template gives it";
    // The label has 60 units from 10 and the edit starts at 74, so its long text cannot fit
    // without pushing the edit. The combo box also starts at 74 but one row lower, which shows
    // that the shift is not limited to the label's row.
    TDialogRes res{"Fit", 160, 80, false, {
        {TControlKind::GroupBox, IDC_BOX, "Box", 4, 4, 150, 50},
        {TControlKind::Static, IDC_LABEL, longText, 10, 16, 60, 8},
        {TControlKind::Edit, IDC_NEXT, "", 74, 14, 40, 12},
        {TControlKind::CheckBox, IDC_CHECK, "Fits", 10, 32, 40, 10},
        {TControlKind::ComboList, IDC_CHOICE, "", 74, 32, 40, 40},
        {TControlKind::DefButton, IDOK, "OK", 10, 60, 40, 14},
    }};
    TDialog dlg(nullptr, res);
    std::vector<std::string> cut;
    wxRect label, next, box, check, choice;
    wxSize client;
    PushModalStep([&](TWindow& w) {
        uitest::WaitUntilPainted(w);
        cut = uitest::CutLabels(w);
        label = w.GetDlgItem(IDC_LABEL)->GetRect();
        next = w.GetDlgItem(IDC_NEXT)->GetRect();
        box = w.GetDlgItem(IDC_BOX)->GetRect();
        check = w.GetDlgItem(IDC_CHECK)->GetRect();
        choice = w.GetDlgItem(IDC_CHOICE)->GetRect();
        client = w.GetHandle()->GetClientSize();
        dynamic_cast<TDialog&>(w).Destroy(IDCANCEL);
    });
    dlg.Execute();
    EXPECT_EQ(cut, std::vector<std::string>{});
    // The extra pixels the label received. The shifts and widenings below must equal this one
    // amount, while the check box and the edit keep their widths.
    const int grown = label.width - DialogUnitsToPixelsX(60);
    EXPECT_GT(grown, 0);
    EXPECT_EQ(next.x, DialogUnitsToPixelsX(74) + grown) << "the edit right of the label moved along";
    EXPECT_EQ(next.width, DialogUnitsToPixelsX(40));
    EXPECT_EQ(box.width, DialogUnitsToPixelsX(150) + grown);
    EXPECT_EQ(check.width, DialogUnitsToPixelsX(40)) << "a control that fits keeps its size";
    EXPECT_EQ(choice.x, DialogUnitsToPixelsX(74) + grown);
    EXPECT_EQ(client.x, DialogUnitsToPixelsX(160) + grown);
    EXPECT_EQ(UnscriptedModalCount(), unscripted);
}

// A pick-only list takes what is typed as the user's choice (the dialog
// hears of it as of a click); letters after a pause start a new search.
TEST_F(DialogTest, TypingInAPickOnlyListChoosesAnItem) {
    constexpr int IDC_RATE = 401;
    const int unscripted = UnscriptedModalCount();
    os::ManualClock clock;
    // Puts a clock in place that moves on Advance, so the test needs no real pauses. The previous
    // clock is set again after Execute, before this local one is destroyed.
    os::Clock* before = os::SetClock(&clock);
    // Counts the selection changes the dialog is told of and hands each command on to the base
    // class, so the usual handling still takes place.
    struct TRateDialog : TDialog {
        using TDialog::TDialog;
        TResult EvCommand(unsigned id, HWND control, unsigned code) override {
            if (id == IDC_RATE && code == CBN_SELCHANGE)
                ++Chosen;
            return TDialog::EvCommand(id, control, code);
        }
        int Chosen = 0;
    };
    TRateDialog dlg(nullptr, TDialogRes{"Rate", 100, 40, false, {
        {TControlKind::ComboList, IDC_RATE, "", 8, 8, 60, 60},
    }});
    std::vector<std::string> shown;
    PushModalStep([&](TWindow& w) {
        auto* list = dynamic_cast<wxComboBox*>(w.GetDlgItem(IDC_RATE));
        ASSERT_TRUE(list);
        for (const char* item : {"1", "5", "10", "15", "Fast", "fine"})
            list->Append(item);
        // Starts the typing at "1". In wxWidgets a selection set by code sends no event, so it
        // does not add to Chosen.
        list->SetSelection(0);
        ASSERT_TRUE(uitest::WaitUntilPainted(w));
        w.GetHandle()->Raise();
        list->SetFocus();
        ASSERT_TRUE(uitest::WaitUntil([&] { return wxWindow::FindFocus() == list; }, "the focus in the list"));
        struct Step {
            char key;
            bool pauseBefore;
            const char* then;
        } steps[] = {{'1', false, "10"}, {'5', false, "15"}, {'f', true, "Fast"}, {'I', false, "fine"},
                     {'1', true, "1"},   {'f', true, "Fast"}, {'f', false, "fine"}};
        wxUIActionSimulator keys;
        for (const Step& step : steps) {
            if (step.pauseBefore)
                clock.Advance(std::chrono::seconds(2));
            keys.Char(step.key);
            // Keys travel through the display and arrive later, so the loop waits for the effect
            // of one key before it sends the next.
            EXPECT_TRUE(uitest::WaitUntil([&] { return list->GetValue() == step.then; }, std::string("the list at ") + step.then))
                << step.key << " gave " << list->GetValue();
            shown.push_back(list->GetValue().utf8_string());
        }
        dynamic_cast<TDialog&>(w).Destroy(IDCANCEL);
    });
    dlg.Execute();
    os::SetClock(before);
    EXPECT_EQ(shown, (std::vector<std::string>{"10", "15", "Fast", "fine", "1", "Fast", "fine"}));
    // Seven keys, each changing the selection, so one notification for each.
    EXPECT_EQ(dlg.Chosen, 7);
    EXPECT_EQ(UnscriptedModalCount(), unscripted);
}

}  // namespace
