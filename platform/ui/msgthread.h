#pragma once
// The message thread: the loop that takes the program's messages out of the
// queue, the idle calls made when it runs dry, and the pumping of waiting
// messages from inside a long operation. The application is one.

namespace owl {

class TMsgThread {
public:
    TMsgThread() = default;
    virtual ~TMsgThread() = default;
    TMsgThread(const TMsgThread&) = delete;
    TMsgThread& operator=(const TMsgThread&) = delete;

    // Runs until BreakMessageLoop; the status given there is returned.
    virtual int MessageLoop();
    // Called while the queue is empty, with the number of calls since the
    // last input; true asks for more idle calls.
    virtual bool IdleAction(long idleCount);
    // Ends the message loop with this status.
    void BreakMessageLoop(int status = 0);
    // Processes the messages waiting in the queue and returns.
    void PumpWaitingMessages();

    bool IsRunning() const { return LoopRunning; }
    // Input arrived: the next idle call counts from 0 again.
    void NoteUserInput() { IdleCount = 0; }
    // The next idle call, with its count.
    bool NextIdleAction() { return IdleAction(IdleCount++); }

private:
    bool LoopRunning = false;
    long IdleCount = 0;
};

// Processes the messages waiting in the queue, with or without a message thread.
void PumpWaitingMessages();

}  // namespace owl
