#include "platform/ui/testing/guitest.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <typeinfo>
#include <vector>

#include <wx/evtloop.h>
#include <wx/wx.h>

#include <gtk/gtk.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/ui/eventtrace.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/window.h"
#include "platform/ui/wxhost.h"

namespace owl::uitest {

namespace {

// Far beyond what a loaded machine needs: reaching it means the state never came.
constexpr auto kGiveUpAfter = std::chrono::seconds(60);

// Handles what is due; when nothing was, sleeps until the next event (or a
// short while, so that the caller's condition is looked at again).
void ProcessEvents() {
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    wxEventLoopBase* active = wxEventLoopBase::GetActive();
    if (active) {
        active->DispatchTimeout(10);
    } else {
        wxGUIEventLoop loop;
        wxEventLoopActivator activate(&loop);
        loop.DispatchTimeout(10);
    }
}

wxSize Size(const TSize& s) { return {s.cx, s.cy}; }

bool NonEmpty(const wxSize& s) { return s.x > 0 && s.y > 0; }

// The platform has applied the top-level's size: its last size event reported it.
bool TopLevelSettled(wxWindow* top) {
    if (!top || !top->IsShownOnScreen() || !NonEmpty(top->GetSize()))
        return false;
    TWindow* w = TWindow::GetWindowPtr(top);
    return !w || Size(GetEventTrace(*w).SizedTo) == top->GetSize();
}

// The platform paints only windows of its own drawing area (not native controls).
bool GetsPaints(wxWindow* h) { return !h->IsOfStandardClass(); }

bool PaintedAtItsSize(const TWindow& w) {
    const TEventTrace t = GetEventTrace(w);
    return t.Paints > 0 && Size(t.PaintedSize) == w.GetHandle()->GetClientSize();
}

// A window can be painted at a size its parent is about to change (a new tab
// before its notebook lays it out): its painted parents must agree too.
bool LaidOutAndPainted(TWindow& w) {
    HWND h = w.GetHandle();
    if (!h || !h->IsShownOnScreen() || !NonEmpty(h->GetClientSize()))
        return false;
    if (!TopLevelSettled(wxGetTopLevelParent(h)))
        return false;
    for (wxWindow* p = h; p; p = p->IsTopLevel() ? nullptr : p->GetParent()) {
        TWindow* pw = TWindow::GetWindowPtr(p);
        if (pw && GetsPaints(p) && !PaintedAtItsSize(*pw))
            return false;
    }
    return true;
}

std::string Describe(const TWindow& w) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeid(w).name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : typeid(w).name();
    std::string caption = w.GetCaption();
    return caption.empty() ? name : name + " \"" + caption + "\"";
}

// Whether any part of h is inside every one of its parents, so that the platform draws it.
bool ShowsAnything(wxWindow* h) {
    wxRect r = h->GetScreenRect();
    for (wxWindow* p = h->GetParent(); p; p = p->GetParent()) {
        wxSize c = p->GetClientSize();
        r.Intersect(wxRect(p->ClientToScreen(wxPoint(0, 0)), c));
        if (r.IsEmpty())
            return false;
        if (p->IsTopLevel())
            break;
    }
    return true;
}

// The layer's windows inside top (top included) that the platform paints and that show something.
void PaintedWindows(wxWindow* h, std::vector<TWindow*>& out) {
    if (!h->IsShownOnScreen())
        return;
    TWindow* w = TWindow::GetWindowPtr(h);
    if (w && GetsPaints(h) && NonEmpty(h->GetClientSize()) && ShowsAnything(h))
        out.push_back(w);
    for (wxWindow* child : h->GetChildren())
        if (!child->IsTopLevel())
            PaintedWindows(child, out);
}

// Each test program draws on an X server of its own, so that window tests
// running side by side never cover, focus or grab each other's windows. The
// server is stopped when the program exits: a desktop helper that the
// toolkit starts (a session bus launched through X, for one) would keep it
// alive otherwise. It gets none of the program's descriptors, so a test
// runner waiting for the program's output never waits for the server.
// Without Xvfb the display the program was started with is used.
pid_t g_server = 0;

void StopOwnDisplay() {
    if (g_server > 0) {
        kill(g_server, SIGTERM);
        waitpid(g_server, nullptr, 0);
        g_server = 0;
    }
}

void UseOwnDisplay() {
    // No session bus: without one the toolkit would launch a bus through
    // this server (which then never ends) and take desktop settings from it.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orbelle-test-bus", 0);
    setenv("NO_AT_BRIDGE", "1", 0);
    setenv("GSETTINGS_BACKEND", "memory", 0);
    int fds[2];
    if (pipe(fds) != 0)
        return;
    constexpr int kDisplayFd = 3;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], kDisplayFd);
    posix_spawn_file_actions_addclosefrom_np(&actions, kDisplayFd + 1);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string fd = std::to_string(kDisplayFd);
    const char* args[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                          "-terminate", nullptr};
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char* const*>(args), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    char c = 0;
    while (!failed && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (failed)
        return;
    g_server = pid;
    std::atexit(StopOwnDisplay);
    if (!number.empty())
        setenv("DISPLAY", (":" + number).c_str(), 1);
}

#if defined(__SANITIZE_ADDRESS__)
// Looks for leaks once the tests have ended, while every library is still
// initialised. At exit the check runs in the sanitizer's own finaliser, and
// once a loaded window library needs both it and wx the loader may finalise
// wx first: wx's lists of its modules and image handlers are gone by then, and
// what they held for the process's life would be reported.
class LeakCheckWhileLoaded final : public ::testing::Environment {
public:
    void TearDown() override { __lsan_do_leak_check(); }
};
[[maybe_unused]] const ::testing::Environment* const kLeakCheck =
    ::testing::AddGlobalTestEnvironment(new LeakCheckWhileLoaded);
