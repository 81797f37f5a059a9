/*
 * Opens help topics by context number, with the help file's path built from the program directory
 * on each call.
 */
#include "win/project/dialogs/prjhelp.h"

#include <filesystem>
#include <string>

#include "indep/orlatec/singletn.h"
#include "indep/orlatec/srvdir.h"
#include "platform/ui/help.h"

namespace {

std::string ProgramFolder() {
    std::string folder = VSingletonServerT<VDirectoryServer>()->GetProgramDirectory();
    // Adds a separator only where one is missing; an empty folder stays empty, which leaves the
    // help file name relative.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
}

}  // namespace

void vShowProjectionHelp(owl::TWindow* owner, unsigned long context) {
    owl::WinHelp(owner, ProgramFolder() + "trelvun.hlp>second", owl::HELP_CONTEXT, context);
}

void vShowLocalGridHelp(owl::TWindow* owner) {
    const std::string folder = ProgramFolder();
    const bool own = std::filesystem::exists(folder + "dravel.hlp");
    owl::WinHelp(owner, folder + (own ? "dravel.hlp>second" : "trelvun.hlp>second"), owl::HELP_CONTEXT, 353);
}
