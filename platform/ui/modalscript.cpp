/*
 * Keeps one program-wide queue of steps, each used once and in the order pushed, and tells a
 * starting modal loop whether to go on.
 */
#include "platform/ui/modalscript.h"

#include <deque>
#include <memory>

#include <wx/wx.h>

#include "platform/ui/window.h"

namespace owl {

namespace {
std::deque<TModalStep> steps;
bool unattended = false;
int unscripted = 0;
}  // namespace

void PushModalStep(TModalStep step) { steps.push_back(std::move(step)); }
int PendingModalSteps() { return static_cast<int>(steps.size()); }
void ClearModalSteps() { steps.clear(); }
void SetUnattended(bool value) { unattended = value; }
bool IsUnattended() { return unattended; }
int UnscriptedModalCount() { return unscripted; }

bool ModalLoopStarted(TWindow& modal) {
    if (steps.empty()) {
        if (!unattended)
            return true;
        ++unscripted;
        return false;
    }
    TModalStep step = std::move(steps.front());
    steps.pop_front();
    TWindow* target = &modal;
    HWND handle = modal.GetHandle();
    // Queued rather than called, so that the step runs from the event loop. The handle is looked
    // up first, so target is not dereferenced once the window is gone.
    wxTheApp->CallAfter([step = std::move(step), target, handle]() {
        // The loop may have ended before the step ran.
        if (TWindow::GetWindowPtr(handle) == target)
            step(*target);
    });
    return true;
}

}  // namespace owl
