#pragma once
// An XModem on a link in memory (MemoryPeer), and the blocks of a scripted
// peer.

#include <string>

#include "nerabell/port/testing/memorypeer.h"
#include "nerabell/port/xmodem.h"
#include "platform/protocol/checksum.h"

namespace nerabell::port::testing {

class MemoryXModem : public XModem {
public:
    MemoryPeer peer;

    explicit MemoryXModem(const Options& options = {}) : XModem(options) {}

protected:
    int32_t LinkRead(uint8_t* buffer, int32_t max, int) override { return peer.Read(buffer, max); }
    int32_t LinkWrite(const uint8_t* data, int32_t length) override { return peer.Write(data, length); }
    void LinkPurge() override { peer.Purge(); }
};

namespace xblocks {

// One block as a sender sends it: SOH for up to 128 bytes, else STX; the
// data padded with `pad`.
inline std::string Block(uint8_t number, std::string data, bool crc = true, char pad = '\x1a') {
    const size_t size = data.size() <= 128 ? 128 : 1024;
    data.resize(size, pad);
    std::string b;
    b += size == 128 ? '\x01' : '\x02';
    b += static_cast<char>(number);
    b += static_cast<char>(~number);
    b += data;
    const auto* p = reinterpret_cast<const uint8_t*>(data.data());
    if (crc) {
        uint16_t c = checksum::Crc16Xmodem(p, size);
        b += static_cast<char>(c >> 8);
        b += static_cast<char>(c);
    } else {
        b += static_cast<char>(checksum::Sum8(p, size));
    }
    return b;
}

}  // namespace xblocks

}  // namespace nerabell::port::testing
