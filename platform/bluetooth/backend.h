#pragma once
// Where Bluetooth connections and discoveries come from: BlueZ on this
// machine, or a simulated one that a test installs. The process has one
// backend in use (platform_bluetooth is a shared library, so a loaded
// library and its host see the same one).

#include <memory>
#include <string>

#include "platform/bluetooth/address.h"
#include "platform/bluetooth/discovery.h"
#include "platform/bluetooth/server.h"

namespace bluetooth {

class Backend {
public:
    virtual ~Backend() = default;
    // A connected stream socket to the device's serial-port service (the
    // caller owns it), or -1 with a sentence in `error`.
    virtual int ConnectSerialPort(const Address& device, std::string* error) = 0;
    virtual DiscoveryResult Discover(const DiscoveryOptions& options) = 0;
    virtual bool Forget(const Address& device, std::string* error) = 0;
    // A listening server for the service; nullptr with the step that failed.
    virtual std::unique_ptr<Server> OpenServer(const ServiceInfo& service, ServerFailure* failure) = 0;
};

// BlueZ: SDP search for the serial-port service, then an RFCOMM connect to
// its channel; discovery and the server's service record over D-Bus.
class BluezBackend final : public Backend {
public:
    int ConnectSerialPort(const Address& device, std::string* error) override;
    DiscoveryResult Discover(const DiscoveryOptions& options) override { return DiscoverDevices(options); }
    bool Forget(const Address& device, std::string* error) override { return RemoveDevice(device, error); }
    std::unique_ptr<Server> OpenServer(const ServiceInfo& service, ServerFailure* failure) override {
        return OpenRfcommServer(service, failure);
    }
};

Backend& CurrentBackend();
// Installs `backend` (not owned; nullptr restores BlueZ); returns the one replaced.
Backend* SetBackend(Backend* backend);

}  // namespace bluetooth
