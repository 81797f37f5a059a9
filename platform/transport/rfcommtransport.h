#pragma once
// The byte transport over a connected RFCOMM stream socket (or any stream
// socket, such as a simulated device's socket pair): no speed; a peer that
// closed reads as gone, and a send to it never raises SIGPIPE.
//
// No modem lines: RFCOMM carries them (its modem status command), but a
// Linux RFCOMM socket neither reports nor sets them; only the kernel's
// RFCOMM terminal (/dev/rfcommN, made with CAP_NET_ADMIN) maps them to
// TIOCMGET/TIOCMSET. Nothing is emulated: a link without lines counts as
// having a carrier while the socket is connected.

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
