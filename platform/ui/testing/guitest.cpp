#include "platform/ui/testing/guitest.h"

#include <wx/dcscreen.h>
#include <wx/wx.h>

#include "platform/ui/modalscript.h"
#include "platform/ui/window.h"
#include "platform/ui/wxhost.h"

namespace owl::uitest {

void GuiTest::SetUpTestSuite() {
    InitPlatform();
    SetUnattended(true);
}

void GuiTest::SetUp() { ClearModalSteps(); }

void GuiTest::TearDown() {
    EXPECT_EQ(PendingModalSteps(), 0) << "scripted steps were left unused";
    ClearModalSteps();
    Pump();
}

void Pump(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

bool Screenshot(TWindow& w, const std::string& pngPath) {
    HWND h = w.GetHandle();
    if (!h)
        return false;
    wxTopLevelWindow* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(h));
    if (!top)
        return false;
    top->Raise();
    top->Update();
    Pump(5);
    wxRect r = top->GetScreenRect();
    wxScreenDC screen;
    wxBitmap bmp(r.width, r.height, 24);
    wxMemoryDC mem(bmp);
    mem.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
    mem.SelectObject(wxNullBitmap);
    return bmp.ConvertToImage().SaveFile(wxString::FromUTF8(pngPath), wxBITMAP_TYPE_PNG);
}

}  // namespace owl::uitest
