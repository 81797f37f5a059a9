#pragma once
// A Bluetooth backend for tests: devices that a test lists, each reached
// through one end of a socket pair whose other end a simulated device serves.

#include <functional>
#include <map>
#include <mutex>

#include "platform/bluetooth/backend.h"

namespace bluetooth::testing {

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

    int ConnectSerialPort(const Address& device, std::string* error) override;
    DiscoveryResult Discover(const DiscoveryOptions& options) override;
    bool Forget(const Address& device, std::string* error) override;

    int Connects() const;

private:
    mutable std::mutex mutex_;
    Adapter adapter_;
    std::vector<Device> devices_;
    std::map<uint64_t, Answer> answers_;
    DiscoveryResult::Outcome failure_ = DiscoveryResult::Outcome::Listed;
    std::string failureText_;
    int connects_ = 0;
    bool installed_ = false;
    Backend* previous_ = nullptr;
};

}  // namespace bluetooth::testing
