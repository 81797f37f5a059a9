/*
 * Ties the project's windows to the life of its view: destroying the view sends the client its
 * close-children command. Both uses of the client first check that it has a window. A changed site
 * selection goes through the listener's response table and on to the showSite callback as a name.
 */
#include "win/apps/trelvun/trelvun/skyprojview.h"

#include "platform/ui/eventhandler.h"
#include "platform/ui/mdi.h"
#include "win/apps/trelvun/site/location.h"
#include "win/apps/trelvun/site/sitedoc.h"

VSkyvaneProjectView::VSkyvaneProjectView(owl::TDocument& document, owl::TMDIClient& client,
                                         std::function<void(const std::string&)> showSite)
    : owl::TView(document), client_(client), listener_(std::move(showSite)) {}

VSkyvaneProjectView::~VSkyvaneProjectView() {
    if (client_.GetHandle()) client_.HandleMessage(owl::WM_COMMAND, owl::CM_CLOSECHILDREN, 0);
}

bool VSkyvaneProjectView::VnIsWindow(owl::TParam2 window) const {
    return window != 0 && client_.GetHandle() && reinterpret_cast<owl::HWND>(window) == client_.GetHandle();
}

bool VSkyvaneProjectView::TListener::Find(owl::TEventInfo& info) {
    static const owl::TResponseTable table{owl::OnViewNotify(kViewSelectionChanged, &TListener::VnSelectionChanged)};
    return table.Find(*this, info);
}

bool VSkyvaneProjectView::TListener::VnSelectionChanged(owl::TParam2 location) {
    // A zero parameter or an empty callback shows nothing, yet the notification still counts as
    // answered.
    if (location && showSite_) showSite_(reinterpret_cast<const VLocation*>(location)->GetName());
    return true;
}
