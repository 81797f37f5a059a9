#pragma once
// Status-bar gadgets: a text gadget whose text is set by message, and a text
// gadget that acts as a command button, enabled through the command enablers.

#include "platform/ui/commandenabler.h"
#include "platform/ui/gadget.h"
#include "platform/ui/window.h"

class TGadgetUpdate : public owl::TTextGadget {
public:
    TGadgetUpdate(int id, TBorderStyle style, TAlign align, int numChars, const char* text);
    // A null text leaves the gadget as it is.
    void SetText(const char* text) override;
};

class TGadgetCommand : public TGadgetUpdate {
public:
    // target: the window that receives the command (not owned, never null).
    TGadgetCommand(owl::TWindow* target, int id, TBorderStyle style, TAlign align, int numChars, const char* text);
    void CommandEnable() override;
    void LButtonDown(unsigned modKeys, const owl::TPoint& point) override;
    owl::TWindow* GetTarget() const { return target_; }

private:
    owl::TWindow* target_;
};

// The enabler a command gadget hands to its target.
class TGadgetCommandEnabler : public owl::TCommandEnabler {
public:
    TGadgetCommandEnabler(owl::HWND receiver, owl::TGadget* gadget);
    void Enable(bool enable = true) override;
    // A command gadget's text is not set through command enabling.
    void SetText(const std::string& text) override;
    void SetCheck(int state) override;

private:
    owl::TGadget* gadget_;
};
