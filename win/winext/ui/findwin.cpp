/*
 * Walks the thread's top-level windows through a callback that stops at the first parentless one
 * belonging to the given module instance.
 */
#include "win/winext/ui/findwin.h"

#include <wx/wx.h>

#include "indep/except/pointer.h"
#include "platform/ui/module.h"
#include "platform/ui/window.h"

bool boEnumProc(HWND window, VFindWindowStruct* search) {
    owl::TWindow* w = owl::TWindow::GetWindowPtr(window);
    if (!w || window->GetParent() || !w->GetModule() || w->GetModule()->GetInstance() != search->instance)
        return true;
    search->found = window;
    return false;
}

bool boFindInstanceWindow(HINSTANCE instance, HWND* found) {
    VXCheckPtr(found);
    // found starts as null, so a search without a match stores null.
    VFindWindowStruct search{nullptr, instance};
    owl::EnumThreadWindows([&search](HWND w) { return boEnumProc(w, &search); });
    *found = search.found;
    return search.found != nullptr;
}
