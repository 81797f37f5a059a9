/*
 * Posts WM_CHILDINVALID to the parent on typed characters and focus losses, without looking at the
 * text itself. SetupWindow hooks the character event to EvChar; EvChar and EvKillFocus each ask
 * their own switch before calling Notify.
 */
#include "win/owlext/combo/notifyedit.h"

#include <wx/textctrl.h>

PNotifyEdit::PNotifyEdit(owl::TWindow* parent, int id, const std::string& text, int x, int y, int w, int h,
                         unsigned textLimit, bool multiline, owl::TModule* module)
    : owl::TEdit(parent, id, text, x, y, w, h, textLimit, multiline, module) {}

PNotifyEdit::PNotifyEdit(owl::TWindow* parent, int resourceId, unsigned textLimit, owl::TModule* module)
    : owl::TEdit(parent, resourceId, textLimit, module) {}

void PNotifyEdit::SetupWindow() {
    owl::TEdit::SetupWindow();
    // Bound after the edit's own character check, so it runs before it.
    if (auto* text = dynamic_cast<wxTextCtrl*>(GetHandle()))
        text->Bind(wxEVT_CHAR, [this](wxKeyEvent& e) {
            EvChar(static_cast<unsigned>(e.GetKeyCode()));
            // Skipping passes the event on, so the edit still gets the character.
            e.Skip();
        });
}

void PNotifyEdit::EvChar(unsigned) {
    if (notifyOnChar) Notify();
}

void PNotifyEdit::EvKillFocus(owl::HWND gettingFocus) {
    if (notifyOnKillFocus) Notify();
    owl::TEdit::EvKillFocus(gettingFocus);
}

void PNotifyEdit::Notify() {
    // Posting lets the current event finish before the parent reacts; without a parent the notice
    // is dropped.
    if (GetParent()) GetParent()->PostMessage(owl::WM_CHILDINVALID, 0, reinterpret_cast<owl::TParam2>(GetHandle()));
}
