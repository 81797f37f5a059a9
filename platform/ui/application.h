#pragma once
// The application: the program's module, its main window and message loop.

#include <memory>
#include <string>

#include "platform/ui/eventhandler.h"
#include "platform/ui/module.h"
#include "platform/ui/msgthread.h"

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

class TApplication : public TModule, public TMsgThread, public TEventHandler {
public:
    explicit TApplication(const std::string& name);
    ~TApplication() override;

    static TApplication* Current();

    // Runs InitApplication, InitInstance, the message loop and TermInstance.
    virtual int Run();
    virtual int Start();
    // The message loop, while there is a main window to run it for.
    int MessageLoop() override;
    virtual void InitApplication() {}
    virtual void InitInstance();
    virtual void InitMainWindow() {}
    virtual int TermInstance(int status) { return status; }
    bool IdleAction(long idleCount) override;
    // A key message before it reaches its window; true when it was consumed.
    virtual bool ProcessAppMsg(TMsg& msg);
    virtual bool CanClose();

    TWindow* GetMainWindow() const { return MainWindow; }
    TWindow* SetMainWindow(TWindow* window);  // owned; the old one is returned
    TDocManager* GetDocManager() const { return DocManager.get(); }
    void SetDocManager(TDocManager* manager);  // owned

    // The application object made before this one in the process (an earlier instance), or null.
    TApplication* GetPreviousInstance() const { return Previous; }

private:
    TWindow* MainWindow = nullptr;
    std::unique_ptr<TDocManager> DocManager;
    TApplication* Previous = nullptr;
};

}  // namespace owl
