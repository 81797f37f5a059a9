#pragma once
// The byte transport over a connected RFCOMM stream socket (or any stream
// socket, such as a simulated device's socket pair): no speed, no modem
// lines; a peer that closed reads as gone, and a send to it never raises
// SIGPIPE.

#include "platform/transport/fdtransport.h"

namespace transport {

// The socket is not owned (the connection's owner closes it).
class RfcommTransport final : public FdTransport {
public:
    explicit RfcommTransport(int socket) : FdTransport(socket) {}

    long ReadNow(void* buffer, size_t max) override;
    long WriteNow(const void* data, size_t length) override;
    void PurgeInput() override;
    // What a socket has taken cannot be taken back.
    void PurgeOutput() override {}
    uint32_t Baud() const override { return 0; }
};

}  // namespace transport
