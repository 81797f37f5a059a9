// The program's entry: one application object; an exception that escapes it
// is shown once and ends the program with -1.

#include <exception>

#include "platform/ui/messagebox.h"
#include "win/apps/trelvun/trelvun/skyapp.h"
#include "win/apps/trelvun/trelvun/skyframe.h"
#include "win/apps/trelvun/trelvun/welcome/welcome.h"

int main(int argc, char** argv) {
    try {
        VSkyvaneDecoratedFrame::SetWelcome(
            [](owl::TWindow& owner, const std::string& last) { return iRunWelcomeDialog(&owner, last); });
        VSkyvaneApplication app(argc > 1 ? argv[1] : "");
        return app.Run();
    } catch (const std::exception& e) {
        owl::MessageBox(nullptr, e.what(), "Orbelle", owl::MB_OK | owl::MB_ICONERROR);
    } catch (...) {
        owl::MessageBox(nullptr, "An unexpected error ended the program.", "Orbelle", owl::MB_OK | owl::MB_ICONERROR);
    }
    return -1;
}
