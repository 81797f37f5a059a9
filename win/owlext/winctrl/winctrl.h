#pragma once
// A plain child window that takes the place of a placeholder control of its
// dialog: at set-up it moves onto the placeholder's client area.

#include "platform/ui/window.h"

class TControlWindow : public owl::TWindow {
public:
    // The parent must exist.
    TControlWindow(owl::TWindow* parent, int placeholderId, owl::TModule* module = nullptr);
    void SetupWindow() override;
    int GetPlaceholderId() const { return placeholderId_; }

private:
    int32_t placeholderId_;
};
