/*
 * Gives dialogs a modal run made from a modeless window: Execute disables the owner, shows the
 * dialog and handles events until Destroy has set a flag, and only then takes the window down. The
 * members running_, ended_ and result_ link the two, so a handler may call Destroy in the middle
 * of an event and still have its window. Help requests go through the SHelp base with the context
 * worked out in the constructor.
 */
#include "nerabell/ui/sdialog.h"

#include <wx/toplevel.h>

#include "nerabell/ui/windowplace.h"
#include "platform/ui/help.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/ownloop.h"

namespace nerabell {

// An id of 4200 gives help context 14200; ids outside 1 to 0xFFFF give 0, which means no context.
SDialog::SDialog(owl::TWindow* parent, const owl::TDialogRes& res, int32_t resourceId, bool centre)
    : owl::TDialog(parent, res),
      centre_(centre),
      helpContext_(resourceId > 0 && resourceId < 0x10000 ? resourceId + 10000 : 0)
{
}

void SDialog::SetupWindow()
{
    owl::TDialog::SetupWindow();
    if (centre_ && GetHandle())
        CentreWindow(GetHandle(), GetParent() ? GetParent()->GetHandle() : nullptr);
    // F1 anywhere in the dialog: help on its context, or the contents.
    if (owl::HWND handle = GetHandle())
        handle->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
            if (e.GetKeyCode() != WXK_F1 || e.ShiftDown()) {
                e.Skip();
                return;
            }
            if (helpContext_ != 0)
                HelpRequest(this, owl::HELP_CONTEXT, static_cast<unsigned long>(helpContext_));
            else
                HelpRequest(this, owl::HELP_CONTENTS, 0);
        });
}

void SDialog::CmHelp()
{
    if (helpContext_ != 0)
        HelpRequest(this, owl::HELP_CONTEXT, static_cast<unsigned long>(helpContext_));
}

owl::TResult SDialog::EvCommand(unsigned id, owl::HWND control, unsigned notifyCode)
{
    if (id == kHelpCommand && notifyCode == owl::BN_CLICKED) {
        CmHelp();
        return 0;
    }
    return owl::TDialog::EvCommand(id, control, notifyCode);
}

int SDialog::Execute()
{
    wxWindow* owner = TopCaptionedWindow(GetParent() ? GetParent()->GetHandle() : nullptr);
    bool ownerWasEnabled = owner && owner->IsEnabled();
    if (owner)
        owner->Enable(false);
    ended_ = false;
    result_ = owl::IDCANCEL;
    running_ = true;
    uint32_t style = Attr.Style;
    // Create must not show the window: Show does so below, and only if nothing ended the run
    // during creation.
    Attr.Style &= ~owl::WS_VISIBLE;
    bool made = Create();
    Attr.Style = style;
    if (!made)
        ended_ = true;
    if (!ended_) {
        GetHandle()->Show();
        if (!owl::ModalLoopStarted(*this))
            Destroy(owl::IDCANCEL);
    }
    owl::RunLoopUntil([this] { return ended_; });
    running_ = false;
    if (GetHandle())
        GetHandle()->Hide();
    // An owner that was disabled before the run stays disabled.
    if (owner && ownerWasEnabled) {
        owner->Enable(true);
        owner->Raise();
    }
    int result = result_;
    if (GetHandle())
        owl::TDialog::Destroy(owl::IDCANCEL);
    return result;
}

void SDialog::Destroy(int result)
{
    QuitHelp(this);
    // Outside a run no loop is there to finish the job, so the window goes at once.
    if (!running_) {
        owl::TDialog::Destroy(result);
        return;
    }
    result_ = result;
    ended_ = true;
}

}  // namespace nerabell
