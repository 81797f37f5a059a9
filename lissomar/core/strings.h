#pragma once
// The library's user texts, by their string-table numbers.

#include <string>

#include "platform/os/stringtable.h"

namespace lissomar {

enum TextId : uint32_t {
    kTextError = 1017,
    kTextConnectionError = 1018,
    kTextDiscoveryProblem = 1019,
    kTextNotInList = 1020,
    kTextListTooSmall = 1021,
    kTextNotConnected = 1022,
    kTextConnect = 1023,
    kTextDisconnect = 1024,
    kTextSetPathFirst = 1025,
    kTextSelectFilesFirst = 1026,
    kTextUserCancelled = 1027,
    kTextDownloadCancelled = 1028,
    kTextDownloadSuccessful = 1029,
    kTextSelectForDeletion = 1030,
    kTextConfirmDelete = 1031,
    kTextConfirmFormat = 1033,
    kTextFormatCaption = 1034,
    kTextFileEmpty = 1035,
    kTextTriedEmpty = 1036,
    kTextTimeoutBox = 1038,
    kTextFinishedError = 1039,
    kTextWriteErrorBox = 1040,
    kTextTimeoutStatus = 1042,
    kTextSelectFolder = 1043,
    kTextDownloadTo = 1044,
    kTextInitiating = 1045,
    kTextFailedToReadLog = 1046,
    kTextCantOpenDestination = 1047,
    kTextCancelling = 1048,
    kTextFinishedSuccess = 1049,
    kTextDownloading = 1050,
    kTextModelDx = 1051,
    kTextModelRx = 1052,
    kTextModelR = 1053,
    kTextFolderMissing = 1054,
    kTextBluetoothDownload = 1055,
    kTextBluetoothConnect = 1056,
    kTextSerialConnect = 1057,
    kTextReceiverLabel = 1058,
    kTextComPortLabel = 1059,
    kTextPortInUse = 1060,
    kTextNoReceiverFound = 1061,
    // Texts of this port's own (no number in the original table).
    kTextBlockOutOfOrder = 1100,
    kTextBlockOutOfOrderBox = 1101,
    kTextBadFileName = 1102,
    kTextDownloadFailed = 1103,
    kTextSocketLayer = 1104,
};

const os::ResourceModule& Module();
// The entry's text (UTF-8; empty when missing).
std::string Text(uint32_t id);
std::u16string Text16(uint32_t id);

// Receiver names and files are 8-bit text; bytes above 127 are taken as Latin-1.
std::u16string Widen8(std::string_view bytes);

}  // namespace lissomar
