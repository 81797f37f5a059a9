#include "win/winext/ui/winmodal.h"

#include <limits>
#include <new>

#include "platform/ui/window.h"

namespace {

// A window is disabled in a round when it is a live, enabled top-level window
// other than the one kept.
bool Qualifies(HWND window, const VWinListStruct& list) {
    return owl::IsWindowHandle(window) && window != list.hWndKeep && owl::IsWindowEnabled(window);
}

}  // namespace

bool boCountWindows(HWND window, VWinListStruct* list) {
    if (list && Qualifies(window, *list) && list->count < std::numeric_limits<int16_t>::max())
        ++list->count;
    return true;
}

bool boDisableWindows(HWND window, VWinListStruct* list) {
    if (!list || !list->list || !Qualifies(window, *list))
        return true;
    int16_t n = 0;
    while (list->list[n])
        ++n;
    // The round counted the windows first; one that turned up since is left alone.
    if (n >= list->count)
        return true;
    owl::EnableWindow(window, false);
    list->list[n] = window;
    return true;
}

bool boDisableThreadWindows(HWND keep, VWinListStruct* list) {
    if (!list)
        return false;
    list->hWndKeep = keep;
    list->count = 0;
    list->list = nullptr;
    owl::EnumThreadWindows([list](HWND w) { return boCountWindows(w, list); });
    list->list = new (std::nothrow) HWND[static_cast<size_t>(list->count) + 1]();
    if (!list->list)
        return false;
    owl::EnumThreadWindows([list](HWND w) { return boDisableWindows(w, list); });
    if (owl::IsWindowHandle(keep))
        owl::EnableWindow(keep, true);
    return true;
}

void vEnableWindowList(VWinListStruct* list) {
    if (!list || !list->list)
        return;
    for (HWND* w = list->list; *w; ++w)
        owl::EnableWindow(*w, true);  // a window gone meanwhile is skipped
    delete[] list->list;
    list->list = nullptr;
}
