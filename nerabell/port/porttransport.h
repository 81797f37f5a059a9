#pragma once
// An open port of the library's serial layer seen as a byte transport, so
// that protocol objects read lines and frames with the platform's protocol
// reads on their session's waits. The port stays the caller's.

#include "nerabell/port/portwrapper.h"
#include "platform/transport/transport.h"

namespace nerabell::port {

class PortTransport final : public transport::ByteTransport {
public:
    explicit PortTransport(PortHandle handle) : handle_(handle) {}

    long ReadNow(void* buffer, size_t max) override;
    long WriteNow(const void* data, size_t length) override;
    bool PollReady(transport::Direction direction, transport::Millis wait) override;
    int InputCount() override;
    int OutputCount() override;
    void PurgeInput() override;
    void PurgeOutput() override;
    uint32_t Baud() const override;

private:
    PortHandle handle_;
};

}  // namespace nerabell::port
