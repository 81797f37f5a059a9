/*
 * Opens an RFCOMM server in a fixed order: socket, bind, listen, reading the channel, registering
 * the service. A step that fails reports its own ServerStep and closes the socket if there is one.
 * Registration comes last because it needs the channel number, and the finished server object then
 * holds both the socket and the registration.
 */
#include "platform/bluetooth/server.h"

#include <bluetooth/bluetooth.h>
#include <bluetooth/rfcomm.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/bluetooth/profile.h"

namespace bluetooth {

namespace {

constexpr int kBacklog = 10;

class RfcommServer final : public Server {
public:
    RfcommServer(int socket, std::unique_ptr<ServiceRegistration> registration)
        : socket_(socket), registration_(std::move(registration)) {}
    ~RfcommServer() override {
        // Members are destroyed after this body, so without the reset the registration would
        // outlive the socket it points peers to.
        registration_.reset();
        ::close(socket_);
    }

    int Accept(std::string* error) override {
        for (;;) {
            const int client = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0)
                return client;
            // A signal that interrupts the wait is no failure: accept starts again.
            if (errno != EINTR) {
                *error = std::strerror(errno);
                return -1;
            }
        }
    }

private:
    int socket_;
    std::unique_ptr<ServiceRegistration> registration_;
};

// The caller has already turned errno into `detail`, so the close here cannot change the reported
// text. The null result converts to an empty unique_ptr.
std::nullptr_t Fail(ServerFailure* failure, ServerStep step, std::string detail, int socket = -1) {
    if (socket >= 0)
        ::close(socket);
    *failure = {step, std::move(detail)};
    return nullptr;
}

}  // namespace

std::unique_ptr<Server> OpenRfcommServer(const ServiceInfo& service, ServerFailure* failure) {
    const int s = ::socket(AF_BLUETOOTH, SOCK_STREAM | SOCK_CLOEXEC, BTPROTO_RFCOMM);
    if (s < 0)
        return Fail(failure, ServerStep::Socket, std::strerror(errno));
    sockaddr_rc local{};
    local.rc_family = AF_BLUETOOTH;
    local.rc_bdaddr = {};  // any adapter
    local.rc_channel = 0;  // the kernel chooses a free channel when listening starts
    if (::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
        return Fail(failure, ServerStep::Bind, std::strerror(errno), s);
    if (::listen(s, kBacklog) != 0)
        return Fail(failure, ServerStep::Listen, std::strerror(errno), s);
    // Read after listen: that is when Linux gives the socket its channel.
    sockaddr_rc bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(s, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
        return Fail(failure, ServerStep::Name, std::strerror(errno), s);
    std::string error;
    auto registration = ServiceRegistration::Register(service, bound.rc_channel, &error);
    if (!registration)
        return Fail(failure, ServerStep::Register, error, s);
    // From here the server object owns the socket and closes it.
    return std::make_unique<RfcommServer>(s, std::move(registration));
}

}  // namespace bluetooth
