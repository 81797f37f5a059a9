#pragma once
// An edit that tells its parent, by the child-invalid message with its own
// handle, whenever a character is typed and whenever it loses the focus, so
// that the parent checks it at once; each notice can be switched off.

#include "platform/ui/controls.h"

class PNotifyEdit : public owl::TEdit {
public:
    PNotifyEdit(owl::TWindow* parent, int id, const std::string& text, int x, int y, int w, int h,
                unsigned textLimit = 0, bool multiline = false, owl::TModule* module = nullptr);
    PNotifyEdit(owl::TWindow* parent, int resourceId, unsigned textLimit = 0, owl::TModule* module = nullptr);

    void SetupWindow() override;
    void EvKillFocus(owl::HWND gettingFocus) override;
    // A typed character, before the edit takes it.
    void EvChar(unsigned key);

    bool notifyOnChar = true;
    bool notifyOnKillFocus = true;

private:
    void Notify();
};
