/*
 * Runs the dialog around the drawing: it reads the check boxes and buttons, swaps between two
 * kinds of grid window and decides whether the result may be accepted. The list and the state
 * machine are shared with the grid, so both outlive a change of grid kind. Commands go to the grid
 * as direct calls, and the grid answers with the WM_OBS_ messages, which set the buttons and the
 * cursor's coordinates. The grid does not read the check boxes itself, so each handler that
 * changes them passes the new state on.
 */
#include "win/apps/trelvun/site/dialogs/obsdlg.h"

#include <algorithm>
#include <cstdio>

#include <wx/button.h>

#include "platform/ui/controls.h"
#include "win/apps/trelvun/site/dialogs/sitehelp.h"
#include "platform/ui/module.h"
#include "win/apps/trelvun/site/sitetexts.h"
#include "win/owlext/centrdlg/centrdlg.h"
#include "win/winext/msgboxr.h"

using namespace owl;

// Dialog

VObstructionDlg::VObstructionDlg(TWindow* parent, VObstructionListPtr list, const std::string& name, TModule* module)
    : VDialog(parent, IDD_OBSTRUCTIONS, module), showGridBox_(new TCheckBox(this, IDC_OBS_SHOWGRID)),
      snapBox_(new TCheckBox(this, IDC_OBS_SNAP)), rectangular_(new TRadioButton(this, IDC_OBS_RECTANGULAR)),
      ok_(new TButton(this, IDOK)), cancel_(new TButton(this, IDCANCEL)), close_(new TButton(this, IDC_OBS_CLOSE)),
      name_(name), list_(std::move(list)), machine_(new VObstructionStateMachine(list_, name)) {
    // The dialog starts with a rectangular grid, which is why SetupWindow checks that radio
    // button.
    grid_ = new VObstructionRectangularGrid(this, list_, machine_);
    machine_->SetGrid(grid_);
}

bool VObstructionDlg::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(IDHELP, &VObstructionDlg::CmHelp),
        OnCommand(IDC_OBS_CLOSE, &VObstructionDlg::CmCancel),
        OnCommand(IDC_OBS_CLEAR, &VObstructionDlg::CmClear),
        OnCommand(IDC_OBS_DELETE, &VObstructionDlg::CmDelete),
        OnCommand(IDC_OBS_END, &VObstructionDlg::CmEnd),
        OnCommand(IDC_OBS_POLAR, &VObstructionDlg::CmPolar),
        OnCommand(IDC_OBS_RECTANGULAR, &VObstructionDlg::CmRectangular),
        OnCommand(IDC_OBS_SHOWGRID, &VObstructionDlg::CmShowGrid),
        OnCommand(IDC_OBS_SNAP, &VObstructionDlg::CmSnapToGrid),
        OnMessage(WM_OBS_ENABLECONTROL, &VObstructionDlg::EvEnableControl),
        OnMessage(WM_OBS_STATECHANGED, &VObstructionDlg::EvStateChanged),
        OnMessage(WM_OBS_CURSOR, &VObstructionDlg::EvCursorPosition),
    };
    // The dialog's own table comes first; what it lacks, such as OK, is left to the base class.
    return table.Find(*this, info) || VDialog::Find(info);
}

void VObstructionDlg::Enable(int id, bool on) const {
    // An id without a control is passed over.
    if (HWND control = GetDlgItem(id))
        owl::EnableWindow(control, on);
}

void VObstructionDlg::SetupWindow() {
    VDialog::SetupWindow();
    VCentreDialog(this).Centre();
    // The handle exists only after the base SetupWindow, so this can't move into the constructor.
    machine_->SetOwner(GetHandle());
    showGridBox_->Check();
    snapBox_->Check();
    rectangular_->Check();
    for (int id : {IDC_OBS_CLEAR, IDC_OBS_DELETE, IDC_OBS_END})
        Enable(id, false);
    // Close takes the place of OK and Cancel, and it runs CmCancel. Snapping means nothing without
    // drawing, so its box is disabled too.
    if (IsViewer()) {
        Enable(IDC_OBS_SNAP, false);
        ok_->ShowWindow(SW_HIDE);
        cancel_->ShowWindow(SW_HIDE);
        close_->ShowWindow(SW_SHOW);
        close_->SetFocus();
        // Enter closes the viewer instead of pressing the hidden OK.
        if (auto* button = dynamic_cast<wxButton*>(close_->GetHandle()))
            button->SetDefault();
        SetCaption(sSiteText(kTextObstructionViewer));
    } else {
        char caption[128];
        // snprintf cuts the caption at 127 bytes, so a long name can't overrun the buffer.
        std::snprintf(caption, sizeof caption, sSiteText(kTextObstructionCaption).c_str(),
                      GetResource() ? GetResource()->Caption.c_str() : "", name_.c_str());
        SetCaption(caption);
        Enable(IDC_OBS_CLEAR, list_->GetCount() > 0);
    }
    grid_->SetShowGrid(showGrid_);
    grid_->SetSnap(snapBox_->GetCheck() == TCheckBox::BF_CHECKED);
}

