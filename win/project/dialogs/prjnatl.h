#pragma once
// The national grid pages: double stereographic and Krovak with their
// fields, New Zealand and EOV with fixed parameters only, and the Swiss page
// choosing LV03 or LV95 (each with its own datum).

#include "win/project/dialogs/prjpage.h"

class VProjectionDOUBLEDPage : public VProjectionDPage {
public:
    using VProjectionDPage::VProjectionDPage;
};

class VProjectionNZDPage : public VProjectionDPage {
public:
    using VProjectionDPage::VProjectionDPage;
};

class VProjectionHEOVDPage : public VProjectionDPage {
public:
    using VProjectionDPage::VProjectionDPage;
};

// Krovak's angles are shown, never edited; its scale and shifts are.
class VProjectionKROVAKDPage : public VProjectionDPage {
public:
    using VProjectionDPage::VProjectionDPage;
    void ShowState() override;
};

class VProjectionSWISSLVDPage : public VProjectionDPage {
public:
    using VProjectionDPage::VProjectionDPage;
    void ShowState() override;
    owl::TResult EvCommand(unsigned id, owl::HWND control, unsigned notifyCode) override;

    static void AddControls(owl::TDialogRes& res, int y);
};
