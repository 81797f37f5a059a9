/*
 * Wraps send, poll and recv on a stream socket: a send or receive that a signal interrupts starts
 * again, and waiting is left to the process clock.
 */
#include "platform/bluetooth/socketio.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "platform/os/clock.h"

namespace bluetooth {

long Send(int socket, const void* data, size_t length) {
    for (;;) {
        // The system may take fewer bytes than `length`; the caller sends the rest.
        ssize_t n = ::send(socket, data, length, MSG_NOSIGNAL);
        if (n >= 0 || errno != EINTR)
            return static_cast<long>(n);
    }
}

bool WaitReadable(int socket, std::chrono::milliseconds wait) {
    if (socket < 0)
        return false;
    return os::CurrentClock().AwaitFor(wait, [socket](std::chrono::milliseconds slice) {
        pollfd p{socket, POLLIN, 0};
        // Keeps the slice within what poll's int takes: 90,000 ms becomes 60,000, and a negative
        // slice becomes 0, where poll would wait without end.
        int n = ::poll(&p, 1, static_cast<int>(std::clamp<int64_t>(slice.count(), 0, 60'000)));
        return n > 0;
    });
}

long ReceiveNow(int socket, void* buffer, size_t size) {
    for (;;) {
        ssize_t n = ::recv(socket, buffer, size, MSG_DONTWAIT);
        if (n >= 0 || errno != EINTR)
            return static_cast<long>(n);
    }
}

}  // namespace bluetooth
