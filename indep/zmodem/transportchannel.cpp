/*
 * Maps the engine's channel calls onto transport reads, writes and drains, and their outcomes onto
 * IoStatus. Write books the bytes the link accepts through Sent, which moves lineFreeAt_ forward;
 * Unsent turns the time still left until then back into bytes. Failure picks the status after a
 * failed read or write.
 */
#include "indep/zmodem/transportchannel.h"

#include <algorithm>

namespace zmodem {

using std::chrono::milliseconds;

IoStatus TransportChannel::Failure() {
    transport::ModemLines* lines = link_.Lines();
    if (!lines)
        return IoStatus::Failed;
    if (!lines->Carrier())
        return IoStatus::NoCarrier;
    const serial::LineErrors e = lines->TakeErrors();
    return e.overrun || e.parity || e.framing ? IoStatus::LineError : IoStatus::Failed;
}

IoStatus TransportChannel::Read(uint8_t* buffer, size_t max, size_t* got, milliseconds wait) {
    const transport::Io r = transport::Read(link_, waits_, buffer, max, got, waits_.After(wait));
    // A time-out or a cancel also comes back as Ok, so the caller has to look at got to learn
    // whether bytes came.
    return r == transport::Io::Failed ? Failure() : IoStatus::Ok;
}

IoStatus TransportChannel::Write(const uint8_t* data, size_t length) {
    if (waits_.Cancelled())
        link_.PurgeOutput();
    while (length > 0) {
        size_t written = 0;
        const transport::Io r = transport::Write(link_, waits_, data, length, &written, waits_.After(kStall));
        // Booked before the outcome is looked at, since a write that failed or timed out may still
        // have passed on part of the data.
        Sent(written);
        data += written;
        length -= written;
        if (r == transport::Io::Failed)
            return Failure();
        if (r == transport::Io::Stopped)
            return IoStatus::Ok;
        if (r == transport::Io::Timeout && written == 0)
            return IoStatus::Failed;
    }
    return IoStatus::Ok;
}

IoStatus TransportChannel::Drain() {
    const size_t queued = static_cast<size_t>(std::max(0, link_.OutputCount()));
    const transport::Io r = transport::Drain(link_, waits_, waits_.After(LineTime(queued) + kStall));
    return r == transport::Io::Ok || r == transport::Io::Stopped ? IoStatus::Ok : IoStatus::Failed;
}

std::optional<size_t> TransportChannel::Unsent() {
    const int reported = link_.OutputCount();
    if (reported < 0)
        return std::nullopt;
    const uint32_t baud = Baud();
    const auto left = std::chrono::duration_cast<milliseconds>(lineFreeAt_ - Clock().Monotonic());
    // At 9600 baud, 500 ms left make 500 * 9600 / 10000 = 480 bytes; a time already past counts as
    // 0.
    const auto onLine = static_cast<size_t>(std::max<int64_t>(0, left.count()) * baud / 10'000);
    return std::max(static_cast<size_t>(reported), std::min(onLine, kUnreportedQueue));
}

milliseconds TransportChannel::LineTime(size_t n) const {
    const uint32_t baud = Baud();
    return milliseconds(baud ? static_cast<int64_t>(n) * 10'000 / baud : 0);
}

void TransportChannel::Sent(size_t n) {
    if (n == 0 || Baud() == 0)
        return;
    // After an idle gap the sum starts from now, otherwise from the end of the earlier writes.
    lineFreeAt_ = std::max(lineFreeAt_, Clock().Monotonic()) + LineTime(n);
}

}  // namespace zmodem