void VObstructionDlg::MakeGrid(bool polar) {
    CheckDlgButton(IDC_OBS_POLAR, polar);
    CheckDlgButton(IDC_OBS_RECTANGULAR, !polar);
    // The radio buttons are set before this test, so choosing the kind already shown leaves the
    // grid window as it is.
    if (grid_ && grid_->IsPolar() == polar)
        return;
    // Both kinds take the id IDC_OBS_GRID, so the old grid goes before the new one is made.
    delete grid_;
    if (polar)
        grid_ = new VObstructionPolarGrid(this, list_, machine_);
    else
        grid_ = new VObstructionRectangularGrid(this, list_, machine_);
    // A new grid knows nothing of the check boxes, so it gets both flags before its window is
    // created. The machine must get it too, as the grid it had is deleted.
    grid_->SetShowGrid(showGrid_);
    grid_->SetSnap(snapBox_->GetCheck() == TCheckBox::BF_CHECKED);
    machine_->SetGrid(grid_);
    grid_->Create();
}

void VObstructionDlg::CmOk() {
    // Ends a drawing in progress as the End button would, so the check below sees the list as it
    // will be kept.
    grid_->End();
    // Called directly because the dialog may stay open: when the list is refused, the buttons must
    // already match the ended drawing.
    EvStateChanged(0, 0);
    if (bObstructionsAcceptable(*list_)) {
        CloseWindow(IDOK);
        return;
    }
    iMessageBox(GetHandle(), sSiteText(kTextObstructionsOverlap).c_str(), sSiteText(kTextSiteCaption).c_str(),
                os::MB_OK | os::MB_ICONEXCLAMATION, nullptr);
}

void VObstructionDlg::CmCancel() {
    // Also reached from the viewer's Close button. The grid cancels first, while its window still
    // exists.
    grid_->Cancel();
    CloseWindow(IDCANCEL);
}

void VObstructionDlg::CmHelp() { vShowSiteHelp(this, kObstructionHelpContext); }

void VObstructionDlg::CmClear() {
    // Anything but OK, closing the question included, leaves the list untouched.
    if (iMessageBox(GetHandle(), sSiteText(kTextClearObstructions).c_str(), sSiteText(kTextSiteCaption).c_str(),
                    os::MB_OKCANCEL | os::MB_ICONQUESTION, nullptr) != IDOK)
        return;
    grid_->Clear();
    for (int id : {IDC_OBS_CLEAR, IDC_OBS_DELETE, IDC_OBS_END})
        Enable(id, false);
}

// The shared end of CmDelete and CmEnd. The label is set back because EvStateChanged may have
// turned End into Reset.
void VObstructionDlg::AfterEndOrDelete() {
    Enable(IDC_OBS_END, false);
    Enable(IDC_OBS_DELETE, false);
    Enable(IDC_OBS_CLEAR, list_->GetCount() > 0);
    SetDlgItemText(IDC_OBS_END, sSiteText(kTextEndButton));
}

void VObstructionDlg::CmDelete() {
    grid_->DeleteSelected();
    AfterEndOrDelete();
}

void VObstructionDlg::CmEnd() {
    grid_->End();
    AfterEndOrDelete();
}

// Hiding the grid remembers the snap choice and clears it; showing the grid brings it back. With
// snap on, hiding stores true and unchecks the box, and showing checks it again. With snap off, it
// stays off through both.
void VObstructionDlg::CmShowGrid() {
    showGrid_ = showGridBox_->GetCheck() == TCheckBox::BF_CHECKED;
    if (showGrid_) {
        snapBox_->SetCheck(rememberedSnap_ ? TCheckBox::BF_CHECKED : TCheckBox::BF_UNCHECKED);
    } else {
        rememberedSnap_ = snapBox_->GetCheck() == TCheckBox::BF_CHECKED;
        snapBox_->Uncheck();
    }
    // In the viewer the snap box stays disabled whatever the grid does.
    if (!list_->IsReadOnlyFlag())
        Enable(IDC_OBS_SNAP, showGrid_);
    grid_->SetShowGrid(showGrid_);
    // Read from the box after the change above, so the grid gets the restored or cleared state.
    grid_->SetSnap(snapBox_->GetCheck() == TCheckBox::BF_CHECKED);
    grid_->Redraw();
}

