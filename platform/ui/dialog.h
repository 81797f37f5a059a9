#pragma once
// A dialog made from a dialog resource of its module (or a table given to it).
// Execute runs it modally and returns the id that ended it; Create makes it
// modeless. OK asks every child whether it can close (edits ask their
// validators) before the dialog ends.

#include <optional>

#include "platform/ui/dialogres.h"
#include "platform/ui/module.h"
#include "platform/ui/window.h"

namespace owl {

class TDialog : public TWindow {
public:
    TDialog(TWindow* parent, TResId resId, TModule* module = nullptr);
    TDialog(TWindow* parent, const TDialogRes& res, TModule* module = nullptr);
    ~TDialog() override;

    virtual int Execute();
    bool Create() override;
    virtual int DoExecute();
    virtual bool DoCreate();
    // The dialog's own processing of a message before the layer's; false: go on.
    virtual bool DialogFunction(TMsgId msg, TParam1 p1, TParam2 p2);

    void CloseWindow(int retVal = IDCANCEL) override;
    void Destroy(int retVal = IDCANCEL) override;
    void EvClose() override;
    TResult DefaultProcessing(TMsgId msg, TParam1 p1, TParam2 p2) override;
    virtual void CmOk();
    virtual void CmCancel();
    bool Find(TEventInfo& info) override;

    bool IsModal() const { return Modal; }
    const TDialogRes* GetResource() const;
    TResId GetResId() const { return ResId; }
    // Dialog units of the dialog's font, in pixels.
    TRect MapDialogRect(const TRect& dialogUnits) const;
    // Sends the command of a button as if it had been clicked.
    void PressButton(int id);

protected:
    HWND CreateHandle(HWND parentHandle) override;
    bool PaintsItself() const override { return false; }
    void CreateControls(HWND dialog, const TDialogRes& res);

    TResId ResId;
    std::optional<TDialogRes> OwnRes;
    bool Modal = false;
    int ReturnValue = 0;
};

// The pixel size of the dialog units of the layer's dialog font (x: average
// character width, y: character height).
TSize DialogUnitBase();
int DialogUnitsToPixelsX(int du);
int DialogUnitsToPixelsY(int du);
// A combo box's height in a template or given in pixels counts its drop-down
// list too; the closed box is one text line high (14 dialog units), never taller.
int ComboBoxFieldHeight(int pixels);

}  // namespace owl
