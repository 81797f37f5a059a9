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

protected:
    HWND CreateHandle(HWND parentHandle) override;
};

class TDecoratedMDIFrame : public TDecoratedFrame {
public:
    TDecoratedMDIFrame(const std::string& title, TResId menuResId, TMDIClient& clientWnd,
                       bool trackMenuSelection = false, TModule* module = nullptr);
    TMDIClient* GetMDIClient() const;
    TWindow* GetCommandTarget() override;
};

inline constexpr unsigned CM_CLOSECHILDREN = 24365;

}  // namespace owl
