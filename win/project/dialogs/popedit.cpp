#include "win/project/dialogs/popedit.h"

#include <utility>

#include <wx/window.h>

VPopupEdit::VPopupEdit(owl::TWindow* parent, int resourceId, unsigned textLimit, TForward forward)
    : VEdit(parent, resourceId, textLimit), forward_(std::move(forward)) {}

void VPopupEdit::SetupWindow() {
    VEdit::SetupWindow();
    // Before the dialog's navigation: Tab must not move the focus, Escape must not cancel.
    GetHandle()->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (!KeyDown(e.GetKeyCode(), e.ShiftDown()))
            e.Skip();
    });
}

bool VPopupEdit::KeyDown(int wxKeyCode, bool shift) {
    switch (wxKeyCode) {
    case WXK_TAB:
        // A text that its validator refuses keeps the focus in the cell.
        if (IsModified() && !IsValid(false))
            return true;
        forward_(shift ? TKey::BackTab : TKey::Tab);
        return true;
    case WXK_F2:
        forward_(TKey::F2);
        return true;
    case WXK_ESCAPE:
        forward_(TKey::Escape);
        return true;
    default:
        return false;
    }
}
