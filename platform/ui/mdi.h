#pragma once
// Multiple documents in one frame. The client shows its children as tabs (the
// platform's form of MDI on GTK); the active tab is the active child.

#include "platform/ui/decoratedframe.h"

namespace owl {

class TMDIChild;

class TMDIClient : public TWindow {
public:
    explicit TMDIClient(TModule* module = nullptr);

    TMDIChild* GetActiveMDIChild() const;
    std::vector<TMDIChild*> GetMDIChildren() const;
    // Closes every child that agrees; false when one refused.
    virtual bool CloseChildren();
    bool CanClose() override;
    // Shows the child's tab.
    void Activate(TMDIChild& child);

    bool Find(TEventInfo& info) override;

protected:
    HWND CreateHandle(HWND parentHandle) override;
    bool PaintsItself() const override { return false; }
    void CmCloseChildren();
};

class TMDIChild : public TFrameWindow {
public:
    TMDIChild(TMDIClient& parent, const std::string& title = {}, TWindow* clientWnd = nullptr,
              bool shrinkToClient = false, TModule* module = nullptr);
    void Destroy(int retVal = 0) override;
    TMDIClient* GetMDIClient() const;
    // A child has no menu bar: its frame's shows the child's menu.
    void UpdateMenuBar() override;

protected:
    HWND CreateHandle(HWND parentHandle) override;
    // A new child is the active one: a menu it was given before joins the frame's.
    void SetupWindow() override;
};

// The frame of an MDI client. Its menu bar shows its menu descriptor merged
// with the active child's (TMenuDescr::Merge). Commands start at the active
// child.
class TMDIFrame : public virtual TFrameWindow {
public:
    TMDIFrame(const std::string& title, TResId menuResId, TMDIClient& clientWnd, TModule* module = nullptr);
    TMDIClient* GetMDIClient() const;
    TWindow* GetCommandTarget() override;

protected:
    TMenuDescr MenuBarDescr() const override;
};

// The decorated frame's bars around an MDI client.
class TDecoratedMDIFrame : public TDecoratedFrame, public TMDIFrame {
public:
    TDecoratedMDIFrame(const std::string& title, TResId menuResId, TMDIClient& clientWnd,
                       bool trackMenuSelection = false, TModule* module = nullptr);
};

inline constexpr unsigned CM_CLOSECHILDREN = 24365;

}  // namespace owl
