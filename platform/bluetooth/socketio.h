#pragma once
// Sends and receives on a connected stream socket as the download library
// does: a send never raises SIGPIPE, and a receive first waits for the
// socket to become readable, on the process clock (os::CurrentClock()).

#include <chrono>
#include <cstddef>

namespace bluetooth {

// One send; the count the system took, or -1 on failure.
long Send(int socket, const void* data, size_t length);
// Whether the socket becomes readable (or its peer closes) within `wait`;
// a failed wait counts as not readable.
bool WaitReadable(int socket, std::chrono::milliseconds wait);
// One receive of what is there (up to `size`); 0 when the peer closed,
// -1 on failure or when nothing is queued.
long ReceiveNow(int socket, void* buffer, size_t size);

}  // namespace bluetooth
