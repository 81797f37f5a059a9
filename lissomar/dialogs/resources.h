#pragma once
// The library's dialog templates and controls, and its window-layer module
// (the string table and the templates).

#include "platform/ui/module.h"

namespace lissomar {

enum : int {
    IDD_FILEDOWNLOAD = 1000,
    IDD_PROGRESS = 1012,
    IDD_DEVICELISTOPTIONS = 1016,

    IDC_RECEIVER = 1000,
    IDC_DISCOVERY = 1001,
    IDC_CONNECT = 1003,
    IDC_FILELIST = 1004,
    IDC_MODEL_CAPTION = 1005,
    IDC_MODEL = 1006,
    IDC_DELETE = 1008,
    IDC_FORMAT = 1009,
    IDC_FOLDER = 1010,
    IDC_BROWSE = 1011,
    IDC_HELP = 1018,
    IDC_CONNECTION = 1019,
    IDC_RECEIVER_LABEL = 1022,

    IDC_PROGRESS = 1012,
    IDC_PROGRESS_STATUS = 1013,
    IDC_PROGRESS_CANCEL = 1015,

    IDC_REBUILD = 1016,
    IDC_ADDNEW = 1017,
};

// The module the dialogs load their templates and texts from.
owl::TModule& LissomarModule();

}  // namespace lissomar
