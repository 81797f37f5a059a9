#pragma once
// Scripted steps for modal loops. A test queues steps; each modal loop that
// starts (dialogs, message boxes, file choosers) takes the next one and runs
// it inside its loop with itself as argument, so the step can fill it in and
// end it. Without a person at the screen, a loop that finds no step is ended
// as cancelled and counted, so a forgotten step fails a test instead of hanging it.

#include <functional>

namespace owl {

class TWindow;

using TModalStep = std::function<void(TWindow& modal)>;

void PushModalStep(TModalStep step);
int PendingModalSteps();
void ClearModalSteps();

// When on (tests), an unscripted modal loop ends at once as cancelled.
void SetUnattended(bool unattended);
bool IsUnattended();
int UnscriptedModalCount();

// Called by every modal loop once its window is up; false when the loop must
// end at once as cancelled.
bool ModalLoopStarted(TWindow& modal);

}  // namespace owl
