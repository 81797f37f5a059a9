/*
 * Moves bytes over a stream socket with calls that don't block: an interrupted call is tried
 * again, "nothing now" becomes 0, and other errors become -1. Purging reads until no bytes come.
 */
#include "platform/transport/rfcommtransport.h"

#include <sys/socket.h>

#include <cerrno>

namespace transport {

long RfcommTransport::ReadNow(void* buffer, size_t max) {
    // With no room to fill, recv could return 0, which the loop takes for a closed peer.
    if (max == 0)
        return 0;
    for (;;) {
        ssize_t n = ::recv(Fd(), buffer, max, MSG_DONTWAIT);
        if (n > 0)
            return static_cast<long>(n);
        if (n == 0)
            return -1;  // the peer closed
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

long RfcommTransport::WriteNow(const void* data, size_t length) {
    if (length == 0)
        return 0;
    for (;;) {
        ssize_t n = ::send(Fd(), data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0)
            return static_cast<long>(n);
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

void RfcommTransport::PurgeInput() {
    char sink[1024];
    while (ReadNow(sink, sizeof sink) > 0) {
    }
}

}  // namespace transport
