#pragma once
// The RFCOMM channel of a device's serial-port service, found by an SDP
// search before the connect (Linux has no connect "by service class").

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/bluetooth/address.h"

namespace bluetooth {

// The RFCOMM channel that one SDP service record (its attribute list as
// sent on the wire) names in its protocol descriptor list; nullopt when the
// record is malformed or names no RFCOMM channel.
std::optional<uint8_t> RfcommChannelOfRecord(const uint8_t* record, size_t length);

// Asks the device for its service `serviceClass` (a short identifier) and
// gives the RFCOMM channel of the first record that has one; nullopt with a
// sentence in `error` otherwise.
std::optional<uint8_t> FindRfcommChannel(const Address& device, uint16_t serviceClass, std::string* error);

}  // namespace bluetooth
