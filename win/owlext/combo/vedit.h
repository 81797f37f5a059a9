#pragma once
// An edit that checks its text when it loses the focus, except when the
// focus goes to OK or Cancel: an invalid text records the edit as the field
// to return to and posts WM_CHILDINVALID to the parent, which passes it back;
// the edit then reports the error and takes the focus again.

#include <functional>

#include "platform/ui/controls.h"

class VEdit : public owl::TEdit {
public:
    VEdit(owl::TWindow* parent, int id, const std::string& text, int x, int y, int w, int h, unsigned textLimit = 0,
          bool multiline = false, owl::TModule* module = nullptr);
    VEdit(owl::TWindow* parent, int resourceId, unsigned textLimit = 0, owl::TModule* module = nullptr);
    ~VEdit() override;

    // Whether moving the focus to the control with this id checks the text.
    virtual bool ValidatesOnFocusTo(int controlId);

    void EvKillFocus(owl::HWND gettingFocus) override;
    owl::TResult DefaultProcessing(owl::TMsgId msg, owl::TParam1 p1, owl::TParam2 p2) override;

    // The control id of the program's window that takes the focus; false
    // when the focus leaves the program.
    static bool FocusTargetId(owl::HWND gettingFocus, int& id);
};

// The focus-loss check of a field with a validator: when no field awaits its
// refocus, the focus stays in the program and goes to a control for which
// validatesTo says yes, and isValid says no, the field becomes the pending
// refocus and WM_CHILDINVALID goes to its parent.
void vCheckOnFocusLoss(owl::TWindow& field, owl::HWND gettingFocus, const std::function<bool(int)>& validatesTo,
                       const std::function<bool()>& isValid);
