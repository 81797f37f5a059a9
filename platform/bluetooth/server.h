#pragma once
// A listening Bluetooth server: an RFCOMM stream socket bound to any local
// adapter on a channel the kernel chooses, with its service record
// registered so that peers find the channel by the service's class.

#include <cstdint>
#include <memory>
#include <string>

namespace bluetooth {

// The service a server offers: its 16-bit class inside the Bluetooth base
// identifier, and the name and description its record carries.
struct ServiceInfo {
    uint16_t serviceClass = 0;
    std::string name, description;
};

// The steps of opening a server, each failing on its own.
enum class ServerStep : uint8_t { Socket, Bind, Listen, Name, Register };

struct ServerFailure {
    ServerStep step = ServerStep::Socket;
    std::string detail;  // the system's text for what went wrong
};

// The socket and the registration end with the object.
class Server {
public:
    virtual ~Server() = default;
    // Blocks until a client connects: its socket (the caller owns it), or -1
    // with the system's text in `error`.
    virtual int Accept(std::string* error) = 0;
};

// The RFCOMM server on this machine's BlueZ; nullptr with the failed step.
std::unique_ptr<Server> OpenRfcommServer(const ServiceInfo& service, ServerFailure* failure);

}  // namespace bluetooth
