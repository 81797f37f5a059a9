/*
 * Checks that a control window settles on the client area of its placeholder in a dialog, and that
 * a missing parent or placeholder raises VXAssert. The placement test queues a step that measures
 * the windows while the modal dialog is up and then presses Cancel, so that Execute returns and
 * the results can be compared.
 */
#include "win/owlext/winctrl/winctrl.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <wx/wx.h>

#include "indep/except/vxbase.h"
#include "platform/ui/dialog.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"

namespace {

using namespace owl;

constexpr int IDC_GRID = 120;

TDialogRes Editor() {
    TDialogRes res;
    res.Caption = "Obstructions";
    res.Cx = 200;
    res.Cy = 140;
    res.Controls = {{TControlKind::Frame, IDC_GRID, "", 10, 10, 150, 100},
                    {TControlKind::Button, IDCANCEL, "Cancel", 140, 120, 50, 14}};
    return res;
}

class ControlWindowTest : public uitest::GuiTest {};

// What the platform reports through its log while alive.
class TWinCtrlPlatformReports : public wxLog {
public:
    // Keeps the target it replaces and puts it back on destruction, so the object must not outlive
    // the part being watched.
    TWinCtrlPlatformReports() { previous_ = wxLog::SetActiveTarget(this); }
    ~TWinCtrlPlatformReports() override { wxLog::SetActiveTarget(previous_); }
    std::vector<std::string> said;

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& text) override { said.push_back(text.utf8_string()); }

private:
    wxLog* previous_ = nullptr;
};

TEST_F(ControlWindowTest, TakesThePlaceholdersClientAreaWithoutItsBorder) {
    TDialog dlg(nullptr, Editor());
    auto* grid = new TControlWindow(&dlg, IDC_GRID);
    TRect placed, expected;
    std::vector<std::string> saidWhileMade;
    auto reports = std::make_unique<TWinCtrlPlatformReports>();
    // Queued before Execute, which does not return until the dialog is closed.
    PushModalStep([&](TWindow& w) {
        // Placed before the dialog is shown, without asking the screen.
        saidWhileMade = reports->said;
        reports.reset();
        uitest::WaitUntilPainted(*grid);  // screen positions come from the platform's layout
        HWND frame = w.GetDlgItem(IDC_GRID);
        // Maps through the screen, while SetupWindow adds up window positions, so the two results
        // are reached independently.
        wxPoint origin = w.GetHandle()->ScreenToClient(frame->ClientToScreen(wxPoint(0, 0)));
        wxSize client = frame->GetClientSize();
        expected = TRect(TPoint{origin.x, origin.y}, TSize{client.x, client.y});
        wxRect r = grid->GetHandle()->GetRect();
        placed = TRect(r.x, r.y, r.x + r.width, r.y + r.height);
        dynamic_cast<TDialog&>(w).PressButton(IDCANCEL);
    });
    dlg.Execute();
    EXPECT_EQ(placed, expected);
    EXPECT_LT(expected.Width(), DialogUnitsToPixelsX(150)) << "the border is not part of it";
    EXPECT_EQ(saidWhileMade, std::vector<std::string>{});
}

TEST_F(ControlWindowTest, AMissingParentOrPlaceholderIsAnAssertion) {
    EXPECT_THROW(TControlWindow(nullptr, IDC_GRID), VXAssert);
    TDialog dlg(nullptr, Editor());
    // The constructor checks only the parent; the id is looked up in SetupWindow, so the assertion
    // comes from Create.
    new TControlWindow(&dlg, 999);
    bool threw = false;
    try {
        dlg.Create();
    } catch (const VXAssert&) {
        threw = true;
    }
    EXPECT_TRUE(threw);
}

}  // namespace
