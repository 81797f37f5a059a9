/*
 * Sends messages to event handlers without any window and checks which response table answers.
 * Dispatch fills the request that Find searches for, in the object's own class first and then in
 * its bases, and a match calls the member function. The return value tells whether a handler was
 * found, and a handler's result comes back through the last argument.
 */
#include "platform/ui/eventhandler.h"

#include <gtest/gtest.h>

#include "platform/ui/commandenabler.h"

namespace {

using namespace owl;

constexpr TMsgId WM_PRIVATE = WM_USER + 30;

class TBase : public TEventHandler {
public:
    bool Find(TEventInfo& info) override {
        // Static, so the table is built once and shared by the objects of the class; passing *this
        // to the search supplies the object.
        static const TResponseTable table{
            OnCommand(100, &TBase::CmBase),
            OnMessage(WM_PRIVATE, &TBase::EvPrivate),
        };
        return table.Find(*this, info) || TEventHandler::Find(info);
    }
    void CmBase() { Log += "base;"; }
    TResult EvPrivate(TParam1 p1, TParam2 p2) { return static_cast<TResult>(p1) + p2; }
    std::string Log;
};

class TDerived : public TBase {
public:
    // Command 100 is in both tables, and the derived entry wins because its table is searched
    // first. The handlers are not virtual.
    bool Find(TEventInfo& info) override {
        static const TResponseTable table{
            OnCommand(100, &TDerived::CmOverride),
            OnCommand(200, &TDerived::CmOwn),
            OnCommandEnable(200, &TDerived::CeOwn),
            OnChildNotify(300, 5, &TDerived::ChildLostFocus),
        };
        return table.Find(*this, info) || TBase::Find(info);
    }
    void CmOverride() { Log += "derived;"; }
    void CmOwn() { Log += "own;"; }
    void CeOwn(TCommandEnabler& ce) { ce.Enable(Allowed); }
    void ChildLostFocus() { Log += "child;"; }
    bool Allowed = false;
};

TEST(ResponseTable, OwnTableFirstThenBases) {
    TDerived d;
    TResult r = 0;
    EXPECT_TRUE(d.Dispatch(WM_COMMAND, 100, 0, 0, 0, r));
    EXPECT_TRUE(d.Dispatch(WM_COMMAND, 200, 0, 0, 0, r));
    // Only the base class's table has this message; 40 + 2 shows that both parameters arrive.
    EXPECT_TRUE(d.Dispatch(WM_PRIVATE, 0, 0, 40, 2, r));
    EXPECT_EQ(r, 42);
    EXPECT_EQ(d.Log, "derived;own;");
    EXPECT_FALSE(d.Dispatch(WM_COMMAND, 999, 0, 0, 0, r));
}

TEST(ResponseTable, ChildNotificationNeedsItsCode) {
    TDerived d;
    TResult r = 0;
    // The id matches but the code is 1 and not 5, so no handler is found.
    EXPECT_FALSE(d.Dispatch(WM_COMMAND, 300, 1, 0, 0, r));
    EXPECT_TRUE(d.Dispatch(WM_COMMAND, 300, 5, 0, 0, r));
    EXPECT_EQ(d.Log, "child;");
}

TEST(ResponseTable, CommandEnablerReachesItsHandler) {
    TDerived d;
    TCommandEnabler ce(200);
    TResult r = 0;
    // The enabler travels as an address in the second parameter, and the handler changes it in
    // place. A true result means the handler was found, not that the command is enabled.
    ASSERT_TRUE(d.Dispatch(WM_COMMAND_ENABLE, 200, 0, 0, reinterpret_cast<TParam2>(&ce), r));
    EXPECT_FALSE(ce.IsEnabled());
    d.Allowed = true;
    d.Dispatch(WM_COMMAND_ENABLE, 200, 0, 0, reinterpret_cast<TParam2>(&ce), r);
    EXPECT_TRUE(ce.IsEnabled());
}

TEST(ResponseTable, RegisteredMessagesAreStablePerName) {
    TMsgId a = RegisterWindowMessage("MRUFILEMESSAGE");
    TMsgId b = RegisterWindowMessage("OTHER");
    // Windows gives registered messages numbers from 0xC000 up, clear of those counted from
    // WM_USER.
    EXPECT_GE(a, 0xC000u);
    EXPECT_NE(a, b);
    EXPECT_EQ(RegisterWindowMessage("MRUFILEMESSAGE"), a);
}

}  // namespace
