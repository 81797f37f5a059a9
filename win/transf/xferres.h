#pragma once
// The transfer dialogs' templates (21002 to 21004) and their control ids.

#include "platform/ui/module.h"

enum : int {
    IDD_COMM_PROGRESS = 21002,
    IDD_COMM_SETUP = 21003,
    IDD_COMM_CONNECT = 21004,
};

// Progress dialog.
enum : int {
    IDC_XFER_LISTFRAME = 101,
    IDC_XFER_FILEBYTES = 102,
    IDC_XFER_AVERAGE = 103,
    IDC_XFER_LIST = 104,
    IDC_XFER_BYTESLABEL = 105,
    IDC_XFER_GAUGEFRAME = 106,
    IDC_XFER_TOTALLABEL = 107,
    IDC_XFER_TOTAL = 108,
    IDC_XFER_FILERATE = 109,
    IDC_XFER_FILESIZE = 110,
    IDC_XFER_FILENAME = 111,
    IDC_XFER_STATUS = 112,
    IDC_XFER_GAUGE = 500,
};

// Setup dialog.
enum : int {
    IDC_SETUP_PORT = 101,
    IDC_SETUP_SPEED = 102,
    IDC_SETUP_FOLDER = 103,
    IDC_SETUP_BROWSE = 104,
};

// Connection wait dialog.
inline constexpr int IDC_CONNECT_GO = 101;

inline constexpr int IDC_XFER_HELP = 9;

// Adds the templates to the module unless it has them.
void vAddTransferDialogResources(owl::TModule& module);
