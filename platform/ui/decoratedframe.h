#pragma once
// A frame with decorations (tool bars at the top, status bars at the bottom)
// around its client window. A decoration's window id is also a command that
// shows or hides it.

#include <vector>

#include "platform/ui/frame.h"

namespace owl {

class TDecoratedFrame : public virtual TFrameWindow {
public:
    enum TLocation { Top, Bottom };

    TDecoratedFrame(TWindow* parent, const std::string& title, TWindow* clientWnd = nullptr,
                    bool trackMenuSelection = false, TModule* module = nullptr);

    // The decoration becomes a child of the frame.
    virtual void Insert(TWindow& decoration, TLocation location = Top);
    void Layout() override;

    TResult EvCommand(unsigned id, HWND control, unsigned notifyCode) override;
    bool EvCommandEnable(TCommandEnabler& ce) override;
    bool IdleAction(long idleCount) override;
    TWindow* SetClientWindow(TWindow* clientWnd) override;

protected:
    void SetupWindow() override;
    TWindow* DecorationWithId(int id) const;

    struct TDecoration {
        TWindow* Window;
        TLocation Location;
    };
    std::vector<TDecoration> Decorations;
};

}  // namespace owl
