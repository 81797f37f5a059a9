/*
 * Supplies the application class that adds help, a memory reserve, an instance limit, captions and
 * a splash screen to TApplication. The help file, help context and version reader are program-wide
 * and shared by all application objects, as is the count of live ones. The overridden handlers do
 * their own work and then mostly pass control to the base class. The constructor raises the count
 * that Run later compares with the allowed maximum.
 */
#include "win/owlext/applicat/applicat.h"

#include <memory>

#include <filesystem>

#include "indep/except/exctext.h"
#include "indep/except/memmgr.h"
#include "indep/except/pointer.h"
#include "indep/except/vxbase.h"
#include "indep/strutil/strutil.h"
#include "platform/ui/help.h"
#include "platform/ui/window.h"
#include "win/winext/ui/findwin.h"
#include "win/owlext/applicat/splash.h"
#include "win/winext/ui/msgboxwin.h"

using namespace owl;

namespace {

const char* const kSource = "win/owlext/applicat/applicat";
constexpr int32_t kReserveBytes = 16384;
constexpr size_t kHelpPathChars = 263;

// The program-wide help record and count of application objects.
struct THelpRecord {
    std::string file;
    int context = 0;
};
// A local static is built on first use, so the record is ready even when called during the
// start-up of other static objects.
THelpRecord& HelpRecord() {
    static THelpRecord record;
    return record;
}
int32_t liveApplications = 0;
VApplication::TVersionReader& VersionReader() {
    static VApplication::TVersionReader reader;
    return reader;
}

}  // namespace

VApplication::VApplication(const char* name, int32_t maxApplications, TModule*)
    : TApplication(name ? name : ""), maxApplications_(maxApplications) {
    ++liveApplications;
    vInstallWindowMessageBoxes();
    // Making and dropping a manager leaves the reserve allocated.
    VXMemoryManager arm(kReserveBytes);
}

VApplication::~VApplication() { --liveApplications; }

int32_t VApplication::LiveApplications() { return liveApplications; }

void VApplication::SetHelpFile(const char* path) {
    if (!boIsValidString(path))
        vThrowAssert(kSource, __LINE__);
    // Keeps at most the first 263 characters of the path.
    HelpRecord().file = std::string(path).substr(0, kHelpPathChars);
}

const std::string& VApplication::GetHelpFile() { return HelpRecord().file; }

// Returns the context it replaces, so a caller can put it back afterwards.
int VApplication::SetHelpContext(int id) {
    int previous = HelpRecord().context;
    HelpRecord().context = id;
    return previous;
}

void VApplication::SetVersionReader(TVersionReader reader) { VersionReader() = std::move(reader); }

bool VApplication::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(CM_HELPCONTEXT, &VApplication::ShowHelpContext),
        OnCommand(CM_HELPONHELP, &VApplication::ShowHelpOnHelp),
    };
    // The two help commands are looked up first; anything else goes to the base class.
    return table.Find(*this, info) || TApplication::Find(info);
}

void VApplication::InitInstance() {
    // Sized to the screen before its first show: shown at its default size it
    // is laid out at that size and the windows of the start centre over it.
    InitMainWindow();
    TWindow* main = VXCheckPtr(GetMainWindow(), kSource, __LINE__, kXKindNullPointer);
    main->Create();
    main->SetWindowPos(nullptr, 0, 0, GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED),
                       SWP_NOZORDER);
    main->ShowWindow(SW_SHOW);
}

void VApplication::ShowHelpContext() {
    TWindow* main = VXCheckPtr(GetMainWindow(), kSource, __LINE__, kXKindNullPointer);
    // Without a help file the command does nothing, though the main window is still checked first.
    if (!HelpRecord().file.empty())
        WinHelp(main, HelpRecord().file, HELP_CONTEXT, static_cast<unsigned long>(HelpRecord().context));
}

void VApplication::ShowHelpOnHelp() {
    TWindow* main = VXCheckPtr(GetMainWindow(), kSource, __LINE__, kXKindNullPointer);
    // The help on help: the first of the two files found beside the program or
    // in the current folder, else the relative path.
    std::string path = "help/windows.hlp";
    std::filesystem::path program = std::filesystem::path(GetModuleFileName()).parent_path();
    // The name takes priority over the place: windows.hlp in either folder is chosen before
    // winhelp.hlp, and for each name the current folder is tried before the program's. The
    // error_code forms make exists report a failure through ec instead of throwing.
    for (const char* name : {"windows.hlp", "winhelp.hlp"}) {
        std::error_code ec;
        if (std::filesystem::exists(name, ec)) {
            path = std::filesystem::absolute(name, ec).string();
            break;
        }
        if (std::filesystem::exists(program / name, ec)) {
            path = (program / name).string();
            break;
        }
    }
    WinHelp(main, path, HELP_HELPONHELP, 0);
}

