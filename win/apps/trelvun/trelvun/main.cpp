// The program's entry: one application object; an exception that escapes it
// is shown once and ends the program with -1.

#include <string>

#include "classlib/base/entryguard.h"
#include "classlib/bufstr/ncmdlineserver.h"
#include "platform/ui/messagebox.h"
#include "win/apps/trelvun/trelvun/skyapp.h"
#include "win/apps/trelvun/trelvun/skyframe.h"
#include "win/apps/trelvun/trelvun/welcome/welcome.h"

int main(int argc, char** argv) {
    return entryguard::Run(
        -1,
        [](const std::string& text) {
            owl::MessageBox(nullptr, text.c_str(), "Orbelle", owl::MB_OK | owl::MB_ICONERROR);
        },
        [&] {
            VSkyvaneDecoratedFrame::SetWelcome(
                [](owl::TWindow& owner, const std::string& last) { return iRunWelcomeDialog(&owner, last); });
            VSkyvaneApplication::SetSplash(true);
            VSkyvaneApplication app;
            app.SetCmdLineServer(new NCmdLineServer(argc, argv));
            return app.Run();
        });
}
