#include "platform/transport/fdtransport.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace transport {

namespace {

// The revents of one poll (0 when nothing happened), -1 on failure.
int PollOnce(int fd, short events, Millis wait) {
    for (;;) {
        pollfd p{fd, events, 0};
        int n = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(wait.count(), 60'000)));
        if (n >= 0)
            return n ? p.revents : 0;
        if (errno != EINTR)
            return -1;
    }
}

}  // namespace

long FdTransport::ReadNow(void* buffer, size_t max) {
    // A poll first: on a pty it also moves bytes just written by the peer
    // into the queue a read takes from.
    int ev = PollOnce(fd_, POLLIN, Millis(0));
    if (ev < 0)
        return -1;
    if (!(ev & POLLIN))
        return (ev & (POLLHUP | POLLERR)) ? -1 : 0;
    if (max == 0)
        return 0;
    ssize_t n = ::read(fd_, buffer, max);
    if (n > 0)
        return static_cast<long>(n);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return 0;
    return -1;  // the other end is gone (EIO on a pty) or the line failed
}

long FdTransport::WriteNow(const void* data, size_t length) {
    if (length == 0)
        return 0;
    ssize_t n = ::write(fd_, data, length);
    if (n >= 0)
        return static_cast<long>(n);
    return errno == EAGAIN || errno == EINTR ? 0 : -1;
}

bool FdTransport::PollReady(Direction direction, Millis wait) {
    short events = direction == Direction::In ? POLLIN : POLLOUT;
    int ev = PollOnce(fd_, events, wait);
    return ev != 0;  // ready, gone or failed: the next operation tells
}

int FdTransport::InputCount() {
    PollOnce(fd_, POLLIN, Millis(0));
    int n = 0;
    return ::ioctl(fd_, FIONREAD, &n) == 0 ? n : -1;
}

int FdTransport::OutputCount() {
    int n = 0;
    return ::ioctl(fd_, TIOCOUTQ, &n) == 0 ? n : -1;
}

void FdTransport::PurgeInput() { ::tcflush(fd_, TCIFLUSH); }
void FdTransport::PurgeOutput() { ::tcflush(fd_, TCOFLUSH); }

uint32_t FdTransport::Baud() const { return serial::SpeedOf(fd_).value_or(0); }

SerialTransport::SerialTransport(std::unique_ptr<serial::Port> port) : FdTransport(port->Fd()), port_(std::move(port)) {}

std::unique_ptr<SerialTransport> SerialTransport::Open(const std::string& path, serial::OpenError* error,
                                                       std::string* message) {
    auto port = serial::Port::Open(path, error, message);
    if (!port)
        return nullptr;
    return std::make_unique<SerialTransport>(std::move(port));
}

}  // namespace transport
