/*
 * Builds the templates of the three transfer dialogs in code and registers them with a module
 * under their IDD numbers. An entry gives kind, id and text, then position and size. Controls with
 * id -1 have no number of their own to be found by; the others use the IDC values from the header.
 * Those values repeat between dialogs (101 is the list frame, the port box and the Go button), so
 * an id has a meaning just within its own template.
 */
#include "win/transf/xferres.h"

#include "platform/ui/defs.h"

using namespace owl;

namespace {

using K = TControlKind;

// Three blocks from top to bottom: the current file (y 4 to 70), the list with its totals (74 to
// 144), then the status line and buttons, ending at 172 of 176. Coordinates count from the dialog
// and not from the group box, so moving a box means moving its contents too.
TDialogRes Progress() {
    TDialogRes res;
    res.Caption = "IDS_CAPTION";
    res.Cx = 262;
    res.Cy = 176;
    res.Controls = {
        {K::GroupBox, -1, "Current Transfer", 6, 4, 250, 66},
        {K::Static, -1, "File", 14, 17, 60, 9},
        {K::Static, IDC_XFER_FILENAME, "", 78, 17, 100, 9},
        {K::Static, -1, "File Size", 14, 29, 60, 9},
        {K::Static, IDC_XFER_FILESIZE, "0", 78, 29, 60, 9},
        {K::Static, IDC_XFER_BYTESLABEL, "IDS_TRANSFBYTESLABEL", 14, 41, 60, 9},
        {K::Static, IDC_XFER_FILEBYTES, "0", 78, 41, 60, 9},
        {K::Static, -1, "Bytes", 140, 41, 30, 9},
        {K::Static, -1, "Transfer Rate", 14, 53, 60, 9},
        {K::Static, IDC_XFER_FILERATE, "0", 78, 53, 60, 9},
        {K::Static, -1, "Bytes/Sec", 140, 53, 40, 9},
        {K::Frame, IDC_XFER_GAUGEFRAME, "", 184, 14, 66, 20, 0, true},
        {K::GroupBox, IDC_XFER_LISTFRAME, "IDS_BATCHLABEL", 6, 74, 250, 70},
        {K::ListBox, IDC_XFER_LIST, "", 14, 86, 234, 30},
        {K::Static, IDC_XFER_TOTALLABEL, "IDS_BATCHSIZELABEL", 14, 120, 60, 9},
        {K::Static, IDC_XFER_TOTAL, "0", 78, 120, 60, 9},
        {K::Static, -1, "Bytes", 140, 120, 30, 9},
        {K::Static, -1, "Average Rate", 14, 131, 60, 9},
        {K::Static, IDC_XFER_AVERAGE, "0", 78, 131, 60, 9},
        {K::Static, -1, "Bytes/Sec", 140, 131, 40, 9},
        {K::Static, IDC_XFER_STATUS, "", 8, 148, 246, 9},
        {K::DefButton, IDCANCEL, "Cancel", 106, 158, 50, 14},
        {K::Button, IDOK, "OK", 50, 158, 50, 14, 0, true},
        {K::Button, IDC_XFER_HELP, "Help", 206, 158, 50, 14},
    };
    return res;
}

// In a Windows dialog the letter after & in a label moves the focus to the control that follows,
// so each such label must stay right before its field.
TDialogRes Setup() {
    TDialogRes res;
    res.Caption = "Communication Setup";
    res.Cx = 210;
    res.Cy = 90;
    res.Controls = {
        {K::Static, -1, "&COM Port", 8, 10, 52, 9},
        {K::ComboList, IDC_SETUP_PORT, "", 62, 6, 60, 14},
        {K::Static, -1, "&Speed", 8, 28, 52, 9},
        {K::ComboList, IDC_SETUP_SPEED, "", 62, 24, 60, 14},
        {K::Static, -1, "Receive &Path", 8, 46, 52, 9},
        {K::Edit, IDC_SETUP_FOLDER, "", 62, 43, 116, 13},
        {K::Button, IDC_SETUP_BROWSE, "...", 180, 43, 24, 13},
        {K::DefButton, IDOK, "OK", 46, 68, 50, 14},
        {K::Button, IDCANCEL, "Cancel", 100, 68, 50, 14},
        {K::Button, IDC_XFER_HELP, "Help", 154, 68, 50, 14},
    };
    return res;
}

// The default button has an id of its own and not IDOK, so handling of IDOK does not cover it.
TDialogRes Connect() {
    TDialogRes res;
    res.Caption = "Connecting with Remote System";
    res.Cx = 170;
    res.Cy = 56;
    res.Controls = {
        {K::Static, -1, "Waiting for connection...", 10, 12, 150, 9},
        {K::DefButton, IDC_CONNECT_GO, "&Go", 6, 34, 50, 14},
        {K::Button, IDCANCEL, "Cancel", 60, 34, 50, 14},
        {K::Button, IDC_XFER_HELP, "Help", 114, 34, 50, 14},
    };
    return res;
}

}  // namespace

void vAddTransferDialogResources(TModule& module) {
    // The progress template stands for the whole set: once it is present, none of the three is
    // added, so a second call changes nothing.
    if (module.FindDialog(IDD_COMM_PROGRESS))
        return;
    module.AddDialog(IDD_COMM_PROGRESS, Progress());
    module.AddDialog(IDD_COMM_SETUP, Setup());
    module.AddDialog(IDD_COMM_CONNECT, Connect());
}
