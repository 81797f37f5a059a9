#pragma once
// The base of the library's dialogs. Its modal run is a loop of its own: the
// dialog is a modeless window, the owner's top-level window is disabled, and
// the host's other windows keep working, whatever loop the host runs. The
// Help button (command 9) and F1 ask for help on the dialog.

#include <cstdint>

#include "nerabell/ui/shelp.h"
#include "platform/ui/dialog.h"

namespace nerabell {

// The Help button of the library's dialogs.
inline constexpr unsigned kHelpCommand = 9;

class SDialog : public SHelp, public owl::TDialog {
public:
    // `resourceId` names the dialog for its help context (id + 10000).
    SDialog(owl::TWindow* parent, const owl::TDialogRes& res, int32_t resourceId, bool centre);

    // Shows the dialog and handles events until Destroy; returns its result.
    int Execute() override;
    // During Execute: records the result and ends the run; the window stays
    // until the run ends.
    void Destroy(int result = owl::IDCANCEL) override;
    void SetupWindow() override;
    // Help on the dialog's context (command 9).
    virtual void CmHelp();

    int32_t HelpContext() const { return helpContext_; }
    bool IsRunning() const { return running_; }
    // The run was asked to end (a long wait inside it stops waiting).
    bool Ended() const { return running_ && ended_; }

protected:
    owl::TResult EvCommand(unsigned id, owl::HWND control, unsigned notifyCode) override;

private:
    bool centre_;
    int32_t helpContext_;
    bool running_ = false;
    bool ended_ = false;
    int result_ = owl::IDCANCEL;
};

}  // namespace nerabell
