/*
 * Turns a message into a call of a member function. Dispatch and HasHandler fill a TEventInfo and
 * pass it to the virtual Find, which derived classes answer from their response tables. Dispatch
 * then calls the handler on the object found.
 */
#include "platform/ui/eventhandler.h"

#include <map>

namespace owl {

bool TEventHandler::Find(TEventInfo&) { return false; }

bool TEventHandler::Dispatch(TMsgId msg, unsigned id, unsigned code, TParam1 p1, TParam2 p2,
                             TResult& result) {
    TEventInfo info{msg, id, code, nullptr, nullptr};
    if (!Find(info) || !info.Handler)
        return false;
    result = (*info.Handler)(*info.Object, p1, p2);
    return true;
}

bool TEventHandler::HasHandler(TMsgId msg, unsigned id, unsigned code) {
    TEventInfo info{msg, id, code, nullptr, nullptr};
    return Find(info) && info.Handler;
}

bool TResponseTable::Find(TEventHandler& self, TEventInfo& info) const {
    for (const TResponseEntry& e : Entries) {
        if (e.Msg != info.Msg)
            continue;
        // An AnyId entry matches on the message alone, and the first matching entry wins.
        if (!e.AnyId && (e.Id != info.Id || e.Code != info.Code))
            continue;
        info.Object = &self;
        info.Handler = &e.Fn;
        return true;
    }
    return false;
}

TMsgId RegisterWindowMessage(const std::string& name) {
    static std::map<std::string, TMsgId> registered;
    // The number is worked out before the insertion: the first name gets 0xC000, the second
    // 0xC001, and a known name keeps its own.
    auto [it, added] = registered.try_emplace(name, static_cast<TMsgId>(0xC000 + registered.size()));
    return it->second;
}

}  // namespace owl
