#include "platform/bluetooth/testing/simbackend.h"

#include <algorithm>

namespace bluetooth::testing {

void SimBackend::Install() {
    previous_ = SetBackend(this);
    installed_ = true;
}

SimBackend::~SimBackend() {
    if (installed_)
        SetBackend(previous_);
}

void SimBackend::SetAdapter(Adapter adapter) {
    std::lock_guard lock(mutex_);
    adapter_ = std::move(adapter);
}

void SimBackend::AddDevice(Device device, Answer answer) {
    std::lock_guard lock(mutex_);
    if (answer)
        answers_[device.address.Value()] = std::move(answer);
    devices_.push_back(std::move(device));
}

void SimBackend::FailDiscovery(DiscoveryResult::Outcome outcome, std::string error) {
    std::lock_guard lock(mutex_);
    failure_ = outcome;
    failureText_ = std::move(error);
}

int SimBackend::ConnectSerialPort(const Address& device, std::string* error) {
    Answer answer;
    {
        std::lock_guard lock(mutex_);
        ++connects_;
        auto it = answers_.find(device.Value());
        if (it != answers_.end())
            answer = it->second;
    }
    int fd = answer ? answer() : -1;
    if (fd < 0)
        *error = "The connection to " + device.Text() + " failed (Host is down).";
    return fd;
}

DiscoveryResult SimBackend::Discover(const DiscoveryOptions&) {
    std::lock_guard lock(mutex_);
    DiscoveryResult r;
    r.outcome = failure_;
    r.error = failureText_;
    if (failure_ == DiscoveryResult::Outcome::Listed) {
        r.adapter = adapter_;
        r.devices = devices_;
    }
    return r;
}

bool SimBackend::Forget(const Address& device, std::string* error) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(devices_.begin(), devices_.end(), [&](const Device& d) { return d.address == device; });
    if (it == devices_.end()) {
        *error = "The device " + device.Text() + " is not known to the Bluetooth service.";
        return false;
    }
    devices_.erase(it);
    return true;
}

int SimBackend::Connects() const {
    std::lock_guard lock(mutex_);
    return connects_;
}

}  // namespace bluetooth::testing
