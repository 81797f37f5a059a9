/*
 * Holds one unowned window pointer; a later set replaces the earlier.
 */
#include "platform/ui/refocus.h"

namespace owl {

namespace {
TWindow* g_pending = nullptr;
}  // namespace

TWindow* PendingRefocus() { return g_pending; }
void SetPendingRefocus(TWindow* window) { g_pending = window; }

}  // namespace owl
