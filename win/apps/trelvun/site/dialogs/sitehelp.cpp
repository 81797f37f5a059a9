/*
 * Opens the program's help file at a given context number.
 */
#include "win/apps/trelvun/site/dialogs/sitehelp.h"

#include <string>

#include "indep/orlatec/singletn.h"
#include "indep/orlatec/srvdir.h"
#include "platform/ui/help.h"

void vShowSiteHelp(owl::TWindow* owner, unsigned long context) {
    // WinHelp takes the text after ">" as the window to use. No separator is added, so the
    // directory must end with one.
    const std::string file = std::string(VSingletonServerT<VDirectoryServer>()->GetProgramDirectory()) +
                             "trelvun.hlp>second";
    owl::WinHelp(owner, file, owl::HELP_CONTEXT, context);
}
