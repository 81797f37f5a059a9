// The library's entry, resolved by name by the main program. No exception
// leaves it.

#include <filesystem>
#include <string>

#include "classlib/base/entryguard.h"
#include "halvork/forms/formselectconfiguration.h"
#include "halvork/forms/groupaccess.h"
#include "platform/os/debugout.h"
#include "platform/os/registry.h"

#define HALVORK_EXPORT extern "C" __attribute__((visibility("default")))

// showAbout 0 hides the About button; model 1 is HalvorE DX, any other
// HalvorK R/RX; folder is the program's folder, ending with a separator.
// Always 1.
HALVORK_EXPORT int ShowPowerupConfigDlg(char showAbout, char model, const char* folder)
{
    return entryguard::Run(
        1, [](const std::string& t) { os::OutputDebugString("ShowPowerupConfigDlg: " + t + "\n"); },
        [&] {
            const std::string programFolder = folder ? folder : "";
            halvork::OpenLibrary(programFolder, static_cast<unsigned char>(model));
            halvork::ShowLinkNoticesInWindows();
            halvork::TFormSelectConfiguration window(showAbout, std::filesystem::path(programFolder),
                                                     os::UserRegistry(), halvork::MakeReceiverAccess());
            window.ShowModal();
            return 1;
        });
}
