#pragma once
// The transfer dialogs' entries of the program's string table. The program's
// own table takes them in (TransferStringEntries); the dialogs read them from
// here.

#include <cstdint>
#include <span>

#include "platform/os/stringtable.h"

enum VTransferTextId : uint32_t {
    kTextReceivingCaption = 4301,
    kTextSendingCaption = 4302,
    kTextReceivedFiles = 4303,
    kTextRemainingFiles = 4304,
    kTextBytesReceived = 4305,
    kTextBytesSent = 4306,
    kTextTotalReceived = 4307,
    kTextTotalRemaining = 4308,
    kTextTransferCompleted = 4314,
    kTextTransferAbortedBox = 4315,
    kTextUnreadableFiles = 4351,
    kTextInvalidFolder = 4352,
    kTextNoPort = 4353,
    kTextNoProgress = 4354,
    kTextNegotiating = 13000,
    kTextSending = 13001,
    kTextReceiving = 13002,
    kTextFinishing = 13003,
    kTextFinished = 13004,
    kTextFailed = 13005,
    kTextCancelled = 13006,
    kTextSkipping = 13007,
    kTextOutOfMemory = 13008,
    kTextTransferFailed = 13009,
    kTextTransferAborted = 13010,
    kTextDownloadPath = 13011,
    kTextNoFolder = 13012,
};

std::span<const os::StringEntry> TransferStringEntries();
// The entry's text ("" for a number without one).
const char* lpszTransferText(uint32_t id);
