/*
 * Passes help requests to a replaceable engine, whose default opens the help file with the
 * desktop's application for it or shows a message.
 */
#include "platform/ui/help.h"

#include <filesystem>

#include <wx/wx.h>

#include "platform/ui/messagebox.h"

namespace owl {

namespace {

bool DefaultEngine(TWindow* owner, const std::string& file, unsigned command, unsigned long) {
    if (command == HELP_QUIT)
        return true;
    // Drops a window name after '>': "a.hlp>main" gives "a.hlp". Without '>' the whole string is
    // kept.
    std::string path = file.substr(0, file.find('>'));
    // With an error code, exists reports a failure as false instead of throwing.
    std::error_code ec;
    if (!path.empty() && std::filesystem::exists(path, ec))
        return wxLaunchDefaultApplication(wxString::FromUTF8(path));
    MessageBox(owner, "Help is not installed (" + (path.empty() ? std::string("no help file") : path) + ").",
               "Help", MB_OK | MB_ICONINFORMATION);
    return false;
}

THelpEngine& Engine() {
    // Created on first use, so it is ready even for calls during static initialisation.
    static THelpEngine engine = DefaultEngine;
    return engine;
}

}  // namespace

bool WinHelp(TWindow* owner, const std::string& file, unsigned command, unsigned long data) {
    return Engine()(owner, file, command, data);
}

THelpEngine SetHelpEngine(THelpEngine engine) {
    THelpEngine old = Engine();
    Engine() = engine ? std::move(engine) : THelpEngine(DefaultEngine);
    return old;
}

}  // namespace owl
