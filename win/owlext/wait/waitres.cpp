/*
 * Builds the wait dialogs' templates in code and registers them with a module. One builder lays
 * out all six, which differ in caption, height, text lines and Cancel button.
 */
#include "win/owlext/wait/waitres.h"

#include "platform/ui/defs.h"

using namespace owl;

namespace {

TDialogRes Make(const char* caption, int cy, bool cancel, bool secondText, bool text) {
    TDialogRes res;
    res.Caption = caption;
    res.Cx = 250;
    res.Cy = cy;
    if (text)
        res.Controls.push_back({TControlKind::Static, IDC_WAIT_TEXT0, "", 8, 6, 180, 10});
    // Without a text line the frame moves up from 20 to 8. It is 16 high, so a second text 20
    // below its top leaves a gap of 4.
    int gaugeY = text ? 20 : 8;
    res.Controls.push_back({TControlKind::Frame, IDC_WAIT_GAUGE, "", 8, gaugeY, 180, 16, 0, true});
    if (secondText)
        res.Controls.push_back({TControlKind::Static, IDC_WAIT_TEXT1, "", 8, gaugeY + 20, 180, 10});
    if (cancel)
        res.Controls.push_back({TControlKind::Button, IDCANCEL, "Cancel", 100, cy - 20, 50, 14});
    return res;
}

}  // namespace

void vAddWaitDialogResources(TModule& module) {
    // The first template stands for all six, since they are added together.
    if (module.FindDialog(IDD_WAIT_TEXT))
        return;
    module.AddDialog(IDD_WAIT_TEXT, Make("", 50, false, false, true));
    module.AddDialog(IDD_WAIT_TEXT_CANCEL, Make("", 68, true, false, true));
    module.AddDialog(IDD_WAIT_TWOTEXTS, Make("", 62, false, true, true));
    module.AddDialog(IDD_WAIT_TWOTEXTS_CANCEL, Make("", 80, true, true, true));
    module.AddDialog(IDD_WAIT_SMALL, Make("Please wait...", 60, false, false, false));
    module.AddDialog(IDD_WAIT_SMALL_CANCEL, Make("", 60, true, false, false));
}
