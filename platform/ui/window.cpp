/*
 * Gives owl::TWindow objects their behaviour on top of wxWidgets windows. Create makes or finds a
 * platform window and AttachHandle enters it in the registry and binds its events, which then
 * reach the object as virtual calls or through HandleMessage. That tries Dispatch first and falls
 * back to DefaultProcessing. Destroy runs the clean-up, detaches the object and only then destroys
 * the platform window, so the object can outlive its handle. Calls that run later hold weak
 * references, to Self for the object's life and to HandleToken for the handle's.
 */
#include "platform/ui/window.h"

#include <algorithm>
#include <unordered_map>

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/wx.h>

#include "platform/ui/application.h"
#include "platform/ui/commandenabler.h"
#include "platform/ui/dc.h"
#include "platform/ui/eventtrace.h"
#include "platform/ui/wxhost.h"
#include "platform/ui/module.h"
#include "platform/ui/onscreen.h"

namespace owl {

namespace {

// Maps attached handles to their objects without owning either. AttachHandle adds an entry and
// DetachHandle removes it, so GetWindowPtr returns null for a window that has no object.
std::unordered_map<HWND, TWindow*>& Registry() {
    static std::unordered_map<HWND, TWindow*> map;
    return map;
}

// Kept to the end of the process: windows may outlive static destruction.
std::unordered_map<const TWindow*, TEventTrace>& Traces() {
    static auto* map = new std::unordered_map<const TWindow*, TEventTrace>;
    return *map;
}

// The left button held with Ctrl gives 0x1 | 0x8 = 0x9.
unsigned ModKeys(const wxMouseEvent& e) {
    unsigned k = 0;
    if (e.LeftIsDown()) k |= 0x1;
    if (e.RightIsDown()) k |= 0x2;
    if (e.ShiftDown()) k |= 0x4;
    if (e.ControlDown()) k |= 0x8;
    return k;
}

// wx key codes for the keys the system's code names; letters and digits are their ASCII codes.
unsigned VirtualKey(int wxKey) {
    // F5 lies four after F1, so it becomes 0x70 + 4 = 0x74.
    if (wxKey >= WXK_F1 && wxKey <= WXK_F24)
        return 0x70 + static_cast<unsigned>(wxKey - WXK_F1);
    switch (wxKey) {
    case WXK_RETURN: return 0x0D;
    case WXK_ESCAPE: return 0x1B;
    case WXK_TAB: return 0x09;
    case WXK_LEFT: return 0x25;
    case WXK_UP: return 0x26;
    case WXK_RIGHT: return 0x27;
    case WXK_DOWN: return 0x28;
    case WXK_DELETE: return 0x2E;
    // Lower-case letters become capitals, 'a' (97) to 'A' (65); other keys pass through with their
    // wx code.
    default: return wxKey >= 'a' && wxKey <= 'z' ? static_cast<unsigned>(wxKey - 32) : static_cast<unsigned>(wxKey);
    }
}

// Being bound is its whole purpose. It is a named function because Unbind in SetCapture has to
// find the same handler again.
void PointerGrabTakenAway(wxMouseCaptureLostEvent&) {}

}  // namespace

// Binds the platform's events of a handle to the object's virtual handlers,
// through a token that expires when the object lets the handle go.
class TWindowEvents {
public:
    // Needs Handle and HandleToken to be set. The handlers stay bound to the platform window and
    // hold a raw pointer to the object, so each must test live() before using self; once
    // DetachHandle has replaced the token, they all stop calling the object.
    static void Bind(TWindow& w) {
        HWND h = w.Handle;
        std::weak_ptr<int> token = w.HandleToken;
        TWindow* self = &w;
        auto live = [token]() { return !token.expired(); };

        h->Bind(wxEVT_DESTROY, [live, self, h](wxWindowDestroyEvent& e) {
            e.Skip();
            // Destroy events travel up from child windows too, so without the comparison the end
            // of a child would detach its parent.
            if (live() && e.GetEventObject() == h)
                self->DetachHandle();
        });
        h->Bind(wxEVT_SIZE, [live, self](wxSizeEvent& e) {
            e.Skip();
            if (live()) {
                TEventTrace& trace = Traces()[self];
                ++trace.Sizes;
                // The trace records the whole size from the event, while EvSize gets the client
                // area.
                trace.SizedTo = TSize{e.GetSize().x, e.GetSize().y};
                wxSize s = self->Handle->GetClientSize();
                self->EvSize(0, TSize{s.x, s.y});
            }
        });
        auto mouse = [live, self](void (TWindow::*fn)(unsigned, const TPoint&)) {
            return [live, self, fn](wxMouseEvent& e) {
                // Skipping lets the platform do its own work with the click, such as moving the
                // focus. The call through the member pointer is virtual, so it reaches overrides.
                e.Skip();
                if (live())
                    (self->*fn)(ModKeys(e), TPoint{e.GetX(), e.GetY()});
            };
        };
        h->Bind(wxEVT_LEFT_DOWN, mouse(&TWindow::EvLButtonDown));
        h->Bind(wxEVT_LEFT_UP, mouse(&TWindow::EvLButtonUp));
        h->Bind(wxEVT_LEFT_DCLICK, mouse(&TWindow::EvLButtonDblClk));
        h->Bind(wxEVT_RIGHT_DOWN, mouse(&TWindow::EvRButtonDown));
        h->Bind(wxEVT_MOTION, mouse(&TWindow::EvMouseMove));
        h->Bind(wxEVT_KEY_DOWN, [live, self](wxKeyEvent& e) {
            e.Skip();
            // Goes through HandleMessage rather than straight to EvKeyDown, so that a Dispatch
            // entry for WM_KEYDOWN gets the key first.
            if (live())
                self->HandleMessage(WM_KEYDOWN, VirtualKey(e.GetKeyCode()), 1);
        });
        h->Bind(wxEVT_SET_FOCUS, [live, self](wxFocusEvent& e) {
            e.Skip();
            if (live())
                self->EvSetFocus(e.GetWindow());
        });
        h->Bind(wxEVT_KILL_FOCUS, [live, self](wxFocusEvent& e) {
            e.Skip();
            if (live())
                self->EvKillFocus(e.GetWindow());
        });
        if (h->IsTopLevel()) {
            h->Bind(wxEVT_CLOSE_WINDOW, [live, self](wxCloseEvent& e) {
                if (!live()) {
                    e.Skip();
                    return;
                }
                // The veto tells wx that the window stays. Whether it really closes is decided by
                // the WM_CLOSE below, which by default runs EvClose, CloseWindow, CanClose and, if
                // nothing objects, Destroy.
                if (e.CanVeto())
                    e.Veto();
                self->HandleMessage(WM_CLOSE);
            });
        }
        // PaintsItself is asked once, at binding; a later change of its answer has no effect on
        // this handle.
        h->Bind(wxEVT_PAINT, [live, self, paints = w.PaintsItself()](wxPaintEvent& e) {
            if (!live()) {
                e.Skip();
                return;
            }
            wxSize s = self->Handle->GetClientSize();
            TEventTrace& trace = Traces()[self];
            ++trace.Paints;
            trace.PaintedSize = TSize{s.x, s.y};
            if (!paints) {
                e.Skip();  // the platform paints it
                return;
            }
            wxPaintDC pdc(self->Handle);
            if (!pdc.IsOk())
                return;
            TDC dc(pdc);
            wxRect r = self->Handle->GetUpdateClientRect();
            // Turns position and size into edges: an update area at 10, 20 of size 30 by 40
            // becomes the rectangle 10, 20, 40, 60.
            self->Paint(dc, true, TRect{r.x, r.y, r.x + r.width, r.y + r.height});
        });
        // Commands and notifications of the controls made directly in this window.
        auto notify = [live, self, h](unsigned code) {
            return [live, self, h, code](wxCommandEvent& e) {
                auto* src = dynamic_cast<wxWindow*>(e.GetEventObject());
                // Command events climb from a control through its ancestors. Taking only those of
                // direct children keeps an outer window from reporting the same click again; the
                // rest are skipped so that they can travel on.
                if (!live() || !src || src == h || src->GetParent() != h) {
                    e.Skip();
                    return;
                }
                self->HandleMessage(WM_COMMAND, MakeParam1(static_cast<unsigned>(e.GetId()), code),
                                    reinterpret_cast<TParam2>(src));
            };
        };
        h->Bind(wxEVT_BUTTON, notify(BN_CLICKED));
        h->Bind(wxEVT_CHECKBOX, notify(BN_CLICKED));
        h->Bind(wxEVT_RADIOBUTTON, notify(BN_CLICKED));
        h->Bind(wxEVT_LISTBOX, notify(LBN_SELCHANGE));
        h->Bind(wxEVT_LISTBOX_DCLICK, notify(LBN_DBLCLK));
        h->Bind(wxEVT_COMBOBOX, notify(CBN_SELCHANGE));
        h->Bind(wxEVT_TEXT, notify(EN_CHANGE));
    }
};

// Self holds a pointer to the object itself, so a queued call with a weak copy can tell whether
// the object still exists. HandleToken does the same for one attachment of a handle. A parent, if
// given, takes ownership, as its destructor deletes its children.
TWindow::TWindow(TWindow* parent, const std::string& title, TModule* module)
    : Parent(parent), Title(title), Module(module), Self(std::make_shared<TWindow*>(this)),
      HandleToken(std::make_shared<int>(0)) {
    if (!Module)
        Module = parent ? parent->GetModule() : &ProgramModule();
    if (Parent)
        Parent->AddChild(this);
}

TWindow::~TWindow() {
    // Virtual calls made from here no longer reach derived classes, so a derived CleanupWindow
    // runs only if Destroy was called earlier. If Destroy queues a DeleteLater, that call finds
    // Self expired and does nothing.
    if (Handle)
        Destroy();
    // Children first, then this object's place in its parent.
    while (!Children.empty()) {
        TWindow* child = Children.back();
        delete child;  // removes itself from Children
    }
    if (Parent)
        Parent->RemoveChild(this);
    // A new window may get the same address and would otherwise start with this one's counts.
    Traces().erase(this);
}

TEventTrace GetEventTrace(const TWindow& w) {
    // Uses find rather than operator[], so that asking about a window adds no entry.
    auto it = Traces().find(&w);
    return it == Traces().end() ? TEventTrace{} : it->second;
}

void TWindow::AddChild(TWindow* child) { Children.push_back(child); }

void TWindow::RemoveChild(TWindow* child) {
    Children.erase(std::remove(Children.begin(), Children.end(), child), Children.end());
}

// Moves the object between the lists of children, and with it the ownership; the platform window
// keeps the parent it was created in.
void TWindow::SetParent(TWindow* newParent) {
    if (Parent)
        Parent->RemoveChild(this);
    Parent = newParent;
    if (Parent)
        Parent->AddChild(this);
}

TApplication* TWindow::GetApplication() const { return TApplication::Current(); }

TWindow* TWindow::GetWindowPtr(HWND handle) {
    auto it = Registry().find(handle);
    return it == Registry().end() ? nullptr : it->second;
}

HWND TWindow::CreateHandle(HWND parentHandle) {
    // wxWANTS_CHARS makes wx deliver keys such as Tab and Enter to the window instead of using
    // them for navigation.
    long style = wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS;
    if (Attr.Style & WS_BORDER)
        style |= wxBORDER_SIMPLE;
    else
        style |= wxBORDER_NONE;
    // -1 is wx's mark for a default size, so a width or height of zero or less leaves the choice
    // to the platform.
    wxSize size(Attr.W > 0 ? Attr.W : -1, Attr.H > 0 ? Attr.H : -1);
    if (!parentHandle) {
        auto* f = new wxFrame(nullptr, Attr.Id ? Attr.Id : wxID_ANY, wxString::FromUTF8(Title),
                              wxPoint(Attr.X, Attr.Y), size);
        return f;
    }
    auto* w = new wxWindow(parentHandle, Attr.Id ? Attr.Id : wxID_ANY, wxPoint(Attr.X, Attr.Y), size, style);
    // Tells wx not to erase the background before painting, which avoids flicker but leaves the
    // paint handler to cover the whole area.
    w->SetBackgroundStyle(wxBG_STYLE_PAINT);
    return w;
}

// Gives the object a window, once: a second call returns true and changes nothing. The handle is
// attached before SetupWindow because the children are created there and need it as their parent.
// False means that no window could be found or made, or that SetupWindow lost it again.
bool TWindow::Create() {
    if (Handle)
        return true;
    Register();
    if (IsFlagSet(wfFromResource)) {
        // A resource control already exists inside the parent's window and is only looked up.
        // FindWindow also tests the window it is called on, so a match with the parent itself is
        // refused.
        HWND found = Parent && Parent->Handle ? Parent->Handle->FindWindow(Attr.Id) : nullptr;
        if (!found || found == Parent->Handle)
            return false;
        AttachHandle(found);
    } else {
        HWND parentHandle = Parent ? Parent->Handle : nullptr;
        // A WS_CHILD window cannot exist before its parent's; other windows go on with a null
        // parent handle.
        if (Parent && !parentHandle && (Attr.Style & WS_CHILD))
            return false;
        HWND h = CreateHandle(parentHandle);
        if (!h)
            return false;
        AttachHandle(h);
        if (!h->IsTopLevel())
            BindChildNotifications(h);
    }
    if (!Handle->IsTopLevel() || Handle->GetParent() == nullptr)
        SetDefaultFont();
    if (Attr.Style & WS_DISABLED)
        Handle->Disable();
    // SetupWindow may destroy the window, for which reason Handle is tested again below. Top-level
    // windows are not shown here, and resource controls keep the visibility they have.
    SetupWindow();
    if (Handle && !Handle->IsTopLevel() && !IsFlagSet(wfFromResource))
        Handle->Show((Attr.Style & WS_VISIBLE) != 0);
    return Handle != nullptr;
}

void TWindow::AttachHandle(HWND handle) {
    Handle = handle;
    // Entry and handle come first: Bind reads Handle, and events arriving later may look the
    // object up by it.
    Registry()[handle] = this;
    TWindowEvents::Bind(*this);
}

// Lets go of the handle without destroying the platform window. Children are detached first, since
// their windows go with this one. A second call returns at once, so both Destroy and the destroy
// event may lead here.
void TWindow::DetachHandle() {
    if (!Handle)
        return;
    for (TWindow* child : Children)
        child->DetachHandle();
    Timers.clear();
    auto it = Registry().find(Handle);
    // The entry is removed only if it still names this object, so that another object attached to
    // the same handle since then stays registered.
    if (it != Registry().end() && it->second == this)
        Registry().erase(it);
    Handle = nullptr;
    // Drops the last strong reference to the old token, which silences the event handlers and
    // timers bound under it; the new one serves the next handle.
    HandleToken = std::make_shared<int>(0);
}

void TWindow::SetDefaultFont() {
    if (Handle)
        Handle->SetFont(DefaultFont());
}

TWindow::TCursorShape TWindow::SetCursorShape(TCursorShape shape) {
    // Returns the previous shape so that a caller can put it back afterwards.
    TCursorShape old = Cursor;
    Cursor = shape;
    if (Handle)
        Handle->SetCursor(wxCursor(shape == WaitCursor ? wxCURSOR_WAIT : wxCURSOR_ARROW));
    return old;
}

void TWindow::SetWindowFont(const TFont& font, bool redraw) {
    if (!Handle)
        return;
    Handle->SetFont(ToWxFont(font));
    if (redraw)
        Handle->Refresh();
}

void TWindow::SetupWindow() { CreateChildren(); }

void TWindow::CreateChildren() {
    // Copy: a child's set-up may add children.
    std::vector<TWindow*> list = Children;
    for (TWindow* child : list) {
        if (!child->Handle && !child->IsFlagSet(wfNoAutoCreate))
            child->Create();
    }
}

void TWindow::CleanupWindow() {}

// Clean-up comes first, while the handles still work. Detaching before the platform window is
// destroyed means that its destroy event finds the token expired and calls nothing. The result
// value is not used at this level.
void TWindow::Destroy(int) {
    if (!Handle)
        return;
    for (TWindow* child : Children)
        if (child->Handle)
            child->CleanupWindow();
    CleanupWindow();
    HWND h = Handle;
    DetachHandle();
    if (h->IsTopLevel()) {
        h->Hide();
        h->Destroy();  // deleted when the program next idles
    } else {
        h->Destroy();
    }
    // The handle is already gone at this point; this concerns the object, which must not be
    // deleted while its own method is running.
    if (IsFlagSet(wfDeleteOnClose))
        DeleteLater();
}

void TWindow::DeleteLater() {
    // Deletion waits for the event loop, because the caller may still be inside one of this
    // object's methods. If two calls are queued, the second finds the weak pointer empty and does
    // not delete again.
    std::weak_ptr<TWindow*> self = Self;
    wxTheApp->CallAfter([self]() {
        if (auto p = self.lock())
            delete *p;
    });
}

// The first child to refuse stops the search, so later children may not be asked. Children without
// a window have no say.
bool TWindow::CanClose() {
    for (TWindow* child : Children)
        if (child->Handle && !child->CanClose())
            return false;
    return true;
}

void TWindow::CloseWindow(int retVal) {
    if (CanClose())
        Destroy(retVal);
}

// Commands and enable requests leave for their own virtual handlers before the general lookup, so
// an override such as TForm::EvCommand sees them first. With id 100 and code 5 packed by
// MakeParam1, LoWord gives 100 and HiWord 5. Anything else goes to Dispatch, and to
// DefaultProcessing if no entry takes it.
TResult TWindow::HandleMessage(TMsgId msg, TParam1 p1, TParam2 p2) {
    if (msg == WM_COMMAND)
        return EvCommand(LoWord(p1), reinterpret_cast<HWND>(p2), HiWord(p1));
    if (msg == WM_COMMAND_ENABLE)
        return EvCommandEnable(*reinterpret_cast<TCommandEnabler*>(p2)) ? 1 : 0;
    TResult r = 0;
    // A view notification is looked up by its event number.
    unsigned id = msg == WM_VIEWNOTIFY ? static_cast<unsigned>(p1) : 0;
    if (Dispatch(msg, id, 0, p1, p2, r))
        return r;
    return DefaultProcessing(msg, p1, p2);
}

void TWindow::PostMessage(TMsgId msg, TParam1 p1, TParam2 p2) {
    std::weak_ptr<TWindow*> self = Self;
    // A window closed before the message comes has no handle: it is dropped,
    // as the system drops messages of destroyed windows.
    wxTheApp->CallAfter([self, msg, p1, p2]() {
        if (auto p = self.lock(); p && (*p)->Handle)
            (*p)->HandleMessage(msg, p1, p2);
    });
}

TResult TWindow::DefaultProcessing(TMsgId msg, TParam1 p1, TParam2 p2) {
    switch (msg) {
    case WM_CLOSE:
        EvClose();
        return 0;
    case WM_SETTEXT:
        // The text travels as a pointer cast to a number, so with PostMessage it must stay alive
        // until the message is handled. Null clears the caption.
        SetCaption(p2 ? reinterpret_cast<const char*>(p2) : "");
        return 1;
    case WM_TIMER:
        EvTimer(static_cast<unsigned>(p1));
        return 0;
    case WM_KEYDOWN:
        EvKeyDown(static_cast<unsigned>(p1), 1, 0);
        return 0;
    default:
        return 0;
    }
}

// Returns 0 both when no entry matches and when a handler itself answers 0; callers cannot tell
// the two apart.
TResult TWindow::EvCommand(unsigned id, HWND control, unsigned notifyCode) {
    TResult r = 0;
    Dispatch(WM_COMMAND, id, notifyCode, MakeParam1(id, notifyCode), reinterpret_cast<TParam2>(control), r);
    return r;
}

// True means that an entry handled the request, not that the command is enabled; that answer is
// left in ce.
bool TWindow::EvCommandEnable(TCommandEnabler& ce) {
    TResult r = 0;
    return Dispatch(WM_COMMAND_ENABLE, ce.GetId(), 0, 0, reinterpret_cast<TParam2>(&ce), r);
}

void TWindow::EvSize(unsigned, const TSize&) {}
void TWindow::EvLButtonDown(unsigned, const TPoint&) {}
void TWindow::EvLButtonUp(unsigned, const TPoint&) {}
void TWindow::EvLButtonDblClk(unsigned, const TPoint&) {}
void TWindow::EvRButtonDown(unsigned, const TPoint&) {}
void TWindow::EvMouseMove(unsigned, const TPoint&) {}
void TWindow::EvKeyDown(unsigned, unsigned, unsigned) {}
void TWindow::EvTimer(unsigned) {}
void TWindow::EvClose() { CloseWindow(); }
void TWindow::EvSetFocus(HWND) {}
void TWindow::EvKillFocus(HWND) {}
void TWindow::Paint(TDC&, bool, const TRect&) {}

bool TWindow::IdleAction(long idleCount) {
    bool more = false;
    std::vector<TWindow*> list = Children;
    for (TWindow* child : list)
        if (child->Handle)
            more = child->IdleAction(idleCount) || more;
    return more;
}

// Searches the child objects, with or without windows. GetDlgItem searches the platform's windows
// instead, and so also finds controls that have no object.
TWindow* TWindow::ChildWithId(int id) const {
    for (TWindow* child : Children)
        if (child->Attr.Id == id)
            return child;
    return nullptr;
}

bool TWindow::IsChild(HWND handle) const {
    if (!Handle || !handle)
        return false;
    // Starts at the handle's parent, so a window is not its own child; grandchildren count.
    for (HWND p = handle->GetParent(); p; p = p->GetParent())
        if (p == Handle)
            return true;
    return false;
}

HWND TWindow::GetDlgItem(int id) const {
    if (!Handle)
        return nullptr;
    for (wxWindow* c : Handle->GetChildren())
        if (c->GetId() == id)
            return c;
    return nullptr;
}

void TWindow::SetCaption(const std::string& title) {
    // Title is kept in step even while a window exists. SetWindowText changes Title only when
    // there is none.
    Title = title;
    if (Handle)
        SetHandleText(Handle, title);
}

std::string TWindow::GetWindowText() const { return Handle ? GetHandleText(Handle) : Title; }

void TWindow::SetWindowText(const std::string& text) {
    if (Handle)
        SetHandleText(Handle, text);
    else
        Title = text;
}

void TWindow::SetDlgItemText(int id, const std::string& text) const {
    if (HWND h = GetDlgItem(id))
        SetHandleText(h, text);
}

std::string TWindow::GetDlgItemText(int id) const {
    HWND h = GetDlgItem(id);
    return h ? GetHandleText(h) : std::string();
}

bool TWindow::IsDlgButtonChecked(int id) const {
    // A missing control gives null, on which both casts fail, so it counts as unchecked.
    HWND h = GetDlgItem(id);
    if (auto* cb = dynamic_cast<wxCheckBox*>(h))
        return cb->GetValue();
    if (auto* rb = dynamic_cast<wxRadioButton*>(h))
        return rb->GetValue();
    return false;
}

// SetValue raises no wx event, so no BN_CLICKED reaches the parent from here.
void TWindow::CheckDlgButton(int id, bool checked) const {
    HWND h = GetDlgItem(id);
    if (auto* cb = dynamic_cast<wxCheckBox*>(h))
        cb->SetValue(checked);
    else if (auto* rb = dynamic_cast<wxRadioButton*>(h))
        rb->SetValue(checked);
}

TRect TWindow::GetClientRect() const {
    if (!Handle)
        return {};
    wxSize s = Handle->GetClientSize();
    return {0, 0, s.x, s.y};
}

TRect TWindow::GetWindowRect() const {
    if (!Handle)
        return {};
    // A top-level window's own place is on the screen already; asking the
    // platform to map it fails (and says so) while the window is not shown.
    wxRect r = Handle->IsTopLevel() ? Handle->GetRect() : Handle->GetScreenRect();
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

TPoint TWindow::ClientToScreen(TPoint p) const {
    if (!Handle)
        return p;
    wxPoint q = Handle->ClientToScreen(wxPoint(p.x, p.y));
    return {q.x, q.y};
}

TPoint TWindow::ScreenToClient(TPoint p) const {
    if (!Handle)
        return p;
    wxPoint q = Handle->ScreenToClient(wxPoint(p.x, p.y));
    return {q.x, q.y};
}

// Goes by way of the screen. With this client area at 100, 50 and the target's at 30, 20, the
// point 5, 5 becomes 105, 55 and then 75, 35. A null target leaves the points in screen
// coordinates.
void TWindow::MapWindowPoints(HWND to, TPoint* points, int count) const {
    for (int i = 0; i < count; ++i) {
        TPoint s = ClientToScreen(points[i]);
        if (to) {
            wxPoint q = to->ScreenToClient(wxPoint(s.x, s.y));
            s = {q.x, q.y};
        }
        points[i] = s;
    }
}

bool TWindow::MoveWindow(int x, int y, int w, int h, bool repaint) {
    if (!Handle)
        return false;
    // Without the flag wx reads -1 as "leave as it is"; with it, a window can really be placed at
    // -1.
    Handle->SetSize(x, y, w, h, wxSIZE_ALLOW_MINUS_ONE);
    if (repaint)
        Handle->Refresh();
    return true;
}

bool TWindow::SetWindowPos(HWND insertAfter, int x, int y, int w, int h, unsigned flags) {
    if (!Handle)
        return false;
    // Starts from the present rectangle, so SWP_NOMOVE or SWP_NOSIZE keeps that half of it and the
    // x, y or w, h passed in is ignored.
    wxRect r = Handle->GetRect();
    if (!(flags & SWP_NOMOVE))
        r.SetPosition(wxPoint(x, y));
    if (!(flags & SWP_NOSIZE))
        r.SetSize(wxSize(w, h));
    Handle->SetSize(r, wxSIZE_ALLOW_MINUS_ONE);
    // Only a null insertAfter raises the window; any other value leaves the stacking order alone.
    if (!(flags & SWP_NOZORDER) && insertAfter == nullptr)
        Handle->Raise();
    if (!(flags & SWP_NOREDRAW))
        Handle->Refresh();
    return true;
}

// Returns whether the window was shown before, not whether the call worked. Without a handle the
// wish is kept in Attr.Style, where Create picks it up for child windows.
bool TWindow::ShowWindow(int cmd) {
    if (!Handle) {
        if (cmd == SW_HIDE)
            Attr.Style &= ~WS_VISIBLE;
        else
            Attr.Style |= WS_VISIBLE;
        return false;
    }
    bool was = Handle->IsShown();
    if (cmd == SW_HIDE) {
        Handle->Hide();
    } else {
        if (cmd == SW_RESTORE)
            if (auto* tlw = dynamic_cast<wxTopLevelWindow*>(Handle))
                tlw->Iconize(false);
        Handle->Show();
    }
    return was;
}

bool TWindow::IsWindowVisible() const { return Handle && Handle->IsShownOnScreen(); }

bool TWindow::IsIconic() const {
    auto* tlw = dynamic_cast<wxTopLevelWindow*>(Handle);
    return tlw && tlw->IsIconized();
}

bool TWindow::EnableWindow(bool enable) {
    if (!Handle)
        return false;
    // Tells whether the window was disabled before the call. IsThisEnabled looks at the window's
    // own state, so a disabled parent does not count.
    bool wasDisabled = !Handle->IsThisEnabled();
    Handle->Enable(enable);
    return wasDisabled;
}

bool TWindow::IsWindowEnabled() const { return Handle && Handle->IsThisEnabled(); }

void TWindow::SetFocus() {
    if (Handle)
        Handle->SetFocus();
}

void TWindow::Invalidate(bool erase) {
    if (Handle)
        Handle->Refresh(erase);
}

void TWindow::UpdateWindow() {
    if (Handle)
        Handle->Update();
}

void TWindow::SetCapture() {
    // GTK can only capture for a window on the screen, once the display has
    // made it; wx takes a refused grab for a fault of the program.
    if (Handle && Handle->IsShownOnScreen() && CanGrabPointer(*Handle) && !Handle->HasCapture()) {
        // The display may take the pointer away (another program's grab, a
        // menu); the window goes on without it, and wx must be told it heard.
        Handle->Unbind(wxEVT_MOUSE_CAPTURE_LOST, &PointerGrabTakenAway);
        // Together with the Unbind before it, this keeps a single binding however often the
        // pointer is captured.
        Handle->Bind(wxEVT_MOUSE_CAPTURE_LOST, &PointerGrabTakenAway);
        Handle->CaptureMouse();
    }
}

void TWindow::ReleaseCapture() {
    // wx treats releasing a capture that the window does not hold as a program error, so the test
    // is needed.
    if (Handle && Handle->HasCapture())
        Handle->ReleaseMouse();
}

// Starts a repeating timer that sends WM_TIMER with this id until KillTimer or DetachHandle ends
// it. Setting an id already in use replaces its timer, since the assignment to the map destroys
// the old one.
bool TWindow::SetTimer(unsigned id, unsigned milliseconds) {
    if (!Handle)
        return false;
    auto timer = std::make_unique<wxTimer>();
    std::weak_ptr<int> token = HandleToken;
    timer->Bind(wxEVT_TIMER, [this, token, id](wxTimerEvent&) {
        if (!token.expired())
            HandleMessage(WM_TIMER, id, 0);
    });
    timer->Start(static_cast<int>(milliseconds));
    Timers[id] = std::move(timer);
    return true;
}

bool TWindow::KillTimer(unsigned id) {
    auto it = Timers.find(id);
    if (it == Timers.end())
        return false;
    it->second->Stop();
    // The timer may be the one whose event is being handled: let it go later.
    wxTimer* t = it->second.release();
    // The entry no longer owns the timer, so erasing it leaves the object alive for the deferred
    // delete.
    Timers.erase(it);
    wxTheApp->CallAfter([t]() { delete t; });
    return true;
}

void EnumThreadWindows(const std::function<bool(HWND)>& fn) {
    // Walks a copy, because fn may open or close windows and so change wx's list. Windows on their
    // way out are passed over, and fn ends the walk by returning false.
    std::vector<HWND> list(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
    for (HWND h : list)
        if (!h->IsBeingDeleted() && !wxPendingDelete.Member(h) && !fn(h))
            return;
}

namespace {
// Searches the live windows for the handle without touching it: it may be stale.
bool Contains(HWND root, HWND handle) {
    if (root == handle)
        return true;
    for (wxWindow* child : root->GetChildren())
        if (Contains(child, handle))
            return true;
    return false;
}
}  // namespace

// Compares addresses and does not dereference the handle, so a pointer to a deleted window may be
// passed. The walk covers the trees of all listed top-level windows and stops at the first match.
bool IsWindowHandle(HWND handle) {
    if (!handle)
        return false;
    bool found = false;
    EnumThreadWindows([&](HWND top) {
        found = Contains(top, handle);
        return !found;
    });
    return found;
}

bool IsWindowEnabled(HWND handle) { return IsWindowHandle(handle) && handle->IsThisEnabled(); }

void EnableWindow(HWND handle, bool enable) {
    if (IsWindowHandle(handle))
        handle->Enable(enable);
}

void NotifyParent(HWND control, unsigned code) {
    if (!control || !control->GetParent())
        return;
    // The control itself needs no object, but its parent must have one, or the notification goes
    // nowhere.
    if (TWindow* owner = TWindow::GetWindowPtr(control->GetParent()))
        owner->HandleMessage(WM_COMMAND, MakeParam1(static_cast<unsigned>(control->GetId()), code),
                             reinterpret_cast<TParam2>(control));
}

// Focus events do not climb to the parent as command events do, so this has to be bound on the
// control itself. Kinds of control other than these three leave code at 0 and get no handler.
void BindChildNotifications(HWND control) {
    unsigned code = 0;
    if (dynamic_cast<wxTextCtrl*>(control) || dynamic_cast<wxComboBox*>(control))
        code = EN_KILLFOCUS;
    else if (dynamic_cast<wxListBox*>(control))
        code = LBN_KILLFOCUS;
    if (!code)
        return;
    control->Bind(wxEVT_KILL_FOCUS, [control, code](wxFocusEvent& e) {
        e.Skip();
        NotifyParent(control, code);
    });
}

std::string GetHandleText(HWND handle) {
    // The file and folder dialogs are top-level windows as well, so they must be tested before the
    // general case, which would return the title instead of the message. The handle must not be
    // null.
    if (auto* f = dynamic_cast<wxFileDialog*>(handle))
        return f->GetMessage().utf8_string();
    if (auto* d = dynamic_cast<wxDirDialog*>(handle))
        return d->GetMessage().utf8_string();
    if (auto* t = dynamic_cast<wxTextCtrl*>(handle))
        return t->GetValue().utf8_string();
    if (auto* c = dynamic_cast<wxComboBox*>(handle))
        return c->GetValue().utf8_string();
    if (auto* tlw = dynamic_cast<wxTopLevelWindow*>(handle))
        return tlw->GetTitle().utf8_string();
    return handle->GetLabel().utf8_string();
}

void SetHandleText(HWND handle, const std::string& text) {
    // ChangeValue, unlike SetValue, raises no text event, so text set from code sends no
    // EN_CHANGE. SetLabelText shows an ampersand as it stands, whereas SetLabel takes it as the
    // mark of a shortcut key.
    wxString s = wxString::FromUTF8(text);
    if (auto* t = dynamic_cast<wxTextCtrl*>(handle))
        t->ChangeValue(s);
    else if (auto* c = dynamic_cast<wxComboBox*>(handle))
        c->ChangeValue(s);
    else if (auto* tlw = dynamic_cast<wxTopLevelWindow*>(handle))
        tlw->SetTitle(s);
    else if (auto* st = dynamic_cast<wxStaticText*>(handle))
        st->SetLabelText(s);
    else
        handle->SetLabel(s);
}

}  // namespace owl
