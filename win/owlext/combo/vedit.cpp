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
            id = gettingFocus->GetId();
            return true;
        }
    return false;
}

void VEdit::EvKillFocus(owl::HWND gettingFocus) {
    int id = 0;
    if (GetValidator() && !owl::PendingRefocus() && FocusTargetId(gettingFocus, id) && ValidatesOnFocusTo(id) &&
        !IsValid(false) && GetParent()) {
        owl::SetPendingRefocus(this);
        GetParent()->PostMessage(owl::WM_CHILDINVALID, 0, reinterpret_cast<owl::TParam2>(GetHandle()));
    }
    owl::TEdit::EvKillFocus(gettingFocus);
}

owl::TResult VEdit::DefaultProcessing(owl::TMsgId msg, owl::TParam1 p1, owl::TParam2 p2) {
    if (msg == owl::WM_CHILDINVALID && owl::PendingRefocus() == this)
        owl::SetPendingRefocus(nullptr);
    return owl::TEdit::DefaultProcessing(msg, p1, p2);
}
