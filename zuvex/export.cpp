// The library's one export, resolved by name by the main program after it
// wrote the brand.

#include <string>

#include "classlib/base/entryguard.h"
#include "platform/os/debugout.h"
#include "zuvex/formzuvex.h"

extern "C" __attribute__((visibility("default"))) int ShowZuvexDlg()
{
    // Nothing reaches the caller, which is always told 1.
    constexpr int kShown = 1;
    return entryguard::Run(
        kShown, [](const std::string& text) { os::OutputDebugString("ShowZuvexDlg: " + text + "\n"); },
        [] {
            zuvex::TFormZuvex form;
            form.ShowModal();
            return kShown;
        });
}
