#include "win/owlext/applicat/splash.h"

#include <stdexcept>

#include <wx/wx.h>

#include "indep/except/pointer.h"
#include "platform/ui/application.h"
#include "platform/ui/dc.h"

using namespace owl;

namespace {

constexpr unsigned kCloseTimer = 0;

// Resource 32500: an empty, caption-less pop-up of 161 x 114 dialog units.
TModule& WithResource(TModule* module) {
    TModule& m = module ? *module : ProgramModule();
    if (!m.FindDialog(IDD_SPLASH)) {
        TDialogRes res;
        res.Cx = 161;
        res.Cy = 114;
        res.Popup = true;
        m.AddDialog(IDD_SPLASH, res);
    }
    return m;
}

}  // namespace

VSplashScreen::VSplashScreen(TWindow* parent, TModule* module, const char* text, const TRect& textRect)
    : TDialog(parent, IDD_SPLASH, &WithResource(module)),
      text_(std::string(VXCheckPtr(text, "win/owlext/applicat/applicat", __LINE__, kXKindNullPointer)).substr(0, 127)),
      textRect_(textRect) {
    wxLogNull quiet;
    const std::unique_ptr<TDib> picture = GetModule()->LoadBitmap(IDB_SPLASH);
    if (!picture || !picture->IsOK())
        throw std::runtime_error("the splash picture is missing");
    picture_ = std::make_unique<TBitmap>(*picture);
    pictureSize_ = {picture->Width(), picture->Height()};
    Attr.ExStyle |= WS_EX_TOPMOST;
    SetFlag(wfDeleteOnClose);
}

void VSplashScreen::SetupWindow() {
    TDialog::SetupWindow();
    Place();
    SetTimer(kCloseTimer, 5000);
}

void VSplashScreen::Place() {
    int x = GetSystemMetrics(SM_CXSCREEN) / 2 - pictureSize_.cx / 2;
    int y = GetSystemMetrics(SM_CYSCREEN) / 2 - pictureSize_.cy / 2;
    SetWindowPos(nullptr, x, y, pictureSize_.cx + 1, pictureSize_.cy + 1, SWP_NOZORDER);
}

bool VSplashScreen::Create() {
    if (!TDialog::Create())
        return false;
    // Size, focus and mouse once the window is on the screen (GTK sizes a new window when it shows it).
    Place();
    SetFocus();
    SetCapture();
    return true;
}

void VSplashScreen::CleanupWindow() {
    ReleaseCapture();
    TDialog::CleanupWindow();
}

void VSplashScreen::Paint(TDC& dc, bool, const TRect&) {
    dc.GetWxDC().DrawBitmap(picture_->GetWxBitmap(), 1, 2);
    // Height 9 asked the old raster face for its smallest size; a scalable face
    // draws 9 pixels, too small to read. The letters take the dialogs' size.
    dc.SelectObject(TFont("DejaVu Sans", 16));
    int oldMode = dc.SetBkMode(TRANSPARENT);
    TRect r = textRect_;
    dc.DrawText(text_, r, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
    dc.SetBkMode(oldMode);
    dc.RestoreFont();
}

void VSplashScreen::EvTimer(unsigned) {
    KillTimer(kCloseTimer);
    PostMessage(WM_CLOSE);
}

void VSplashScreen::EvKeyDown(unsigned, unsigned, unsigned) { PostMessage(WM_CLOSE); }

void VSplashScreen::EvKillFocus(HWND gettingFocus) {
    // Another window of the program: the splash keeps the focus; another program: it goes.
    if (gettingFocus && IsWindowHandle(gettingFocus)) {
        SetFocus();
        return;
    }
    TApplication* app = GetApplication();
    TWindow* main = app ? app->GetMainWindow() : nullptr;
    if (main && main->IsWindowVisible())
        PostMessage(WM_CLOSE);
}

void VSplashScreen::EvClose() {
    bool hadFocus = GetHandle() && wxWindow::FindFocus() == GetHandle();
    TApplication* app = GetApplication();
    TWindow* main = app ? app->GetMainWindow() : nullptr;
    Destroy(IDCANCEL);
    if (hadFocus && main && main->IsWindowVisible())
        main->SetFocus();
}
