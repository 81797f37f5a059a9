#pragma once
// The ZMODEM engine's one channel, on a byte transport (a serial line, the
// library's port, a pty in tests): the session's time-outs become deadlines
// on the clock of the transport session's WaitContext, whose cancel (or idle
// work) also ends a write that waits for room.

#include <chrono>

#include "indep/zmodem/channel.h"
#include "platform/transport/transport.h"

namespace zmodem {

class TransportChannel final : public Channel {
public:
    TransportChannel(transport::ByteTransport& link, transport::WaitContext& waits) : link_(link), waits_(waits) {}
    IoStatus Read(uint8_t* buffer, size_t max, size_t* got, std::chrono::milliseconds wait) override;
    // Gives up only when the line takes nothing for kStall. After a cancel
    // what is still queued is dropped first, so the peer hears the abort now
    // and not after a queue of data; a write cut short by the cancel is no
    // failure (the engine asks for the cancel next and tells the peer).
    IoStatus Write(const uint8_t* data, size_t length) override;
    // Bounded by the line time of what is queued, plus kStall.
    IoStatus Drain() override;
    void PurgeInput() override { link_.PurgeInput(); }
    // What the link reports, or what the line cannot have sent yet at its
    // speed, whichever is more: a device need not report all its queue (a
    // pseudo-terminal reports none of its 12 KiB, an adapter not its own
    // buffer). Never more than such a queue holds, since a line faster than
    // its set speed would otherwise stretch every wait.
    std::optional<size_t> Unsent() override;
    uint32_t Baud() const override { return link_.Baud(); }
    os::Clock& Clock() const override { return waits_.Clock(); }

    static constexpr std::chrono::seconds kStall{30};
    static constexpr size_t kUnreportedQueue = 16 * 1024;

private:
    // Why the link failed: a dropped carrier, line errors, or gone.
    IoStatus Failure();
    // The line sends ten bits a byte at its speed, one write after another.
    void Sent(size_t n);
    std::chrono::milliseconds LineTime(size_t n) const;

    transport::ByteTransport& link_;
    transport::WaitContext& waits_;
    std::chrono::steady_clock::time_point lineFreeAt_{};
};

}  // namespace zmodem
