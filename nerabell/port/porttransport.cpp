/*
 * Adapts an open port to the transport interface by passing each call on to the port functions
 * with the stored handle. Negative layer codes become -1, while 0 still means that nothing could
 * be moved now.
 */
#include "nerabell/port/porttransport.h"

#include <algorithm>
#include <climits>

#include "nerabell/port/clockwait.h"

namespace nerabell::port {

namespace {

// A longer request is cut to INT32_MAX; the caller learns from the returned count how much was
// moved.
int32_t Clamped(size_t n) { return static_cast<int32_t>(std::min<size_t>(n, INT32_MAX)); }

}  // namespace

long PortTransport::ReadNow(void* buffer, size_t max) {
    const int32_t n = ComPortReadSome(handle_, static_cast<uint8_t*>(buffer), Clamped(max));
    return n < 0 ? -1 : n;
}

long PortTransport::WriteNow(const void* data, size_t length) {
    const int32_t n = ComPortWriteSome(handle_, static_cast<const uint8_t*>(data), Clamped(length));
    return n < 0 ? -1 : n;
}

bool PortTransport::PollReady(transport::Direction direction, transport::Millis wait) {
    const auto ms = static_cast<int32_t>(std::max<int64_t>(wait.count(), 0));
    // Only a time-out counts as not ready. An error code ends the wait too, leaving the following
    // write to report it.
    if (direction == transport::Direction::Out)
        return ComPortAwaitRoom(handle_, ms) != kComTimeout;
    return PortRxReady(handle_, 1, wait);
}

int PortTransport::InputCount() { return PortRxPending(handle_); }
int PortTransport::OutputCount() { return ComPortTxUnsent(handle_); }
void PortTransport::PurgeInput() { PortDiscardInput(handle_); }
void PortTransport::PurgeOutput() { PortFlushTx(handle_); }

uint32_t PortTransport::Baud() const {
    PortSettings s;
    if (!PortGetConfig(handle_, &s))
        return 0;
    return static_cast<uint32_t>(std::max(s.baud, 0));
}

}  // namespace nerabell::port
