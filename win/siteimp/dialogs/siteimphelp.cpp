/*
 * Opens the import topic in dravel.hlp if the program directory holds that file, otherwise in
 * trelvun.hlp.
 */
#include "win/siteimp/dialogs/siteimphelp.h"

#include <filesystem>
#include <string>

#include "indep/orlatec/singletn.h"
#include "indep/orlatec/srvdir.h"
#include "platform/ui/help.h"

void vShowSiteImportHelp(owl::TWindow* owner) {
    std::string folder = VSingletonServerT<VDirectoryServer>()->GetProgramDirectory();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    // The topic has a different context number in each file, so name and number must change
    // together.
    if (std::filesystem::exists(folder + "dravel.hlp"))
        owl::WinHelp(owner, folder + "dravel.hlp>second", owl::HELP_CONTEXT, 243);
    else
        owl::WinHelp(owner, folder + "trelvun.hlp>second", owl::HELP_CONTEXT, 223);
}
