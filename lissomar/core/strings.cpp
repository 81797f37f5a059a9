/*
 * Holds the user-visible texts in one table and looks them up by number. Text gives the stored
 * bytes and Text16 the same text as UTF-16, while Module exposes the table itself. Widen8 stands
 * apart: it widens raw 8-bit text without decoding it.
 */
#include "lissomar/core/strings.h"

#include "platform/com/bstr.h"

namespace lissomar {

namespace {

// Some texts are printf-style patterns, and lookups return them unfilled. Whoever fills one must
// match the number, order and type of its arguments: kTextBlockOutOfOrderBox takes the block
// received, then the one expected, both unsigned; kTextDownloadFailed takes the file name, then
// the reason. Changing a placeholder here means changing its callers as well.
constexpr os::StringEntry kEntries[] = {
    {kTextError, "Error"},
    {kTextConnectionError, "Connection Error"},
    {kTextDiscoveryProblem,
     "A problem was encountered while discovering devices.\r\n\r\nPlease ensure your bluetooth dongle is connected "
     "and working properly."},
    {kTextNotInList, "Could not find device in list."},
    {kTextListTooSmall, "List too small?"},
    {kTextNotConnected, "Not connected"},
    {kTextConnect, "Connect"},
    {kTextDisconnect, "Disconnect"},
    {kTextSetPathFirst, "You must set a download path first."},
    {kTextSelectFilesFirst, "Please select files for download first."},
    {kTextUserCancelled, "User cancelled downloads."},
    {kTextDownloadCancelled, "Download cancelled."},
    {kTextDownloadSuccessful, "Download successful."},
    {kTextSelectForDeletion, "You must select one or more files for deletion before using this function."},
    {kTextConfirmDelete, "This action will delete all of the selected files. Continue?"},
    {kTextConfirmFormat,
     "All files on the receiver will be deleted and the flash card will be formatted.  Continue?"},
    {kTextFormatCaption, "Format Compact Flash"},
    {kTextFileEmpty, "Log File appears empty?"},
    {kTextTriedEmpty, "Error: Tried to download empty log."},
    {kTextTimeoutBox, "Timeout encountered."},
    {kTextFinishedError, "Finished Error!"},
    {kTextWriteErrorBox, "File write error.\r\n Last Error:%d\r\n Bytes Written: %d\r\nExpected to be Written: %d"},
    {kTextTimeoutStatus, "Error: Timeout while trying to read log!"},
    {kTextSelectFolder, "Select folder for file download."},
    {kTextDownloadTo, "Download to:  %s"},
    {kTextInitiating, "Initiating download."},
    {kTextFailedToReadLog, "Error: Failed to read log."},
    {kTextCantOpenDestination, "Error: Can't open destination file for writting."},
    {kTextCancelling, "Cancelling file download. Please wait..."},
    {kTextFinishedSuccess, "Finished success!"},
    {kTextDownloading, "Downloading file '%s'. Please wait."},
    {kTextModelDx, "HalvorE DX"},
    {kTextModelRx, "HalvorK RX"},
    {kTextModelR, "HalvorK R"},
    {kTextFolderMissing, "Folder does not exist."},
    {kTextBluetoothDownload, "Bluetooth download..."},
    {kTextBluetoothConnect, "Bluetooth connect"},
    {kTextSerialConnect, "Serial connect"},
    {kTextReceiverLabel, "Receiver:"},
    {kTextComPortLabel, "COM Port:"},
    {kTextPortInUse, "Could not connect to the specified port. Please check that the port is not in use."},
    {kTextNoReceiverFound,
     "Did not find reciever at any baud rate. Please check reciever connection and try again."},
    {kTextBlockOutOfOrder, "Error: The receiver sent the file out of order."},
    {kTextBlockOutOfOrderBox,
     "The receiver sent block %u where block %u was expected, or more bytes than the file holds.\r\n"
     "The download was stopped; please try again."},
    {kTextBadFileName,
     "The receiver gave a file name that cannot be used on this computer: '%s'.\r\nOnly letters, digits, '.', '_' "
     "and '-' are accepted, at most 12 of them."},
    {kTextDownloadFailed, "The download of '%s' failed: %s\r\nThe remaining files were not downloaded."},
    {kTextSocketLayer, "The Bluetooth socket support could not be started."},
};
// A new text must go in at the place its number demands, not at the end; otherwise the build stops
// here.
static_assert(os::IdsAscend(kEntries), "the texts' numbers must ascend: lookups search the table");

const os::ResourceModule kModule{"Lissomar", kEntries};

}  // namespace

// The same object that Text searches, so both ways in see the same texts.
const os::ResourceModule& Module() { return kModule; }

std::string Text(uint32_t id) {
    const char* t = kModule.FindString(id);
    // An unknown number gives an empty string. The test is needed, since a std::string must not be
    // built from a null pointer.
    return t ? t : "";
}

// The table's texts must be valid UTF-8, as they are decoded here.
std::u16string Text16(uint32_t id) { return com::Utf8ToWide(Text(id)); }

// One unit per byte: 0xE9 becomes U+00E9. UTF-8 input would come out wrong, its C3 A9 turning into
// two characters instead of one.
std::u16string Widen8(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    // The cast to unsigned char matters where char is signed: without it 0xE9 would be
    // sign-extended to 0xFFE9.
    for (char c : bytes)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace lissomar
