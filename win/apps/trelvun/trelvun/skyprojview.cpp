#include "win/apps/trelvun/trelvun/skyprojview.h"

#include "platform/ui/mdi.h"

VSkyvaneProjectView::VSkyvaneProjectView(owl::TDocument& document, owl::TMDIClient& client)
    : owl::TView(document), client_(client) {}

VSkyvaneProjectView::~VSkyvaneProjectView() {
    if (client_.GetHandle()) client_.HandleMessage(owl::WM_COMMAND, owl::CM_CLOSECHILDREN, 0);
}

bool VSkyvaneProjectView::VnIsWindow(owl::TParam2 window) const {
    return window != 0 && client_.GetHandle() && reinterpret_cast<owl::HWND>(window) == client_.GetHandle();
}
