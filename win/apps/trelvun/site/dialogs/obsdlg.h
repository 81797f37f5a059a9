#pragma once
// The "Obstructions Editor": the user draws a site's obstructions with the
// mouse on a rectangular or polar sky grid, selects, deletes or clears them.
// Over a read-only list it is the "Obstructions Viewer". The rules are in
// obsedit.h; the dialog and its grid window show them.

#include <string>

#include "win/apps/trelvun/site/dialogs/obsgrid.h"
#include "win/owlext/centrdlg/vdialog.h"

namespace owl {
class TButton;
class TCheckBox;
class TRadioButton;
class TModule;
}  // namespace owl

inline constexpr int IDD_OBSTRUCTIONS = 2100;
inline constexpr int IDC_OBS_SHOWGRID = 2102, IDC_OBS_SNAP = 2103, IDC_OBS_POLAR = 2105, IDC_OBS_RECTANGULAR = 2106,
                     IDC_OBS_CLEAR = 2107, IDC_OBS_DELETE = 2108, IDC_OBS_END = 2109, IDC_OBS_AZIMUTH = 2110,
                     IDC_OBS_ELEVATION = 2111, IDC_OBS_CLOSE = 2114;
// Messages from the grid to the dialog.
inline constexpr unsigned WM_OBS_ENABLECONTROL = 2197, WM_OBS_STATECHANGED = 2198, WM_OBS_CURSOR = 2199;
inline constexpr int kObstructionHelpContext = 168;

class VObstructionDlg : public VDialog {
public:
    // name: given to new obstructions and shown in the caption.
    VObstructionDlg(owl::TWindow* parent, VObstructionListPtr list, const std::string& name,
                    owl::TModule* module = nullptr);

    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;
    void CmOk() override;
    void CmCancel() override;
    void CmHelp();
    void CmClear();
    void CmDelete();
    void CmEnd();
    void CmPolar() { MakeGrid(true); }
    void CmRectangular() { MakeGrid(false); }
    void CmShowGrid();
    void CmSnapToGrid();
    owl::TResult EvEnableControl(owl::TParam1 enable, owl::TParam2 id);
    owl::TResult EvStateChanged(owl::TParam1, owl::TParam2);
    owl::TResult EvCursorPosition(owl::TParam1, owl::TParam2 point);

    VObstructionGridAbstract* Grid() const { return grid_; }
    const VObstructionStateMachine& Machine() const { return *machine_; }
    bool IsViewer() const { return list_->IsReadOnlyFlag(); }

private:
    void MakeGrid(bool polar);
    void Enable(int id, bool on) const;
    void AfterEndOrDelete();

    bool showGrid_ = true;
    bool rememberedSnap_ = true;
    VObstructionGridAbstract* grid_ = nullptr;
    owl::TCheckBox* showGridBox_;
    owl::TCheckBox* snapBox_;
    owl::TRadioButton* rectangular_;
    owl::TButton *ok_, *cancel_, *close_;
    std::string name_;
    VObstructionListPtr list_;
    VObstructionMachinePtr machine_;
};

void vAddObstructionDialogResources(owl::TModule& module);

// Runs the editor modally over a shared list (the viewer when the list's
// read-only flag is set); IDOK when the list holds the result.
int iExecuteObstructionDialog(owl::TWindow* parent, VObstructionListPtr list, const std::string& name);
