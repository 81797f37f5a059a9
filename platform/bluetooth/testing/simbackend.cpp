/*
 * Simulates the Bluetooth backend in memory, with Unix stream sockets in place of RFCOMM. Tests
 * fill in the adapter, devices, answers and failures, and the overridden backend methods answer
 * from that state under one mutex. An opened server publishes its socket address, which
 * ConnectToServer waits for on a condition variable; closing the server takes the address back.
 * The backend must therefore outlive its servers.
 */
#include "platform/bluetooth/testing/simbackend.h"

#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/transport/transport.h"

namespace bluetooth::testing {

// A listening Unix stream socket with an abstract name of the kernel's choosing.
class SimServer final : public Server {
public:
    SimServer(SimBackend& backend, int socket) : backend_(backend), socket_(socket) {}
    ~SimServer() override {
        ::close(socket_);
        // Withdraws the published address, so that a later ConnectToServer waits for the next
        // server instead of trying a closed one.
        backend_.ServerClosed();
    }
    int Accept(std::string* error) override {
        for (;;) {
            const int client = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0 || errno != EINTR) {
                if (client < 0)
                    *error = std::strerror(errno);
                return client;
            }
        }
    }

private:
    SimBackend& backend_;
    int socket_;
};

void SimBackend::Install() {
    previous_ = SetBackend(this);
    installed_ = true;
}

SimBackend::~SimBackend() {
    // Without the flag, a backend that was never installed would replace the current one with
    // null.
    if (installed_)
        SetBackend(previous_);
}

void SimBackend::SetAdapter(Adapter adapter) {
    std::lock_guard lock(mutex_);
    adapter_ = std::move(adapter);
}

void SimBackend::AddDevice(Device device, Answer answer) {
    std::lock_guard lock(mutex_);
    // Answers are keyed by address, so a new one replaces the old; an empty one leaves an earlier
    // answer in place. The device is listed again even if its address is already there.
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
    // Copied under the lock but called after its release, so an answer may take its time or call
    // this backend itself.
    Answer answer;
    {
        std::lock_guard lock(mutex_);
        // Counts attempts, including those that are refused.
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

DiscoveryResult SimBackend::Discover(const DiscoveryOptions& options) {
    DiscoveryResult r;
    if (inquiryTime_) {
        // Stands in when the caller gives no waits, so the loop below needs no second form.
        transport::WaitContext own;
        transport::WaitContext& waits = options.waits ? *options.waits : own;
        const transport::Deadline end = waits.After(options.inquiry);
        while (!end.Passed(waits.Clock())) {
            // Checked before each sleep, so a cancel or a negative result of the idle work ends
            // the inquiry early, with no devices listed.
            if (waits.Cancelled() || waits.Idle() < 0) {
                r.outcome = DiscoveryResult::Outcome::Cancelled;
                r.error = "The Bluetooth discovery was cancelled.";
                return r;
            }
            waits.Clock().SleepFor(end.Left(waits.Clock(), std::chrono::milliseconds(100)));
        }
    }
    // Taken only after the inquiry, so other threads can change the devices meanwhile and the
    // result shows the state at its end.
    std::lock_guard lock(mutex_);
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
    // Only the listing goes: the answer stays, so ConnectSerialPort still reaches a forgotten
    // device.
    devices_.erase(it);
    return true;
}

void SimBackend::FailServer(ServerStep step, std::string detail) {
    std::lock_guard lock(mutex_);
    serverFailure_ = ServerFailure{step, std::move(detail)};
}

std::unique_ptr<Server> SimBackend::OpenServer(const ServiceInfo& service, ServerFailure* failure) {
    std::lock_guard lock(mutex_);
    if (serverFailure_) {
        *failure = *serverFailure_;
        return nullptr;
    }
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage address{};
    address.ss_family = AF_UNIX;
    socklen_t length = sizeof address;
    // Binding only the family asks the kernel for a free abstract name.
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(sa_family_t)) != 0 || ::listen(s, 10) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        *failure = {ServerStep::Socket, std::strerror(errno)};
        if (s >= 0)
            ::close(s);
        return nullptr;
    }
    lastService_ = service;
    listening_ = address;
    // An abstract name starts with a zero byte and is not ended by one, so only this length tells
    // the client where it stops.
    listeningLength_ = length;
    listeningChanged_.notify_all();
    return std::make_unique<SimServer>(*this, s);
}

void SimBackend::ServerClosed() {
    std::lock_guard lock(mutex_);
    listening_.reset();
    listeningChanged_.notify_all();
}

int SimBackend::ConnectToServer() {
    sockaddr_storage address;
    socklen_t length;
    {
        std::unique_lock lock(mutex_);
        // Tests may call this before the server is open. The address is copied out so that the
        // connect runs without the lock.
        if (!listeningChanged_.wait_for(lock, std::chrono::seconds(60), [this] { return listening_.has_value(); }))
            return -1;
        address = *listening_;
        length = listeningLength_;
    }
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

std::optional<ServiceInfo> SimBackend::LastService() const {
    std::lock_guard lock(mutex_);
    return lastService_;
}

bool SimBackend::ServerListening() const {
    std::lock_guard lock(mutex_);
    return listening_.has_value();
}

int SimBackend::Connects() const {
    std::lock_guard lock(mutex_);
    return connects_;
}

}  // namespace bluetooth::testing
