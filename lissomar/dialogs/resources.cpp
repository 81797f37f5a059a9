/*
 * Builds the library's three dialog templates in code and registers them under their IDD numbers
 * in one module. Each builder returns a filled template by value, and LissomarModule calls all
 * three once, on its first use. Later calls hand out the same module.
 */
#include "lissomar/dialogs/resources.h"

#include "lissomar/core/strings.h"
#include "platform/ui/defs.h"
#include "platform/ui/dialogres.h"

namespace lissomar {

namespace {

using K = owl::TControlKind;

owl::TDialogRes FileDownload() {
    owl::TDialogRes res;
    res.Caption = "HLQ Hv Series Download";
    res.Cx = 339;
    res.Cy = 202;
    // A row gives kind, id, text, left, top, width and height. The file list starts at 7 and is
    // 325 wide, so it ends at 332 and leaves the same margin of 7 in the width of 339. Download
    // carries IDOK and Close IDCANCEL, which is how they reach the dialog's CmOk and CmCancel.
    res.Controls = {
        {K::Static, -1, "Connection:", 7, 9, 42, 8},
        {K::ComboList, IDC_CONNECTION, "", 52, 7, 90, 60},
        {K::Static, IDC_RECEIVER_LABEL, "Receiver:", 7, 27, 42, 8},
        {K::ComboList, IDC_RECEIVER, "", 52, 25, 130, 80},
        {K::Button, IDC_DISCOVERY, "Discovery", 188, 24, 52, 14},
        {K::Button, IDC_CONNECT, "Bluetooth connect", 246, 24, 86, 14},
        {K::Static, IDC_MODEL_CAPTION, "Model: ", 7, 45, 28, 8},
        {K::Static, IDC_MODEL, "None", 36, 45, 120, 8},
        {K::Button, IDC_FORMAT, "SAVE", 246, 42, 42, 14},
        {K::Button, IDC_DELETE, "Del", 292, 42, 40, 14},
        {K::Frame, IDC_FILELIST, "", 7, 60, 325, 100},
        {K::Static, IDC_FOLDER, "Download to: Not set", 7, 167, 280, 8},
        {K::Button, IDC_BROWSE, "...", 296, 165, 36, 12},
        {K::DefButton, owl::IDOK, "Download", 7, 182, 60, 14},
        {K::Button, owl::IDCANCEL, "Close", 140, 182, 60, 14},
        {K::Button, IDC_HELP, "Help", 272, 182, 60, 14},
    };
    return res;
}

owl::TDialogRes Progress() {
    owl::TDialogRes res;
    res.Caption = "Download progress";
    res.Cx = 318;
    res.Cy = 77;
    // The progress bar has no row here: CDialogDLProgress creates it itself, at 32 to 46, in the
    // gap between the status text ending at 26 and the button at 56. Moving either row means
    // checking that gap.
    res.Controls = {
        {K::Static, IDC_PROGRESS_STATUS, "Preparing file download. Please wait...", 7, 8, 304, 18},
        {K::Button, IDC_PROGRESS_CANCEL, "Cancel", 134, 56, 50, 14},
    };
    return res;
}

owl::TDialogRes DeviceListOptions() {
    owl::TDialogRes res;
    res.Caption = "Bluetooth Receiver Discovery";
    res.Cx = 183;
    res.Cy = 85;
    res.Controls = {
        {K::GroupBox, -1, "Receiver list options", 7, 7, 169, 48},
        {K::RadioButton, IDC_REBUILD, "Rebuild list with receivers found", 14, 20, 155, 10},
        {K::RadioButton, IDC_ADDNEW, "Add new receivers to current list", 14, 36, 155, 10},
        {K::DefButton, owl::IDOK, "OK", 36, 64, 50, 14},
        {K::Button, owl::IDCANCEL, "Cancel", 97, 64, 50, 14},
    };
    return res;
}

}  // namespace

owl::TModule& LissomarModule() {
    struct Filled : owl::TModule {
        Filled() : owl::TModule("Lissomar", &Module()) {
            AddDialog(IDD_FILEDOWNLOAD, FileDownload());
            AddDialog(IDD_PROGRESS, Progress());
            AddDialog(IDD_DEVICELISTOPTIONS, DeviceListOptions());
        }
    };
    // A local static is built on the first call, even with several threads calling, and the
    // reference stays valid until the program exits.
    static Filled module;
    return module;
}

}  // namespace lissomar
