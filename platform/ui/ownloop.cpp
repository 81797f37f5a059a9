#include "platform/ui/ownloop.h"

#include <memory>
#include <optional>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/toplevel.h>

#include "platform/ui/wxhost.h"

namespace owl {

void RunLoopUntil(const std::function<bool()>& done) {
    InitPlatform();
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    std::unique_ptr<wxGUIEventLoop> own;
    std::optional<wxEventLoopActivator> activate;
    if (!loop) {
        own = std::make_unique<wxGUIEventLoop>();
        activate.emplace(own.get());
        loop = own.get();
    }
    while (!done()) {
        wxTheApp->ProcessPendingEvents();
        if (done())
            break;
        if (loop->Pending()) {
            loop->Dispatch();
            continue;
        }
        wxTheApp->ProcessIdle();
        // Returns as soon as an event comes; the bound only covers an event
        // queued without waking the loop.
        if (!done())
            loop->DispatchTimeout(100);
    }
}

HWND TopLevelOf(HWND window) { return window ? wxGetTopLevelParent(window) : nullptr; }

}  // namespace owl
