#pragma once
// The splash window: the program's picture with a text, in the middle of the
// screen, that closes itself after 5 seconds, at the first key, or when the
// user turns to another program.

#include <memory>
#include <string>

#include "platform/ui/bitmap.h"
#include "platform/ui/dialog.h"

inline constexpr int IDD_SPLASH = 32500;
inline constexpr int IDB_SPLASH = 32501;

class VSplashScreen : public owl::TDialog {
public:
    // The module must hold the picture (bitmap 32501); otherwise this throws.
    VSplashScreen(owl::TWindow* parent, owl::TModule* module, const char* text, const owl::TRect& textRect);

    bool Create() override;
    void SetupWindow() override;
    void CleanupWindow() override;
    void Paint(owl::TDC& dc, bool erase, const owl::TRect& rect) override;
    void EvTimer(unsigned timerId) override;
    void EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;
    void EvKillFocus(owl::HWND gettingFocus) override;
    void EvClose() override;

    const std::string& GetText() const { return text_; }

protected:
    bool PaintsItself() const override { return true; }

private:
    void Place();
    std::unique_ptr<owl::TBitmap> picture_;
    std::string text_;
    owl::TRect textRect_;
    owl::TSize pictureSize_;
};
