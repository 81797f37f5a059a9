// The library's one export, resolved by name by the host program.

#include <string>

#include "classlib/base/entryguard.h"
#include "kestrova/convert/records.h"
#include "kestrova/dialogs/forms.h"
#include "platform/os/debugout.h"

namespace {

// What the entry answers when it could not show the dialog (docs/rinex-conversion.md).
constexpr int kEntryFailed = 0;
constexpr int kEntryDone = 1;

}  // namespace

extern "C" __attribute__((visibility("default"))) int ShowRinexConversionDlg(
    const char* hostDir, const kestrova::PKestrovaProgramID& caller, int fileFamily)
{
    return entryguard::Run(
        kEntryFailed,
        [](const std::string& text) { os::OutputDebugString("ShowRinexConversionDlg: " + text + "\n"); },
        [&] {
            // The host always passes its XML folder; without one the job files'
            // DTD is looked for beside this library only.
            vcl::TFormRinexConvert form(caller, fileFamily, hostDir ? hostDir : "");
            form.Execute();
            return kEntryDone;
        });
}
