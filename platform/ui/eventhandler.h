#pragma once
// Response tables: each class keeps a static table from (message, id, code) to
// a member function, and its Find searches that table and then its bases'.
//
//   bool TMyWindow::Find(owl::TEventInfo& info) {
//       static const owl::TResponseTable table{
//           owl::OnCommand(CM_SAVE, &TMyWindow::CmSave),
//           owl::OnCommandEnable(CM_SAVE, &TMyWindow::CeSave),
//           owl::OnMessage(WM_MYMESSAGE, &TMyWindow::EvMyMessage),
//       };
//       return table.Find(*this, info) || TWindow::Find(info);
//   }

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/ui/defs.h"

namespace owl {

class TCommandEnabler;
class TEventHandler;

using THandlerFn = std::function<TResult(TEventHandler&, TParam1, TParam2)>;

// What is looked up, and the handler found for it.
struct TEventInfo {
    TMsgId Msg = WM_NULL;
    unsigned Id = 0;    // command or control id (commands, enablers, child notifications)
    unsigned Code = 0;  // notification code of a child notification, 0 for commands
    TEventHandler* Object = nullptr;
    const THandlerFn* Handler = nullptr;
};

class TEventHandler {
public:
    virtual ~TEventHandler() = default;

    // Looks for a handler in this object's response table and its bases'.
    virtual bool Find(TEventInfo& info);

    // Finds and calls a handler; false when there is none.
    bool Dispatch(TMsgId msg, unsigned id, unsigned code, TParam1 p1, TParam2 p2, TResult& result);
    bool HasHandler(TMsgId msg, unsigned id, unsigned code = 0);
};

struct TResponseEntry {
    TMsgId Msg;
    unsigned Id;
    unsigned Code;
    bool AnyId;
    THandlerFn Fn;
};

class TResponseTable {
public:
    TResponseTable(std::initializer_list<TResponseEntry> entries) : Entries(entries) {}
    bool Find(TEventHandler& self, TEventInfo& info) const;

private:
    std::vector<TResponseEntry> Entries;
};

template <class C>
C& HandlerObject(TEventHandler& h) {
    return dynamic_cast<C&>(h);
}

// WM_COMMAND with a command id.
template <class C>
TResponseEntry OnCommand(unsigned id, void (C::*fn)()) {
    return {WM_COMMAND, id, 0, false, [fn](TEventHandler& h, TParam1, TParam2) -> TResult {
                (HandlerObject<C>(h).*fn)();
                return 0;
            }};
}

// Command enabler for a command id.
template <class C>
TResponseEntry OnCommandEnable(unsigned id, void (C::*fn)(TCommandEnabler&)) {
    return {WM_COMMAND_ENABLE, id, 0, false, [fn](TEventHandler& h, TParam1, TParam2 p2) -> TResult {
                (HandlerObject<C>(h).*fn)(*reinterpret_cast<TCommandEnabler*>(p2));
                return 0;
            }};
}

// Any message number, the program's own included; the handler's result is the message's.
template <class C>
TResponseEntry OnMessage(TMsgId msg, TResult (C::*fn)(TParam1, TParam2)) {
    return {msg, 0, 0, true, [fn](TEventHandler& h, TParam1 p1, TParam2 p2) -> TResult {
                return (HandlerObject<C>(h).*fn)(p1, p2);
            }};
}

// A notification from the child control with the given id.
template <class C>
TResponseEntry OnChildNotify(unsigned id, unsigned code, void (C::*fn)()) {
    return {WM_COMMAND, id, code, false, [fn](TEventHandler& h, TParam1, TParam2) -> TResult {
                (HandlerObject<C>(h).*fn)();
                return 0;
            }};
}

// A view notification (WM_VIEWNOTIFY with the event number as id).
template <class C>
TResponseEntry OnViewNotify(unsigned event, bool (C::*fn)(TParam2)) {
    return {WM_VIEWNOTIFY, event, 0, false, [fn](TEventHandler& h, TParam1, TParam2 p2) -> TResult {
                return (HandlerObject<C>(h).*fn)(p2) ? 1 : 0;
            }};
}

// Message numbers registered by name, unique in the process (0xC000 upwards).
TMsgId RegisterWindowMessage(const std::string& name);

}  // namespace owl
