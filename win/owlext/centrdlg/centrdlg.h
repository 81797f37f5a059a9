#pragma once
// Places a window in the middle of the main window (or of the screen), below
// a band of two caption heights, and keeps it inside.

#include "platform/ui/window.h"

class VCentreDialog {
public:
    // The window must not be null.
    explicit VCentreDialog(owl::TWindow* window);
    void Centre();

private:
    owl::TWindow* window_;
};