bool VApplication::ProcessAppMsg(TMsg& msg) {
    // F1 opens the help contents, and the key message still goes on to the base class below.
    if (!HelpRecord().file.empty() && msg.Message == WM_KEYDOWN && msg.Param1 == VK_F1)
        WinHelp(VXCheckPtr(GetMainWindow(), kSource, __LINE__, kXKindNullPointer), HelpRecord().file, HELP_CONTENTS, 0);
    return TApplication::ProcessAppMsg(msg);
}

bool VApplication::CanClose() {
    // Help is told to quit before the base class decides about closing; this is skipped when no
    // help file was set.
    if (!HelpRecord().file.empty())
        WinHelp(GetMainWindow(), HelpRecord().file, HELP_QUIT, 0);
    return TApplication::CanClose();
}

int VApplication::Error(const xmsg& x, unsigned captionId, unsigned promptId) {
    std::string text = x.why();
    // The severity is carried at the end of the exception's text. An information message returns 0
    // without showing anything, and a fatal one drops the prompt by setting its id to 0.
    int severity = iGetExceptionSeverity(text);
    if (severity == kXSeverityInformation)
        return 0;
    if (severity == kXSeverityFatal)
        promptId = 0;
    // Text with a severity ends in two marker characters; blanking them keeps the marker out of
    // the message and its length unchanged.
    if (severity != 0 && text.size() >= 2) {
        // The NUL and the marker become two blanks.
        text[text.size() - 2] = ' ';
        text[text.size() - 1] = ' ';
    }
    return TModule::Error(text, captionId, promptId);
}

bool VApplication::IdleAction(long idleCount) {
    // Tries only on the first idle call of a run, and only while the reserve is gone. A reserve
    // size already in force is reused; otherwise 16384 bytes are asked for.
    if (idleCount == 0 && !VXMemoryManager::HasReserve()) {
        try {
            VXMemoryManager arm(VXMemoryManager::ReserveSize() > 0 ? VXMemoryManager::ReserveSize() : kReserveBytes);
            oomReported_ = false;
        } catch (...) {
            // Reported once through the loop; then quiet until the reserve is back.
            if (!oomReported_) {
                oomReported_ = true;
                // The flag is set before the rethrow, so the next failed attempt is swallowed and
                // idle work continues in the base class.
                throw;
            }
        }
    }
    return TApplication::IdleAction(idleCount);
}

int VApplication::Run() {
    // The count includes this object: with a maximum of 1, the first runs normally and a second
    // one looks for the earlier instance.
    if (liveApplications <= maxApplications_)
        return TApplication::Run();
    TApplication* earlier = GetPreviousInstance();
    HWND found = nullptr;
    // If the earlier instance or its window cannot be found, this one runs after all rather than
    // leaving the user with nothing.
    if (!earlier || !boFindInstanceWindow(earlier->GetInstance(), &found))
        return TApplication::Run();
    // A minimized window is restored, any other is raised; the 0 below then ends this instance
    // without entering its message loop.
    TWindow* window = TWindow::GetWindowPtr(found);
    if (window && window->IsIconic())
        window->ShowWindow(SW_RESTORE);
    else if (found)
        found->Raise();
    return 0;
}

void VApplication::BuildCaption(const char* format, std::string& out) {
    std::string fmt = format ? format : "%s";
    // Fills only the first "%s" and returns a format without one unchanged.
    auto fill = [&fmt](const std::string& value) {
        size_t at = fmt.find("%s");
        return at == std::string::npos ? fmt : fmt.substr(0, at) + value + fmt.substr(at + 2);
    };
    std::string product, privateBuild;
    bool known = false;
    // A reader that is not set, returns false or throws all count as an unknown version, and the
    // caption then shows "***".
    try {
        known = VersionReader() && VersionReader()(product, privateBuild);
    } catch (...) {
        known = false;
    }
    if (!known) {
        out = fill("***");
        return;
    }
    out = fill(product);
    // With the format "%s", a product "P" and a private build "7" give "P - 7".
    if (!privateBuild.empty())
        out += " - " + privateBuild;
}

void VApplication::ShowSplashScreen(const char* text, const TRect& textRect) {
    try {
        TWindow* main = GetMainWindow();
        // The main window becomes the parent only once it really exists as a window; before that
        // the splash has none.
        auto splash = std::make_unique<VSplashScreen>(main && main->IsWindow() ? main : nullptr, this, text, textRect);
        // Ownership passes to the window only after a successful Create; otherwise the unique_ptr
        // deletes it.
        if (splash->Create())
            splash.release();  // it deletes itself when it closes
        // Handles the messages already waiting, so the splash can paint before start-up goes on.
        PumpWaitingMessages();
    } catch (...) {
        // No splash; the program goes on.
    }
}
