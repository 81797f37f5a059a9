// The library's one export, resolved by name by the host program.

#include "kestrova/convert/records.h"
#include "kestrova/dialogs/forms.h"
#include "kestrova/xml/jobreader.h"

extern "C" __attribute__((visibility("default"))) int ShowRinexConversionDlg(
    const char* hostDir, const kestrova::PKestrovaProgramID& caller, int fileFamily)
{
    kestrova::XercesSession xerces;
    // The host always passes its XML folder; without one the job files'
    // DTD is looked for beside this library only.
    vcl::TFormRinexConvert form(caller, fileFamily, hostDir ? hostDir : "");
    form.Execute();
    return 1;
}
