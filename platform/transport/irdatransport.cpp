#include "platform/transport/irdatransport.h"

#include <algorithm>
#include <climits>

namespace transport {

namespace {

int32_t Clamp(size_t n) { return static_cast<int32_t>(std::min<size_t>(n, INT32_MAX)); }

}  // namespace

long IrdaTransport::ReadNow(void* buffer, size_t max) {
    int32_t n = irda::IrdaPortReadSome(link_, static_cast<uint8_t*>(buffer), Clamp(max));
    return n < 0 ? -1 : n;
}

long IrdaTransport::WriteNow(const void* data, size_t length) {
    if (length == 0) return 0;
    const int32_t asked = Clamp(length);
    int32_t left = irda::IrdaPortWrite(link_, static_cast<const uint8_t*>(data), asked);
    return left < 0 ? -1 : asked - left;
}

bool IrdaTransport::PollReady(Direction direction, Millis wait) {
    const auto ms = static_cast<int32_t>(std::clamp<Millis::rep>(wait.count(), 0, INT32_MAX));
    int32_t code = direction == Direction::In ? irda::IrdaPortAwaitData(link_, ms) : irda::IrdaPortAwaitRoom(link_, ms);
    return code != irda::kIrdaTimeout;  // ready, or gone: the next call says which
}

int IrdaTransport::InputCount() {
    int32_t n = irda::IrdaPortRxCount(link_);
    return n < 0 ? -1 : n;
}

int IrdaTransport::OutputCount() {
    int32_t n = irda::IrdaPortTxPending(link_);
    return n < 0 ? -1 : n;
}

// Discards what has come by reading it: the layer's own flush also drops the
// receive under way, where the reply to the next request lands.
void IrdaTransport::PurgeInput() {
    uint8_t stale[256];
    while (irda::IrdaPortReadSome(link_, stale, sizeof stale) > 0) {
    }
}

}  // namespace transport
