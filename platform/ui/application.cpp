#include "platform/ui/application.h"

#include "platform/ui/docview.h"
#include "platform/ui/window.h"
#include "platform/ui/wxhost.h"

namespace owl {

namespace {
TApplication* current = nullptr;
}

// The application's link to wx's idle events.
class TApplicationEvents : public wxEvtHandler {
public:
    static void OnIdle(wxIdleEvent& e) {
        e.Skip();
        TApplication* app = current;
        if (!app)
            return;
        if (app->NextIdleAction())
            e.RequestMore();
    }
};

namespace detail {

// Called by the platform for every event before its window sees it.
int FilterAppEvent(wxEvent& event) {
    TApplication* app = current;
    if (!app)
        return -1;
    wxEventCategory cat = event.GetEventCategory();
    if (cat == wxEVT_CATEGORY_USER_INPUT)
        app->NoteUserInput();
    if (event.GetEventType() == wxEVT_KEY_DOWN) {
        auto& key = static_cast<wxKeyEvent&>(event);
        int code = key.GetKeyCode();
        unsigned vk = code >= WXK_F1 && code <= WXK_F24 ? 0x70u + static_cast<unsigned>(code - WXK_F1)
                                                          : static_cast<unsigned>(code);
        TMsg msg{dynamic_cast<wxWindow*>(event.GetEventObject()), WM_KEYDOWN, vk, 0};
        if (app->ProcessAppMsg(msg))
            return 1;
    }
    return -1;
}

}  // namespace detail

TApplication::TApplication(const std::string& name) : TModule(name) {
    InitPlatform();
    Previous = current;
    current = this;
    SetProgramModule(this);
    if (!Previous)
        wxTheApp->Bind(wxEVT_IDLE, &TApplicationEvents::OnIdle);
}

TApplication::~TApplication() {
    delete MainWindow;
    MainWindow = nullptr;
    DocManager.reset();
    current = Previous;
    SetProgramModule(Previous);
    if (!Previous)
        wxTheApp->Unbind(wxEVT_IDLE, &TApplicationEvents::OnIdle);
}

TApplication* TApplication::Current() { return current; }

int TApplication::Run() {
    InitApplication();
    InitInstance();
    int status = MessageLoop();
    return TermInstance(status);
}

int TApplication::Start() { return Run(); }

void TApplication::InitInstance() {
    InitMainWindow();
    if (MainWindow) {
        MainWindow->Create();
        MainWindow->ShowWindow(SW_SHOW);
    }
}

int TApplication::MessageLoop() {
    if (!MainWindow || !MainWindow->IsWindow())
        return 0;
    return TMsgThread::MessageLoop();
}

bool TApplication::IdleAction(long idleCount) {
    return MainWindow && MainWindow->IsWindow() && MainWindow->IdleAction(idleCount);
}

bool TApplication::ProcessAppMsg(TMsg&) { return false; }

bool TApplication::CanClose() { return !DocManager || DocManager->CanClose(); }

TWindow* TApplication::SetMainWindow(TWindow* window) {
    TWindow* old = MainWindow;
    MainWindow = window;
    return old;
}

void TApplication::SetDocManager(TDocManager* manager) { DocManager.reset(manager); }

}  // namespace owl
