/*
 * Turns the steps of a long operation into messages to a dialog window and the answers into go-on
 * flags. Derived classes supply the window through GetWindowHandle, which may create it on the
 * first call. HandleMessage returns the handler's answer, so without a window the caller gets a
 * fixed one instead.
 */
#include "win/owlext/wait/waitwabs.h"

#include <cmath>

#include "indep/except/vxbase.h"
#include "indep/strutil/strutil.h"
#include "platform/ui/window.h"

using namespace owl;

VWaitWindowsAbstract::VWaitWindowsAbstract(int32_t range) : range_(range) {}

TResult VWaitWindowsAbstract::SendToDialog(TMsgId msg, TParam1 p1, TParam2 p2) {
    TWindow* dialog = TWindow::GetWindowPtr(GetWindowHandle());
    // A wait without a window is not a cancelled one: the operation goes on.
    return dialog ? dialog->HandleMessage(msg, p1, p2) : 1;
}

bool VWaitWindowsAbstract::SetPartText(const char* text, unsigned part) {
    if (!boIsValidString(text))
        vThrowAssert("win/owlext/wait/waitwabs", __LINE__);
    return SendToDialog(WM_WAIT_SETTEXT, part, reinterpret_cast<TParam2>(text)) != 0;
}

bool VWaitWindowsAbstract::Begin(unsigned part) { return SendToDialog(WM_WAIT_BEGIN, part, 0) != 0; }

bool VWaitWindowsAbstract::End(unsigned part) { return SendToDialog(WM_WAIT_END, part, 0) != 0; }

// Computed in double because value * 1000 overflows int32_t from about 2.1 million. 1999 of 2000
// gives 999, so the gauge reads 99 and not yet 100.
bool VWaitWindowsAbstract::Progress(int32_t value, unsigned part) {
    // Thousandths of the range, truncated; a range of 0 has no progress to show.
    double thousandths = range_ > 0 ? std::trunc(static_cast<double>(value) * 1000.0 / range_) : 0.0;
    return SendToDialog(WM_WAIT_PROGRESS, part, static_cast<TParam2>(thousandths)) != 0;
}

bool VWaitWindowsAbstract::SetText(const char* text) {
    TWindow* dialog = TWindow::GetWindowPtr(GetWindowHandle());
    // False here means that no caption was set, not that the user cancelled.
    if (!dialog || !text)
        return false;
    dialog->SetCaption(text);
    return true;
}

bool VWaitWindowsAbstract::SetCancelled(bool cancelled) {
    TWindow* dialog = TWindow::GetWindowPtr(GetWindowHandle());
    return dialog && dialog->HandleMessage(WM_WAIT_CANCEL, cancelled ? 1 : 0, 0) != 0;
}
