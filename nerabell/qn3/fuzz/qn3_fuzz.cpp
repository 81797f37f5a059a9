// A QN3 receiver's byte stream of any kind read reply by reply as the
// protocol object reads it: each step moves on, no payload is longer than a
// reply may be, and no data reply gives more than 256 bytes.

#include <cstdint>
#include <cstdlib>

#include "nerabell/qn3/qn3packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace nerabell::qn3;
    size_t at = 0;
    while (at < size) {
        Packet packet;
        size_t used = 0;
        const Parse parse = ParsePacket(data + at, size - at, &packet, &used);
        if (used > size - at)
            std::abort();
        if (parse == Parse::Incomplete)
            break;
        if (used == 0)
            std::abort();
        at += used;
        if (parse != Parse::Ok)
            continue;
        if (packet.payload.size() > kMaxPayload)
            std::abort();
        if (const std::optional<DataReply> reply = DecodeDataReply(packet)) {
            if (reply->data.size() > kMaxData)
                std::abort();
            for (const DirectoryRecord& r : DecodeDirectory(reply->data))
                if (r.name.size() > 12)
                    std::abort();
        }
        IsAcknowledgement(packet);
        IsConnectReply(packet);
        IsStatusReply(packet);
    }
    return 0;
}
