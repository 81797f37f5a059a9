/*
 * Packs and checks the fixed 132-byte blocks that both directions of the link use; EncodeBlock and
 * DecodeBlock must agree on every offset.
 */
#include "nerabell/objects/testing/ackframe.h"

#include "platform/protocol/checksum.h"

namespace simdev {

std::string EncodeBlock(uint8_t seq, std::string_view payload) {
    // Cut before the length byte is written, so that byte never exceeds 128.
    if (payload.size() > kPayload)
        payload = payload.substr(0, kPayload);
    std::string block(kBlockSize, '\0');
    block[0] = static_cast<char>(seq);
    block[1] = static_cast<char>(payload.size());
    block.replace(2, payload.size(), payload);
    const uint16_t crc = checksum::Crc16Xmodem(reinterpret_cast<const uint8_t*>(block.data()), 2 + kPayload);
    block[2 + kPayload] = static_cast<char>(crc >> 8);
    block[3 + kPayload] = static_cast<char>(crc & 0xFF);
    return block;
}

std::optional<Block> DecodeBlock(std::string_view bytes) {
    if (bytes.size() != kBlockSize)
        return std::nullopt;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint16_t crc = checksum::Crc16Xmodem(p, 2 + kPayload);
    // The length is checked too, so substr stays within the payload. For CRC 0x1234, byte 130 must
    // be 0x12 and byte 131 0x34.
    if (p[2 + kPayload] != (crc >> 8) || p[3 + kPayload] != (crc & 0xFF) || p[1] > kPayload)
        return std::nullopt;
    return Block{p[0], std::string(bytes.substr(2, p[1]))};
}

}  // namespace simdev
