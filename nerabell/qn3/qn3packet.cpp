/*
 * Builds the request frames and takes reply frames apart, keeping no state between calls. A frame
 * is the start byte, 0x66, 0x99, a type, a 16-bit length with the low byte first, the payload, an
 * XOR check and the end byte. ParsePacket turns raw bytes into a Packet, which the functions after
 * it recognise by type, size and a few fixed bytes.
 */
#include "nerabell/qn3/qn3packet.h"

#include "platform/protocol/checksum.h"

namespace nerabell::qn3 {

namespace {

constexpr uint8_t kStart = 0x02;
constexpr uint8_t kEnd = 0x03;
// Type, the two length bytes and the check.
constexpr size_t kFrameOverhead = 4;

// Widening each byte first keeps the shift by 24 out of signed int.
uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

// The length 10 counts the type, two length bytes, six payload bytes and the check. Note that
// `second` goes out before `first`.
std::array<uint8_t, 14> BuildRequest(uint8_t command, uint8_t first, uint8_t second, uint16_t counter) {
    std::array<uint8_t, 14> p = {kStart, 0x66, 0x99, 0x10, 10, 0, command, 0x04, second, first,
                                 static_cast<uint8_t>(counter), static_cast<uint8_t>(counter >> 8), 0, kEnd};
    p[12] = checksum::Xor8(p.data() + 3, 9);
    return p;
}

std::array<uint8_t, 12> BuildDelete(uint8_t position) {
    std::array<uint8_t, 12> p = {kStart, 0x66, 0x99, 0x49, 8, 0, 5, position, 3, 0, 0, kEnd};
    p[10] = checksum::Xor8(p.data() + 3, 7);
    return p;
}

// On Incomplete, *used covers just the bytes before a start, so the caller can drop them and keep
// the partial frame. The packet is filled only on Ok.
Parse ParsePacket(const uint8_t* bytes, size_t size, Packet* packet, size_t* used) {
    size_t at = 0;
    while (at < size && bytes[at] != kStart)
        ++at;
    *used = at;
    // Start, two bytes, type, length.
    if (size - at < 6)
        return Parse::Incomplete;
    const uint8_t* p = bytes + at;
    const size_t length = size_t{p[4]} | size_t{p[5]} << 8;
    // The lower bound is tested first, or the subtraction would wrap. The upper one stops a stray
    // start byte from demanding a huge frame.
    if (length < kFrameOverhead || length - kFrameOverhead > kMaxPayload) {
        *used = at + 1;  // not a frame that can be read: look for the next start
        return Parse::Refused;
    }
    const size_t payload = length - kFrameOverhead;
    // A two-byte payload has length 6 and makes a frame of 3 + 6 + 1 = 10 bytes.
    const size_t whole = 3 + length + 1;  // start, two bytes, the counted bytes, end
    if (size - at < whole)
        return Parse::Incomplete;
    const uint8_t check = checksum::Xor8(p + 3, 3 + payload);
    *used = at + whole;
    if (check != p[6 + payload])
        return Parse::Refused;
    packet->type = p[3];
    packet->payload.assign(p + 6, p + 6 + payload);
    return Parse::Ok;
}

// Mirrors ParsePacket, which takes the frame back only if the payload is within kMaxPayload.
std::string FramePacket(uint8_t type, const std::string& payload) {
    const size_t length = payload.size() + kFrameOverhead;
    std::string f{static_cast<char>(kStart), '\x66', '\x99', static_cast<char>(type), static_cast<char>(length),
                  static_cast<char>(length >> 8)};
    f += payload;
    f.push_back(static_cast<char>(checksum::Xor8(reinterpret_cast<const uint8_t*>(f.data()) + 3, 3 + payload.size())));
    f.push_back(static_cast<char>(kEnd));
    return f;
}

std::optional<DataReply> DecodeDataReply(const Packet& packet) {
    const std::vector<uint8_t>& p = packet.payload;
    if (packet.type == kRefusal || p.size() < 8)
        return std::nullopt;
    const size_t n = size_t{p[6]} | size_t{p[7]} << 8;
    // The count must agree with the payload, one extra byte being allowed: 100 data bytes need a
    // payload of 108 or 109. This also keeps the copy below in range.
    if (n > kMaxData || (p.size() != 8 + n && p.size() != 9 + n))
        return std::nullopt;
    DataReply reply;
    reply.more = p[4] != 0;
    reply.data.assign(p.begin() + 8, p.begin() + 8 + static_cast<long>(n));
    return reply;
}

bool IsAcknowledgement(const Packet& packet) { return packet.type != kRefusal && packet.payload.size() == 2; }

bool IsConnectReply(const Packet& packet) {
    // The size test comes first, so both bytes exist when they are read.
    return packet.type != kRefusal && packet.payload.size() == 26 && packet.payload[0] == 'R' &&
           packet.payload[1] == '2';
}

bool IsStatusReply(const Packet& packet) { return packet.type != kRefusal && packet.payload.size() == 14; }

// Records are 24 bytes long and an incomplete last one is ignored: 256 bytes give 10 records, with
// 16 left over.
std::vector<DirectoryRecord> DecodeDirectory(const std::vector<uint8_t>& data) {
    std::vector<DirectoryRecord> records;
    for (size_t at = 0; at + 24 <= data.size(); at += 24) {
        const uint8_t* r = data.data() + at;
        DirectoryRecord d;
        d.number = Le32(r);
        d.sizeKb = Le32(r + 4);
        std::string name(reinterpret_cast<const char*>(r + 8), 8);
        const size_t end = name.find_last_not_of(' ');
        // A name of spaces alone becomes empty and is listed as ".QN3".
        name.resize(end == std::string::npos ? 0 : end + 1);
        if (const size_t zero = name.find('\0'); zero != std::string::npos)
            name.resize(zero);
        d.name = name + ".QN3";
        records.push_back(std::move(d));
    }
    return records;
}

}  // namespace nerabell::qn3
