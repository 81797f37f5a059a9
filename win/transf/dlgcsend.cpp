/*
 * Fills the queue of a send before its dialog opens: each path whose size can be had goes into
 * figures_ with that size, the others are only counted. The base dialog later lists the queue from
 * figures_.
 */
#include "win/transf/dlgcsend.h"

#include "indep/except/vxbase.h"
#include "platform/ui/messagebox.h"
#include "win/transf/xferres.h"
#include "win/transf/xfertexts.h"

using namespace owl;

TDialogCommSendFiles::TDialogCommSendFiles(TWindow* parent, std::string caption,
                                           const std::vector<std::string>& files)
    : TDialogCommSendReceiveFiles(parent, caption, TTransferFigures::Direction::Send) {
    for (const std::string& path : files) {
        if (path.empty())
            vThrowAssert("win/transf/dlgcsend", __LINE__);
        if (auto size = TransferFileSize(path))
            figures_.Queue({path, *size});
        else
            ++unreadable_;
    }
    // Shown from the constructor, so this box comes before the progress dialog and belongs to the
    // parent.
    if (unreadable_)
        MessageBox(parent, lpszTransferText(kTextUnreadableFiles), caption, MB_OK | MB_ICONWARNING);
}

void TDialogCommSendFiles::SetLabels() {
    SetCaption(lpszTransferText(kTextSendingCaption));
    SetDlgItemText(IDC_XFER_LISTFRAME, lpszTransferText(kTextRemainingFiles));
    SetDlgItemText(IDC_XFER_BYTESLABEL, lpszTransferText(kTextBytesSent));
    SetDlgItemText(IDC_XFER_TOTALLABEL, lpszTransferText(kTextTotalRemaining));
}
