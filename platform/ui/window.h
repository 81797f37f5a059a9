#pragma once
// A window: an object that exists before and after its platform window (the
// handle), receives numbered messages through its response table, and turns
// the standard window messages into virtual Ev... handlers.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/eventhandler.h"
#include "platform/ui/gdiobjects.h"
#include "platform/ui/geometry.h"
#include "platform/ui/streamable.h"

class wxTimer;

namespace owl {

class TApplication;
class TDC;
class TModule;
class TValidator;

// Virtual bases: a mixed-in handler shares the window's handler.
class TWindow : public virtual TEventHandler, public virtual TStreamableBase {
public:
    struct TWindowAttr {
        uint32_t Style = WS_VISIBLE;
        uint32_t ExStyle = 0;
        int X = 0, Y = 0, W = 0, H = 0;  // pixels; 0 size means the platform's default
        int Id = 0;
    };

    enum TWindowFlag { wfDeleteOnClose = 0x1, wfFromResource = 0x2, wfNoAutoCreate = 0x4 };

    TWindow(TWindow* parent, const std::string& title = {}, TModule* module = nullptr);
    ~TWindow() override;
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    TWindowAttr Attr;

    // Life cycle.
    virtual bool Create();
    virtual void SetupWindow();
    virtual void CleanupWindow();
    virtual void Destroy(int retVal = 0);
    virtual bool CanClose();
    virtual void CloseWindow(int retVal = 0);
    virtual bool Register() { return true; }

    HWND GetHandle() const { return Handle; }
    bool IsWindow() const { return Handle != nullptr; }
    static TWindow* GetWindowPtr(HWND handle);

    // Messages.
    TResult HandleMessage(TMsgId msg, TParam1 p1 = 0, TParam2 p2 = 0);
    TResult SendMessage(TMsgId msg, TParam1 p1 = 0, TParam2 p2 = 0) { return HandleMessage(msg, p1, p2); }
    void PostMessage(TMsgId msg, TParam1 p1 = 0, TParam2 p2 = 0);
    virtual TResult DefaultProcessing(TMsgId msg, TParam1 p1, TParam2 p2);
    // A command or child notification: the response table, then default handling.
    virtual TResult EvCommand(unsigned id, HWND control, unsigned notifyCode);
    // Asks this window's handlers; false when none answered.
    virtual bool EvCommandEnable(TCommandEnabler& ce);

    // Standard window messages.
    virtual void EvSize(unsigned sizeType, const TSize& size);
    virtual void EvLButtonDown(unsigned modKeys, const TPoint& point);
    virtual void EvLButtonUp(unsigned modKeys, const TPoint& point);
    virtual void EvLButtonDblClk(unsigned modKeys, const TPoint& point);
    virtual void EvRButtonDown(unsigned modKeys, const TPoint& point);
    virtual void EvMouseMove(unsigned modKeys, const TPoint& point);
    virtual void EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags);
    virtual void EvTimer(unsigned timerId);
    virtual void EvClose();
    virtual void EvSetFocus(HWND lostFocus);
    virtual void EvKillFocus(HWND gettingFocus);
    virtual void Paint(TDC& dc, bool erase, const TRect& rect);
    virtual bool IdleAction(long idleCount);

    // Tree.
    TWindow* GetParent() const { return Parent; }
    TModule* GetModule() const { return Module; }
    TApplication* GetApplication() const;
    const std::vector<TWindow*>& GetChildren() const { return Children; }
    TWindow* ChildWithId(int id) const;
    bool IsChild(HWND handle) const;
    HWND GetDlgItem(int id) const;
    int GetId() const { return Attr.Id; }
    void SetFlag(unsigned flag) { Flags |= flag; }
    void ClearFlag(unsigned flag) { Flags &= ~flag; }
    bool IsFlagSet(unsigned flag) const { return (Flags & flag) != 0; }
    // Moves a child object to another parent (before creation).
    void SetParent(TWindow* newParent);

    // Text.
    void SetCaption(const std::string& title);
    std::string GetCaption() const { return Title; }
    std::string GetWindowText() const;
    void SetWindowText(const std::string& text);
    void SetDlgItemText(int id, const std::string& text) const;
    std::string GetDlgItemText(int id) const;
    bool IsDlgButtonChecked(int id) const;
    void CheckDlgButton(int id, bool checked) const;

    // Geometry and state.
    TRect GetClientRect() const;
    TRect GetWindowRect() const;  // screen coordinates
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;
    void MapWindowPoints(HWND to, TPoint* points, int count) const;
    bool MoveWindow(int x, int y, int w, int h, bool repaint = true);
    bool SetWindowPos(HWND insertAfter, int x, int y, int w, int h, unsigned flags);
    bool ShowWindow(int cmd);
    bool IsWindowVisible() const;
    bool IsIconic() const;
    bool EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    void SetFocus();
    void Invalidate(bool erase = true);
    void UpdateWindow();
    void SetCapture();
    void ReleaseCapture();
    bool SetTimer(unsigned id, unsigned milliseconds);
    bool KillTimer(unsigned id);
    enum TCursorShape { ArrowCursor, WaitCursor };
    // The cursor over the window; returns the previous shape.
    TCursorShape SetCursorShape(TCursorShape shape);
    void SetDefaultFont();
    void SetWindowFont(const TFont& font, bool redraw = true);

protected:
    // Builds the platform window under the parent's handle (null for a top-level window).
    virtual HWND CreateHandle(HWND parentHandle);
    // Attaches the object to a platform window made elsewhere (a dialog template's control).
    void AttachHandle(HWND handle);
    void DetachHandle();
    void CreateChildren();
    // Deletes the object once the current message has been handled (unless deleted before).
    void DeleteLater();
    // Whether the window paints itself (its Paint is called on the platform's paint event).
    virtual bool PaintsItself() const { return true; }

    TWindow* Parent;
    std::string Title;
    TModule* Module;
    unsigned Flags = 0;

private:
    friend class TWindowEvents;
    void AddChild(TWindow* child);
    void RemoveChild(TWindow* child);
    void BindStandardEvents();

    HWND Handle = nullptr;
    std::vector<TWindow*> Children;
    std::shared_ptr<TWindow*> Self;         // weak copies outlive the object safely
    std::shared_ptr<int> HandleToken;       // renewed when the handle goes
    std::map<unsigned, std::unique_ptr<wxTimer>> Timers;
    TCursorShape Cursor = ArrowCursor;
};

// Sends a notification (WM_COMMAND with a code) from a control to the window that owns its parent handle.
void NotifyParent(HWND control, unsigned code);
// Connects a control made for a parent handle to the layer's notifications.
void BindChildNotifications(HWND control);

// The top-level windows of the program (the user-interface thread), in the
// platform's order; fn returns false to stop. Windows being destroyed are left out.
void EnumThreadWindows(const std::function<bool(HWND)>& fn);
// Whether the handle names a live window of the program.
bool IsWindowHandle(HWND handle);
bool IsWindowEnabled(HWND handle);
void EnableWindow(HWND handle, bool enable);

// Text of a platform window: an edit's content, otherwise its label.
std::string GetHandleText(HWND handle);
void SetHandleText(HWND handle, const std::string& text);

}  // namespace owl
