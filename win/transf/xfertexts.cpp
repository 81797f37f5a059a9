/*
 * Holds the transfer texts in one constant table and gives them out in two ways: the whole table
 * as a span, for a larger string table to take in, and single texts by number. The table is
 * static, so the span stays valid for the life of the program.
 */
#include "win/transf/xfertexts.h"

namespace {

// A new entry goes where its number falls, or the check below stops the build. Two texts differ by
// their full stop: 4315 is the one OutcomeTextId picks, 13010 has the stop.
constexpr os::StringEntry kEntries[] = {
    {kTextReceivingCaption, "Receiving File(s)..."},
    {kTextSendingCaption, "Sending File(s)..."},
    {kTextReceivedFiles, "Received Files"},
    {kTextRemainingFiles, "Remaining Files"},
    {kTextBytesReceived, "Bytes Received"},
    {kTextBytesSent, "Bytes Sent"},
    {kTextTotalReceived, "Total Received"},
    {kTextTotalRemaining, "Total Remaining"},
    {kTextTransferCompleted, "Transfer completed successfully"},
    {kTextTransferAbortedBox, "Transfer aborted"},
    {kTextUnreadableFiles, "Some of the files in the transfer queue could not be read"},
    {kTextInvalidFolder,
     "The download path is either invalid or does not exist.  You may want to use the browser to select a valid "
     "path."},
    {kTextNoPort, "Unable to open communication port.  Aborting transfer."},
    {kTextNoProgress, "Unable to setup progress dialog.  Aborting transfer."},
    {kTextNegotiating, "Negotiating..."},
    {kTextSending, "Sending..."},
    {kTextReceiving, "Receiving..."},
    {kTextFinishing, "Finishing..."},
    {kTextFinished, "Finished."},
    {kTextFailed, "Failed!"},
    {kTextCancelled, "Cancelled!"},
    {kTextSkipping, "Skipping File..."},
    {kTextOutOfMemory, "Out of memory!"},
    {kTextTransferFailed, "Unable to complete transfer."},
    {kTextTransferAborted, "Transfer aborted."},
    {kTextDownloadPath, "Download Path"},
    {kTextNoFolder, "No download path specified.\nSetting the path to the application's System directory."},
};
static_assert(os::IdsAscend(kEntries), "the texts' numbers must ascend: lookups search the table");

}  // namespace

std::span<const os::StringEntry> TransferStringEntries() { return kEntries; }

// Scans from the front. An unknown number gives an empty string and not null, so the result can be
// used as a C string without a check.
const char* lpszTransferText(uint32_t id) {
    for (const os::StringEntry& e : kEntries)
        if (e.id == id)
            return e.text;
    return "";
}
