#pragma once
// What the download library asks of a receiver's card over a link: the
// directory, deleting a file, formatting, the model, and the opening steps
// of a Bluetooth session.

#include <string>
#include <string_view>
#include <vector>

#include "lissomar/core/receiverlink.h"
#include "lissomar/core/records.h"

namespace lissomar {

// A receiver file name that may go into a command line and a local path:
// 1 to 12 of [A-Za-z0-9._-], not "." or "..".
bool IsSafeReceiverFileName(std::string_view name);

std::string EntryName(const DirectoryEntry& entry);
// "2009:09:02 23:10:37"
std::string DateText(const DirectoryEntry& entry);
// The size as a signed decimal, as the receiver's tools show it.
std::string SizeText(const DirectoryEntry& entry);
// The entry from a directory log's message (zero-filled when shorter).
DirectoryEntry EntryFromMessage(const uint8_t* message, size_t length);

// ListDirectorySocket / ListDirectorySerial: one entry a log until a read
// fails; a card whose only entry has an empty name is empty.
std::vector<DirectoryEntry> ListDirectory(ReceiverLink& link);
// DeleteReceiverFile(Serial): false (nothing sent) for an unsafe name.
bool DeleteReceiverFile(ReceiverLink& link, const std::string& name);
// Formats the card and lists it again.
std::vector<DirectoryEntry> FormatCard(ReceiverLink& link);
// The opening steps of a Bluetooth session (logs stopped, binary mode, input drained).
void OpenBluetoothSession(ReceiverLink& link);
// QueryModelSerial: "RX", "DX" or "UNKNOWN" from the receiver's version text.
std::string QueryModelSerial(ReceiverLink& link);
// The model label's text id: from a token ("DX", "RX") or from a receiver's name.
uint32_t ModelTextFromToken(std::string_view token);
uint32_t ModelTextFromName(std::u16string_view name);

}  // namespace lissomar
