#include "platform/ui/wxhost.h"

#include <cstdio>
#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>
#include <cstdlib>

namespace owl {

namespace detail {
int FilterAppEvent(wxEvent& event);
}

namespace {

class TWxApp : public wxApp {
public:
    bool OnInit() override { return true; }
    int FilterEvent(wxEvent& event) override { return detail::FilterAppEvent(event); }
    // Exceptions from handlers reach the caller of the loop instead of ending the program.
    bool OnExceptionInMainLoop() override { throw; }
};

bool started = false;

// A failed wx assertion is a fault of the program: report it and stop, rather
// than open a window that nobody may be there to close.
void AssertHandler(const wxString& file, int line, const wxString& func, const wxString& cond,
                   const wxString& msg) {
    fprintf(stderr, "wx assertion failed: %s (%s) in %s at %s:%d\n", static_cast<const char*>(cond.utf8_str()),
            static_cast<const char*>(msg.utf8_str()), static_cast<const char*>(func.utf8_str()),
            static_cast<const char*>(file.utf8_str()), line);
    abort();
}

}  // namespace

void InitPlatform() {
    if (started)
        return;
    started = true;
    // One theme and no accessibility bus, so that windows look and measure the
    // same on every machine (and GTK does not wait for a bus under Xvfb).
    setenv("GTK_THEME", "Adwaita", 0);
    setenv("NO_AT_BRIDGE", "1", 0);
    // Everything is painted with cairo, never GL; without this GDK loads the
    // GL stack (Mesa, LLVM) when it opens the display, a large part of the start.
    setenv("GDK_GL", "disable", 0);
    static int argc = 1;
    static char name[] = "orbelle";
    static char* argv[] = {name, nullptr};
    wxSetAssertHandler(AssertHandler);
    wxApp::SetInstance(new TWxApp);
    wxEntryStart(argc, argv);
    wxTheApp->CallOnInit();
    // wx's own error reports go to stderr: a log window would be a modal loop
    // nobody asked for. Failures reach the user through the callers' messages.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxTheApp->SetExitOnFrameDelete(false);
    wxImage::AddHandler(new wxPNGHandler);
}

bool PlatformStarted() { return started; }

wxFont MakeFont(const std::string& face, int pointSize, bool bold, bool italic) {
    return wxFont(wxFontInfo(pointSize)
                      .FaceName(ToWx(face))
                      .Bold(bold)
                      .Italic(italic));
}

wxBitmap StockIcon(unsigned idi) {
    wxBitmap bmp(32, 32, 24);
    wxMemoryDC dc(bmp);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    dc.SetPen(*wxBLACK_PEN);
    wxString mark = "!";
    if (idi == 32513) {  // error: a red disc with a cross
        dc.SetBrush(wxBrush(wxColour(220, 40, 40)));
        dc.DrawCircle(16, 16, 14);
        mark = "x";
    } else if (idi == 32514 || idi == 32516) {  // question, information: a blue disc
        dc.SetBrush(wxBrush(wxColour(40, 90, 200)));
        dc.DrawCircle(16, 16, 14);
        mark = idi == 32514 ? "?" : "i";
    } else {  // warning: a yellow triangle
        dc.SetBrush(wxBrush(wxColour(255, 204, 0)));
        wxPoint tri[] = {{16, 2}, {30, 29}, {2, 29}};
        dc.DrawPolygon(3, tri);
    }
    dc.SetFont(MakeFont(DefaultFaceName, 14, true));
    dc.SetTextForeground(idi == 32515 || idi == 0 ? *wxBLACK : *wxWHITE);
    wxSize ext = dc.GetTextExtent(mark);
    dc.DrawText(mark, 16 - ext.x / 2, idi == 32515 || idi == 0 ? 29 - ext.y : 16 - ext.y / 2);
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

wxFont ToWxFont(const TFont& f) {
    // The character height of a LOGFONT is the pixel size of the font.
    int px = std::max(1, std::abs(f.Height));
    // Finding the point size of a pixel size measures text at several sizes,
    // and the program selects the same few fonts thousands of times, so each
    // is made once. Never freed: fonts may still be selected at exit.
    using Key = std::tuple<std::string, int, int, bool>;
    static std::mutex lock;
    static auto* made = new std::map<Key, wxFont>;
    Key key{f.Face, px, f.Weight, f.Italic};
    std::lock_guard<std::mutex> hold(lock);
    auto it = made->find(key);
    if (it == made->end())
        it = made->emplace(std::move(key), wxFont(wxFontInfo(wxSize(0, px))
                                                      .FaceName(wxString::FromUTF8(f.Face))
                                                      .Weight(f.Weight)
                                                      .Italic(f.Italic))).first;
    return it->second;
}

int GetSystemMetrics(int index) {
    wxRect screen = wxGetClientDisplayRect();
    wxSize full = wxGetDisplaySize();
    switch (index) {
    case SM_CXSCREEN: return full.x;
    case SM_CYSCREEN: return full.y;
    case SM_CYCAPTION: {
        // GTK leaves the caption to the window manager; use the usual height when it does not say.
        int cy = wxSystemSettings::GetMetric(wxSYS_CAPTION_Y);
        return cy > 0 ? cy : 23;
    }
    case SM_CXMAXIMIZED: return screen.width;
    case SM_CYMAXIMIZED: return screen.height;
    default: return 0;
    }
}

wxFont DefaultFont() { return MakeFont(DefaultFaceName, DefaultPointSize); }

}  // namespace owl
