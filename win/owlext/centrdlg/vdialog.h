#pragma once
// The dialog base of the program: registers before it is first made, routes
// its Help button to the main window, and passes owner-drawn size questions to
// the control they are about.

#include "platform/ui/dialog.h"

class VDialog : public owl::TDialog {
public:
    VDialog(owl::TWindow* parent, owl::TResId templ, owl::TModule* module = nullptr);

    bool DialogFunction(owl::TMsgId msg, owl::TParam1 p1, owl::TParam2 p2) override;
    bool Create() override;
    int Execute() override;
    bool Register() override;
    bool Find(owl::TEventInfo& info) override;

    void CmHelp();
    owl::TResult EvMeasureItem(owl::TParam1 controlId, owl::TParam2 item);
    bool IsRegistered() const { return registered_; }

private:
    bool registered_ = false;
};

// VDialog without the Help and owner-drawn handling, for dialogs of libraries.
class TDLLDialog : public owl::TDialog {
public:
    TDLLDialog(owl::TWindow* parent, owl::TResId templ, owl::TModule* module = nullptr);

    bool DialogFunction(owl::TMsgId msg, owl::TParam1 p1, owl::TParam2 p2) override;
    bool Create() override;
    int Execute() override;
    bool Register() override;

private:
    bool registered_ = false;
};