#endif

}  // namespace

void GuiTest::SetUpTestSuite() {
    if (!PlatformStarted())
        UseOwnDisplay();
    InitPlatform();
    // The theme's transitions would leave a state change half drawn in a screenshot.
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    SetUnattended(true);
}

void GuiTest::SetUp() { ClearModalSteps(); }

void GuiTest::TearDown() {
    EXPECT_EQ(PendingModalSteps(), 0) << "scripted steps were left unused";
    ClearModalSteps();
    Drain();
}

bool WaitUntil(const std::function<bool()>& ready, const std::string& what) {
    const auto giveUp = std::chrono::steady_clock::now() + kGiveUpAfter;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            ADD_FAILURE() << "gave up waiting for " << what;
            return false;
        }
        ProcessEvents();
    }
    return true;
}

bool WaitUntilPainted(TWindow& w) {
    return WaitUntil([&w] { return LaidOutAndPainted(w); },
                     Describe(w) + " to be shown, laid out to a non-empty size and painted at it");
}

bool WaitUntilSized(TWindow& w, const TSize& size) {
    std::string what = Describe(w) + " to handle a size event at " + std::to_string(size.cx) + "x" +
                       std::to_string(size.cy);
    return WaitUntil([&w, size] { return GetEventTrace(w).SizedTo == size; }, what) && WaitUntilPainted(w);
}

void Drain() {
    WaitUntil([] { return !wxTheApp->HasPendingEvents() && wxPendingDelete.IsEmpty(); },
              "the queued events to be handled and closed windows deleted");
}

bool Screenshot(TWindow& w, const std::string& pngPath) {
    HWND h = w.GetHandle();
    if (!h)
        return false;
    auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(h));
    if (!top)
        return false;
    top->Raise();
    // Every window shown is painted again after this point; the picture waits for all of them,
    // so that what was changed before the call is in it.
    std::map<TWindow*, unsigned> before;
    std::vector<TWindow*> shown;
    PaintedWindows(top, shown);
    for (TWindow* p : shown) {
        before[p] = GetEventTrace(*p).Paints;
        p->GetHandle()->Refresh();
    }
    top->Refresh();
    bool ready = WaitUntil(
        [&] {
            if (!TopLevelSettled(top))
                return false;
            shown.clear();
            PaintedWindows(top, shown);
            for (TWindow* p : shown)
                if (GetEventTrace(*p).Paints <= before[p] || !PaintedAtItsSize(*p))
                    return false;
            return true;
        },
        "every window in " + Describe(w) + "'s top-level window to be painted at its final size");
    if (!ready)
        return false;
    // The window's own pixels, read from the X server: a grab through a screen
    // device context returned the first picture again for later grabs on GTK 3.
    GdkWindow* gw = gtk_widget_get_window(static_cast<GtkWidget*>(top->GetHandle()));
    if (!gw)
        return false;
    gdk_display_sync(gdk_window_get_display(gw));
    GdkPixbuf* pixels =
        gdk_pixbuf_get_from_window(gw, 0, 0, gdk_window_get_width(gw), gdk_window_get_height(gw));
    if (!pixels)
        return false;
    GError* error = nullptr;
    bool saved = gdk_pixbuf_save(pixels, pngPath.c_str(), "png", &error, nullptr);
    if (error) {
        ADD_FAILURE() << "cannot save " << pngPath << ": " << error->message;
        g_error_free(error);
    }
    g_object_unref(pixels);
    return saved;
}

bool ScreenshotOfScreen(const std::string& pngPath) {
    Drain();
    GdkWindow* root = gdk_get_default_root_window();
    gdk_display_sync(gdk_window_get_display(root));
    GdkPixbuf* pixels =
        gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
    if (!pixels)
        return false;
    GError* error = nullptr;
    bool saved = gdk_pixbuf_save(pixels, pngPath.c_str(), "png", &error, nullptr);
    if (error) {
        ADD_FAILURE() << "cannot save " << pngPath << ": " << error->message;
        g_error_free(error);
    }
    g_object_unref(pixels);
    return saved;
}

namespace {

void CollectCutLabels(wxWindow* h, std::vector<std::string>& out) {
    const bool labelled = dynamic_cast<wxCheckBox*>(h) || dynamic_cast<wxRadioButton*>(h) ||
                          dynamic_cast<wxButton*>(h) || dynamic_cast<wxStaticText*>(h);
    if (labelled && h->IsShown() && !h->GetLabel().empty()) {
        // A button's best size holds the platform's standard button width:
        // what it needs is its text and a little room either side.
        wxSize need = h->GetBestSize();
        if (dynamic_cast<wxButton*>(h))
            need.x = h->GetTextExtent(wxStripMenuCodes(h->GetLabel())).x + 8;
        const wxSize has = h->GetSize();
        if (need.x > has.x)
            out.push_back(h->GetLabel().utf8_string() + " (" + std::to_string(has.x) + "x" + std::to_string(has.y) +
                          ", needs " + std::to_string(need.x) + "x" + std::to_string(need.y) + ")");
    }
    for (wxWindow* child : h->GetChildren())
        if (!child->IsTopLevel())
            CollectCutLabels(child, out);
}

}  // namespace

std::vector<std::string> CutLabels(TWindow& w) {
    std::vector<std::string> out;
    if (w.GetHandle())
        CollectCutLabels(w.GetHandle(), out);
    return out;
}

std::string ScreenshotPath(const std::string& name) {
    const char* buildDir = std::getenv("ORBELLE_BUILD_DIR");
    const std::filesystem::path folder = std::filesystem::path(buildDir ? buildDir : ".") / "screenshots";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

}  // namespace owl::uitest
