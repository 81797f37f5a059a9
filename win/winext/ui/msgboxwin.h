#pragma once
// Message boxes shown as windows of the window layer: the presenter that the
// program installs at start-up.

#include "win/winext/msgboxr.h"

class VWindowMessageBoxPresenter : public VMessageBoxPresenter {
public:
    int Show(os::HWND owner, const std::string& text, const std::string& caption, unsigned style) override;
};

// Installs the window presenter for the whole program (once).
void vInstallWindowMessageBoxes();