void VObstructionDlg::CmSnapToGrid() {
    // Without a grid there is nothing to snap to, so a check made then is taken back.
    if (!showGrid_)
        snapBox_->Uncheck();
    grid_->SetSnap(snapBox_->GetCheck() == TCheckBox::BF_CHECKED);
}

// The grid sends 1 and IDC_OBS_DELETE when a click selects an obstruction.
TResult VObstructionDlg::EvEnableControl(TParam1 enable, TParam2 id) {
    Enable(static_cast<int>(id), enable != 0);
    return 0;
}

TResult VObstructionDlg::EvStateChanged(TParam1, TParam2) {
    const VObstructionButtons b = ObstructionButtons(*machine_, *list_);
    // End and Delete are only switched on here. A click that selects enables Delete and then sends
    // this message, so switching them off when b.end is false would undo that at once. CmClear and
    // AfterEndOrDelete switch them off.
    if (b.end) {
        Enable(IDC_OBS_END, true);
        Enable(IDC_OBS_DELETE, true);
    }
    SetDlgItemText(IDC_OBS_END, sSiteText(b.endReadsReset ? kTextResetButton : kTextEndButton));
    Enable(IDC_OBS_CLEAR, b.clear);
    return 0;
}

TResult VObstructionDlg::EvCursorPosition(TParam1, TParam2 point) {
    // The parameter is the address of a local variable in the grid's EvMouseMove. It is valid only
    // while that call waits, so the message must be sent, not posted, and the pointer not kept.
    const auto* p = VXCheckPtr(reinterpret_cast<const VPoint*>(point));
    // The grid reports a position off the plot as -1, -1; both fields are then blank.
    const bool outside = p->x < 0 || p->y < 0;
    SetDlgItemText(IDC_OBS_AZIMUTH, outside ? "" : std::to_string(p->x));
    SetDlgItemText(IDC_OBS_ELEVATION, outside ? "" : std::to_string(p->y));
    return 0;
}

void vAddObstructionDialogResources(TModule& module) {
    // OK and Close have the same place and size; SetupWindow hides OK and shows Close for the
    // viewer.
    module.AddDialog(IDD_OBSTRUCTIONS, TDialogRes{"Obstructions Editor", 360, 214, false, {
        {TControlKind::GroupBox, 2113, "", 4, 2, 290, 182},
        {TControlKind::Frame, IDC_OBS_GRID, "", 9, 10, 280, 170},
        {TControlKind::GroupBox, 2104, "Coordinates", 4, 186, 150, 24},
        {TControlKind::Static, -1, "Az.", 10, 197, 14, 8},
        {TControlKind::Static, IDC_OBS_AZIMUTH, "", 26, 197, 24, 8, SS_RIGHT},
        {TControlKind::Static, -1, "El.", 80, 197, 14, 8},
        {TControlKind::Static, IDC_OBS_ELEVATION, "", 96, 197, 24, 8, SS_RIGHT},
        {TControlKind::DefButton, IDOK, "OK", 300, 8, 55, 14},
        {TControlKind::Button, IDC_OBS_CLOSE, "Close", 300, 8, 55, 14, 0, true},
        {TControlKind::Button, IDCANCEL, "Cancel", 300, 26, 55, 14},
        {TControlKind::Button, IDHELP, "Help", 300, 44, 55, 14},
        {TControlKind::Button, IDC_OBS_END, "&End", 300, 70, 55, 14},
        {TControlKind::Button, IDC_OBS_DELETE, "&Delete", 300, 88, 55, 14},
        {TControlKind::Button, IDC_OBS_CLEAR, "&Clear", 300, 106, 55, 14},
        {TControlKind::RadioButton, IDC_OBS_RECTANGULAR, "&Rectangular", 300, 130, 58, 10},
        {TControlKind::RadioButton, IDC_OBS_POLAR, "&Polar", 300, 143, 58, 10},
        {TControlKind::CheckBox, IDC_OBS_SHOWGRID, "Show &Grid", 300, 162, 58, 10},
        {TControlKind::CheckBox, IDC_OBS_SNAP, "&Snap to Grid", 300, 175, 58, 10},
    }});
}

int iExecuteObstructionDialog(TWindow* parent, VObstructionListPtr list, const std::string& name) {
    TModule& module = ProgramModule();
    // The template is added at the first use only; later calls find it in the module.
    if (!module.FindDialog(IDD_OBSTRUCTIONS))
        vAddObstructionDialogResources(module);
    return VObstructionDlg(parent, std::move(list), name).Execute();
}
