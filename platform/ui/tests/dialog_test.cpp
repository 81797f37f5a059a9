#include "platform/ui/dialog.h"

#include <gtest/gtest.h>
#include <wx/stattext.h>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"

namespace {

using namespace owl;

constexpr int IDC_COUNT = 101;

// Accepts whole numbers from 1 to 99 and says so when the entry is not one.
class TCountValidator : public TValidator {
public:
    bool IsValid(const std::string& s) override {
        if (s.empty() || s.size() > 2 || s.find_first_not_of("0123456789") != std::string::npos)
            return false;
        int v = std::stoi(s);
        return v >= 1 && v <= 99;
    }
    void Error(TWindow* owner) override {
        MessageBox(owner, "Enter a number from 1 to 99.", "Count", MB_OK | MB_ICONWARNING);
    }
};

TDialogRes CountDialog() {
    TDialogRes res;
    res.Caption = "Count";
    res.Cx = 160;
    res.Cy = 60;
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
        Count = new TEdit(this, IDC_COUNT, 2);
        Count->SetValidator(new TCountValidator);
    }
    void CmOk() override {
        Entered = Count->GetText();
        TDialog::CmOk();
    }
    TEdit* Count;
    std::string Entered;
};

class DialogTest : public uitest::GuiTest {};

TEST_F(DialogTest, OkRunsValidatorsAndRefusesAnInvalidEntry) {
    TCountDialog dlg(nullptr);
    std::string boxText;
    bool stillOpenAfterRefusal = false;
    PushModalStep([&](TWindow& w) {
        auto& d = dynamic_cast<TCountDialog&>(w);
        d.Count->SetText("250");
        d.PressButton(IDOK);  // the validator's message box runs the next step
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
    EXPECT_FALSE(dlg.IsWindow());
}

TEST_F(DialogTest, CancelSkipsValidation) {
    TCountDialog dlg(nullptr);
    PushModalStep([](TWindow& w) {
        auto& d = dynamic_cast<TCountDialog&>(w);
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
        TPoint p{0, 0};
        d.Count->MapWindowPoints(d.GetHandle(), &p, 1);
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
    res.Controls = {
        {TControlKind::ComboBox, IDC_MASK, "", 8, 8, 60, 80},
        {TControlKind::ComboList, IDC_PAPER, "", 80, 8, 80, 60},
        {TControlKind::CheckBox, IDC_BELOW, "G1", 8, 26, 40, 10},
        {TControlKind::Button, IDCANCEL, "Cancel", 140, 100, 50, 14},
    };
    TDialog dlg(nullptr, res);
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
        paper->SetSelIndex(1);
        made = new TComboBox(&w, 301, 8, DialogUnitsToPixelsY(40), 100, 200);
        made->Create();
        for (TWindow* c : {static_cast<TWindow*>(mask), static_cast<TWindow*>(paper), static_cast<TWindow*>(made)}) {
            uitest::WaitUntilPainted(*c);
            boxes.push_back(c->GetWindowRect());
        }
        below = check->GetWindowRect();
        maskText = mask->GetText();
        paperText = paper->GetText();
        EXPECT_TRUE(uitest::Screenshot(w, uitest::ScreenshotPath("dialog-combos.png")));
        dynamic_cast<TDialog&>(w).PressButton(IDCANCEL);
    });
    dlg.Execute();
    ASSERT_EQ(boxes.size(), 3u);
    for (const TRect& box : boxes) {
        EXPECT_GT(box.Height(), 0);
        EXPECT_LE(box.Height(), DialogUnitsToPixelsY(14));
    }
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
        bool checked = false;
        PushModalStep([&, text = std::string(text)](TWindow& box) {
            auto* label = dynamic_cast<wxStaticText*>(box.GetHandle()->FindWindow(IDC_MESSAGEBOX_TEXT));
            ASSERT_NE(label, nullptr);
            const wxSize client = box.GetHandle()->GetClientSize();
            const wxRect rect = label->GetRect();
            wxString shown = label->GetLabel();
            shown.Replace("\n", " ");
            EXPECT_EQ(shown.ToStdString(), text);
            for (const wxString& line : wxSplit(label->GetLabel(), '\n')) {
                const wxSize extent = label->GetTextExtent(line);
                EXPECT_LE(extent.x, rect.width) << line;
            }
            EXPECT_LE(label->GetTextExtent("X").y * static_cast<int>(wxSplit(label->GetLabel(), '\n').size()),
                      rect.height + 2);
            EXPECT_LE(rect.GetRight(), client.x) << text;
            EXPECT_LE(rect.GetBottom(), client.y) << text;
            if (text == "Connecting") {
                EXPECT_TRUE(uitest::Screenshot(box, uitest::ScreenshotPath("messagebox-short.png")));
            }
            checked = true;
            dynamic_cast<TDialog&>(box).PressButton(style & MB_YESNOCANCEL ? IDCANCEL : IDOK);
        });
        MessageBox(nullptr, text, "Warning", style);
        EXPECT_TRUE(checked) << text;
    }
}

TEST_F(DialogTest, AnUnscriptedModalLoopEndsAsCancelledAndIsCounted) {
    int before = UnscriptedModalCount();
    TCountDialog dlg(nullptr);
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
    EXPECT_EQ(UnscriptedModalCount(), before + 1);
}

}  // namespace
