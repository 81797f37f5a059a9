/*
 * Starts and ends the main program. The constructor puts the shared services in place (version
 * reader, input validators, view makers, the Comm button hook, the string module) before the main
 * window exists; InitInstance then shows the splash screen if wanted, lets the base class start up
 * and attaches the paint probe to the frame. The first command-line argument travels through the
 * argument holder to the frame, and recent-project commands are caught in Find.
 */
#include "win/apps/trelvun/trelvun/skyapp.h"

#include "classlib/bufstr/ncmdlineserver.h"

#include "indep/orlatec/apphlpa.h"
#include "indep/orlatec/singletn.h"
#include "win/apps/dunmoth/quintabe/comm/dlgcomm.h"
#include "win/apps/dunmoth/quintabe/editors/groupdlg.h"
#include "win/apps/trelvun/project/projtexts.h"
#include "win/apps/trelvun/trelvun/about/about.h"
#include "win/apps/trelvun/trelvun/paintprobe.h"
#include "win/apps/trelvun/trelvun/pictures/pictures.h"
#include "win/apps/trelvun/trelvun/skycmds.h"
#include "win/apps/trelvun/trelvun/skyframe.h"
#include "win/apps/trelvun/trelvun/skystrings.h"
#include "win/apps/trelvun/trelvun/skytexts.h"
#include "win/apps/trelvun/trelvun/skyviews.h"
#include "win/owlext/validatr/dtvalsrv.h"
#include "win/owlext/validatr/valtexts.h"

using namespace owl;

namespace {

constexpr unsigned kTextVersion = 221;

bool& SplashOn() {
    static bool on = false;
    return on;
}

}  // namespace

// InitInstance reads the flag once, so it has to be set before that.
void VSkyvaneApplication::SetSplash(bool on) { SplashOn() = on; }

VSkyvaneApplication::VSkyvaneApplication(std::string firstArgument)
    : VMRUApplication(lpszProjectText(kTextCaption), 1, nullptr, kRecentKey, CM_RECENTPROJECT_FIRST, kRecentValuePrefix) {
    if (!firstArgument.empty()) {
        char program[] = "trelvun32";
        // The program name fills index 0 so that the path lands at index 1, where InitMainWindow
        // looks for it.
        char* arguments[] = {program, firstArgument.data()};
        SetCmdLineServer(new NCmdLineServer(2, arguments));
    }
    vInstallProgramVersionReader();
    // Every date and time the user types is checked in the format shown.
    vInstallDateTimeValidators();
    vRegisterSkyvaneViews();
    // The configurations' and schedules' Comm buttons talk to the receiver.
    vSetReceiverCommHook(iRunReceiverCommDialog);
    // Kept for the destructor; applications that overlap must therefore end in the reverse order
    // of their start.
    previousStrings_ = os::ProgramModule();
    os::SetProgramModule(&SkyvaneStringModule());
    VSingletonFlexServerT<VApplicationHelperAbstract, VApplicationHelperCreator> helper;
    std::string help;
    SetHelpFile(helper->GetDirectoryServer()->MakeProgramFilePath("trelvun.hlp", help).c_str());
}

VSkyvaneApplication::~VSkyvaneApplication() { os::SetProgramModule(previousStrings_); }

void VSkyvaneApplication::SetCmdLineServer(NCmdLineServer* server) { cmdLine_.reset(server); }

bool VSkyvaneApplication::Find(TEventInfo& info) {
    // A recent project opens through the frame, which closes the open one first.
    if (info.Msg == WM_COMMAND && IsRecentCommand(info.Id)) {
        // Static because info holds just a pointer to it after Find returns; the command id comes
        // from p1 and the object from h.
        static const THandlerFn open = [](TEventHandler& h, TParam1 p1, TParam2) {
            auto& app = HandlerObject<VSkyvaneApplication>(h);
            std::string path;
            if (app.GetFrame() && app.GetMenuText(LoWord(p1), path)) app.GetFrame()->OpenProjectFile(path);
            return TResult{0};
        };
        info.Object = this;
        info.Handler = &open;
        return true;
    }
    return VMRUApplication::Find(info);
}

void VSkyvaneApplication::InitMainWindow() {
    const std::string first = cmdLine_ && cmdLine_->Count() > 1 ? cmdLine_->GetString(1) : "";
    SetMainWindow(new VSkyvaneDecoratedFrame(*this, first));
}

void VSkyvaneApplication::InitInstance() {
    if (SplashOn()) {
        vAddProgramPictures(*this, {IDB_SPLASH_PICTURE});
        std::string version;
        // Passes on at most 31 characters; a shorter text goes whole.
        BuildCaption(sModuleText({}, kTextVersion).substr(0, 31).c_str(), version);
        ShowSplashScreen(version.c_str(), TRect(400, 250, 500, 275));
    }
    VMRUApplication::InitInstance();
    // Comes after the base class's start-up, since the probe needs the finished frame.
    if (VSkyvaneDecoratedFrame* frame = GetFrame()) probe_ = VFirstPaintProbe::FromEnvironment(*frame);
}

int VSkyvaneApplication::TermInstance(int status) {
    // The probe was made from the frame, so it goes before the base class shuts down.
    probe_.reset();
    return VMRUApplication::TermInstance(status);
}

VSkyvaneDecoratedFrame* VSkyvaneApplication::GetFrame() const {
    return dynamic_cast<VSkyvaneDecoratedFrame*>(GetMainWindow());
}
