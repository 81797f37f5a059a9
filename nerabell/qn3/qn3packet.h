#pragma once
// The packets of the QN3 receiver-memory protocol, without a port: requests
// and the delete packet as the receiver takes them, replies as they arrive
// (0x02, two bytes, type, 16-bit length, payload, XOR check, end byte; the
// length counts type, length, payload and check), and the directory
// records of a data reply.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nerabell::qn3 {

inline constexpr uint8_t kConnect = 0x83;
inline constexpr uint8_t kRead = 0x82;
inline constexpr uint8_t kStatus = 0x80;
inline constexpr uint8_t kRefusal = 0x15;
inline constexpr size_t kMaxData = 256;
// The largest reply payload: a data reply of kMaxData bytes and its pad.
inline constexpr size_t kMaxPayload = 8 + kMaxData + 1;

std::array<uint8_t, 14> BuildRequest(uint8_t command, uint8_t first, uint8_t second, uint16_t counter);
std::array<uint8_t, 12> BuildDelete(uint8_t position);

struct Packet {
    uint8_t type = 0;
    std::vector<uint8_t> payload;
};

// Reads one reply from the front of `bytes`: bytes before 0x02 are skipped.
// Incomplete: more bytes are needed; Refused: the frame cannot be a reply
// (a length below the frame's own or above kMaxPayload, a failed check);
// `used` then says how far to go on.
enum class Parse { Ok, Incomplete, Refused };
Parse ParsePacket(const uint8_t* bytes, size_t size, Packet* packet, size_t* used);
// The whole frame of a reply with this type and payload.
std::string FramePacket(uint8_t type, const std::string& payload);

struct DataReply {
    bool more = false;
    std::vector<uint8_t> data;  // at most kMaxData bytes
};
// Nullopt unless the payload holds exactly the announced data (and at most
// one pad byte) and the data fit kMaxData.
std::optional<DataReply> DecodeDataReply(const Packet& packet);
// The acknowledgement, the connect reply ("R2"...) and the status reply.
bool IsAcknowledgement(const Packet& packet);
bool IsConnectReply(const Packet& packet);
bool IsStatusReply(const Packet& packet);

struct DirectoryRecord {
    uint32_t number = 0;
    uint32_t sizeKb = 0;
    std::string name;  // blanks cut, ".QN3" added
};
// The 24-byte records of directory data; a partial record at the end is
// dropped.
std::vector<DirectoryRecord> DecodeDirectory(const std::vector<uint8_t>& data);

}  // namespace nerabell::qn3
