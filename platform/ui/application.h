#pragma once
// The application: the program's module, its main window and message loop.

#include <memory>
#include <string>

#include "platform/ui/eventhandler.h"
#include "platform/ui/module.h"

namespace owl {

class TDocManager;
class TFrameWindow;
class TWindow;

// A message as it comes out of the queue, for ProcessAppMsg.
struct TMsg {
    HWND Window = nullptr;
    TMsgId Message = WM_NULL;
    TParam1 Param1 = 0;
    TParam2 Param2 = 0;
};

class TApplication : public TModule, public TEventHandler {
public:
    explicit TApplication(const std::string& name);
    ~TApplication() override;

    static TApplication* Current();

    // Runs InitApplication, InitInstance, the message loop and TermInstance.
    virtual int Run();
    virtual int Start();
    virtual int MessageLoop();
    virtual void InitApplication() {}
    virtual void InitInstance();
    virtual void InitMainWindow() {}
    virtual int TermInstance(int status) { return status; }
    virtual bool IdleAction(long idleCount);
    // A key message before it reaches its window; true when it was consumed.
    virtual bool ProcessAppMsg(TMsg& msg);
    virtual bool CanClose();
    // Ends the message loop with this status.
    void EndLoop(int status = 0);

    TWindow* GetMainWindow() const { return MainWindow; }
    TWindow* SetMainWindow(TWindow* window);  // owned; the old one is returned
    TDocManager* GetDocManager() const { return DocManager.get(); }
    void SetDocManager(TDocManager* manager);  // owned

    // Processes the messages waiting in the queue and returns.
    void PumpWaitingMessages();
    bool IsRunning() const { return Running; }
    // Input arrived: the next idle call counts from 0 again.
    void NoteUserInput() { IdleCount = 0; }

private:
    friend class TApplicationEvents;
    TWindow* MainWindow = nullptr;
    std::unique_ptr<TDocManager> DocManager;
    bool Running = false;
    long IdleCount = 0;
    TApplication* Previous = nullptr;
};

// Processes the messages waiting in the queue, with or without an application object.
void PumpWaitingMessages();

}  // namespace owl
