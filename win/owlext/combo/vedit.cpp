/*
 * Checks an edit's text on focus loss and starts the way back to it when the text is invalid.
 * EvKillFocus passes its rules to vCheckOnFocusLoss, which marks the field as pending and posts to
 * its parent; DefaultProcessing clears the mark when the message arrives. One mark serves all
 * fields, so a second field's check is skipped while the first is pending.
 */
#include "win/owlext/combo/vedit.h"

#include <wx/window.h>

#include "platform/ui/refocus.h"

VEdit::VEdit(owl::TWindow* parent, int id, const std::string& text, int x, int y, int w, int h, unsigned textLimit,
             bool multiline, owl::TModule* module)
    : owl::TEdit(parent, id, text, x, y, w, h, textLimit, multiline, module) {}

VEdit::VEdit(owl::TWindow* parent, int resourceId, unsigned textLimit, owl::TModule* module)
    : owl::TEdit(parent, resourceId, textLimit, module) {}

VEdit::~VEdit() {
    if (owl::PendingRefocus() == this)
        owl::SetPendingRefocus(nullptr);
}

bool VEdit::ValidatesOnFocusTo(int controlId) { return controlId != owl::IDOK && controlId != owl::IDCANCEL; }

bool VEdit::FocusTargetId(owl::HWND gettingFocus, int& id) {
    for (wxWindow* w = gettingFocus; w; w = w->GetParent())
        if (owl::TWindow::GetWindowPtr(w)) {
            // The id is that of the window taking the focus, even when the program's window was
            // found further up among its parents.
            id = gettingFocus->GetId();
            return true;
        }
    return false;
}

void vCheckOnFocusLoss(owl::TWindow& field, owl::HWND gettingFocus, const std::function<bool(int)>& validatesTo,
                       const std::function<bool()>& isValid) {
    int id = 0;
    // The text is judged only once the target calls for it. With a range of 0 to 9 and the text
    // 12, moving to Cancel does nothing, while moving to another field sets the mark and posts the
    // message.
    if (!owl::PendingRefocus() && VEdit::FocusTargetId(gettingFocus, id) && validatesTo(id) && !isValid() && field.GetParent()) {
        owl::SetPendingRefocus(&field);
        field.GetParent()->PostMessage(owl::WM_CHILDINVALID, 0, reinterpret_cast<owl::TParam2>(field.GetHandle()));
    }
}

void VEdit::EvKillFocus(owl::HWND gettingFocus) {
    if (GetValidator())
        vCheckOnFocusLoss(
            *this, gettingFocus, [this](int id) { return ValidatesOnFocusTo(id); }, [this] { return IsValid(false); });
    owl::TEdit::EvKillFocus(gettingFocus);
}

owl::TResult VEdit::DefaultProcessing(owl::TMsgId msg, owl::TParam1 p1, owl::TParam2 p2) {
    if (msg == owl::WM_CHILDINVALID && owl::PendingRefocus() == this)
        owl::SetPendingRefocus(nullptr);
    return owl::TEdit::DefaultProcessing(msg, p1, p2);
}
