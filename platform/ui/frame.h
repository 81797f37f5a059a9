#pragma once
// A frame window: a top-level window with a caption, an optional menu and one
// client window that fills it. Commands from its menu and bars travel from the
// command target up to the frame and then to the application.
// The frame kinds share TFrameWindow as a virtual base, so a class derived
// from one of them names TFrameWindow's constructor itself.

#include <memory>

#include "platform/ui/menudescr.h"
#include "platform/ui/module.h"
#include "platform/ui/window.h"

class wxMenu;

namespace owl {

class TFrameWindow : public TWindow {
public:
    TFrameWindow(TWindow* parent, const std::string& title, TWindow* clientWnd = nullptr,
                 bool shrinkToClient = false, TModule* module = nullptr);
    ~TFrameWindow() override;

    TWindow* GetClientWindow() const { return ClientWnd; }
    virtual TWindow* SetClientWindow(TWindow* clientWnd);  // returns the old client
    // The window where a command's journey starts.
    virtual TWindow* GetCommandTarget();

    // The module's menu resource as the frame's menu descriptor; false when
    // the module has none of that id.
    bool AssignMenu(TResId menuId);
    virtual void SetMenuDescr(const TMenuDescr& menuDescr);
    const TMenuDescr* GetMenuDescr() const { return MenuDescr.get(); }
    // Builds the menu bar again.
    virtual void UpdateMenuBar();

    TResult EvCommand(unsigned id, HWND control, unsigned notifyCode) override;
    bool EvCommandEnable(TCommandEnabler& ce) override;
    bool CanClose() override;
    void Destroy(int retVal = 0) override;
    void SetupWindow() override;
    void EvSize(unsigned sizeType, const TSize& size) override;
    virtual void Layout();

protected:
    HWND CreateHandle(HWND parentHandle) override;
    bool PaintsItself() const override { return false; }
    void BindMenuEvents();
    // What the menu bar shows: the frame's menu (an MDI frame merges its
    // active child's).
    virtual TMenuDescr MenuBarDescr() const;
    // The windows a command visits, target first, ending with this frame.
    std::vector<TWindow*> CommandChain();

    TWindow* ClientWnd;
    bool ShrinkToClient;
    int MenuId = 0;
    std::unique_ptr<TMenuDescr> MenuDescr;
};

}  // namespace owl
