#pragma once
// A Bluetooth backend for tests: devices that a test lists, each reached
// through one end of a socket pair whose other end a simulated device serves,
// and a server that listens on a local stream socket the test connects to.

#include <sys/socket.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "platform/bluetooth/backend.h"

namespace bluetooth::testing {

class SimServer;

class SimBackend final : public Backend {
public:
    // Gives a new connection's socket to the device; returns the end the
    // connecting side gets (owned by it), or -1 for a device that refuses.
    using Answer = std::function<int()>;

    SimBackend() = default;
    // Installs itself as the process's backend until destroyed.
    void Install();
    ~SimBackend() override;

    void SetAdapter(Adapter adapter);
    void AddDevice(Device device, Answer answer = {});
    // Discoveries fail with this sentence (empty: they list).
    void FailDiscovery(DiscoveryResult::Outcome outcome, std::string error);
    // Discoveries take their inquiry's time on the caller's waits (its
    // clock, idle work and cancel), as the service's do; by default they
    // list at once.
    void TakeInquiryTime(bool take) { inquiryTime_ = take; }

    int ConnectSerialPort(const Address& device, std::string* error) override;
    DiscoveryResult Discover(const DiscoveryOptions& options) override;
    bool Forget(const Address& device, std::string* error) override;

    // Servers fail at `step` with the text `detail` from now on.
    void FailServer(ServerStep step, std::string detail);
    std::unique_ptr<Server> OpenServer(const ServiceInfo& service, ServerFailure* failure) override;
    // Waits (bounded) until a server listens, then connects to it: the
    // client's socket (the caller owns it), or -1.
    int ConnectToServer();
    // The service of the last server opened, and whether one listens now.
    std::optional<ServiceInfo> LastService() const;
    bool ServerListening() const;

    int Connects() const;

private:
    friend class SimServer;
    void ServerClosed();

    mutable std::mutex mutex_;
    Adapter adapter_;
    std::vector<Device> devices_;
    std::map<uint64_t, Answer> answers_;
    DiscoveryResult::Outcome failure_ = DiscoveryResult::Outcome::Listed;
    std::string failureText_;
    int connects_ = 0;
    std::optional<ServerFailure> serverFailure_;
    std::optional<ServiceInfo> lastService_;
    std::optional<sockaddr_storage> listening_;
    socklen_t listeningLength_ = 0;
    std::condition_variable listeningChanged_;
    bool installed_ = false;
    bool inquiryTime_ = false;
    Backend* previous_ = nullptr;
};

}  // namespace bluetooth::testing
