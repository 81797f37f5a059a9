/*
 * Runs the wx application's loop as the message thread's own; the flag is set only around OnRun,
 * so BreakMessageLoop does nothing before or after it.
 */
#include "platform/ui/msgthread.h"

#include "platform/ui/wxhost.h"

namespace owl {

int TMsgThread::MessageLoop() {
    LoopRunning = true;
    int status = wxTheApp->OnRun();
    LoopRunning = false;
    return status;
}

bool TMsgThread::IdleAction(long) { return false; }

void TMsgThread::BreakMessageLoop(int) {
    if (LoopRunning)
        wxTheApp->ExitMainLoop();
}

void TMsgThread::PumpWaitingMessages() { owl::PumpWaitingMessages(); }

void PumpWaitingMessages() {
    InitPlatform();
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
}

}  // namespace owl
