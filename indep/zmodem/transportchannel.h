#pragma once
// The ZMODEM engine's channel on a byte transport: the session's time-outs
// become deadlines on the clock of the transport session's WaitContext.

#include <algorithm>

#include "indep/zmodem/channel.h"
#include "platform/transport/transport.h"

namespace zmodem {

class TransportChannel final : public Channel {
public:
    TransportChannel(transport::ByteTransport& link, transport::WaitContext& waits) : link_(link), waits_(waits) {}
    IoStatus Read(uint8_t* buffer, size_t max, size_t* got, std::chrono::milliseconds wait) override;
    // Writes and drains are bounded by kWriteBound.
    IoStatus Write(const uint8_t* data, size_t length) override;
    IoStatus Drain() override;
    void PurgeInput() override { link_.PurgeInput(); }
    std::optional<size_t> Unsent() override { return static_cast<size_t>(std::max(0, link_.OutputCount())); }
    uint32_t Baud() const override { return link_.Baud(); }
    os::Clock& Clock() const override { return waits_.Clock(); }

    static constexpr std::chrono::seconds kWriteBound{30};

private:
    transport::ByteTransport& link_;
    transport::WaitContext& waits_;
};

}  // namespace zmodem
