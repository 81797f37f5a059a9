#pragma once
// A simulated infrared stack: devices in range with services, and the far
// end of each connection, which a test plays. Receives block until the peer
// sends, closes, or the socket is shut down, as a socket does.

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/irda/backend.h"

namespace irda::testing {

// One connection as the device sees it.
class SimPeer {
public:
    // Bytes for the link's receive side.
    void Send(const std::string& bytes);
    // What the link sent, waiting (bounded, real time) until `n` bytes came.
    std::string Take(size_t n, int boundMs = 10'000);
    // An orderly close: the link's receive returns 0.
    void Close();
    // The next receive or send on the link fails with this socket error.
    void Break(int error);
    // Returns once the link waits in a receive with nothing to take (bounded).
    void AwaitBlockedReceive(int boundMs = 10'000);

private:
    friend class SimBackend;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<uint8_t> toLink_, fromLink_;
    bool peerClosed_ = false, shut_ = false, receiving_ = false;
    int breakError_ = 0;
};

class SimBackend final : public IrdaBackend {
public:
    struct Device {
        uint8_t address[4];
        std::string name;
        std::vector<std::string> services;
    };
    void AddDevice(Device device);
    // The peer of the n-th connection made (0-based), waiting (bounded) for it.
    std::shared_ptr<SimPeer> Peer(size_t n, int boundMs = 10'000);
    // Startup answers this error from now on (0: starts).
    void FailStartup(int error) { startupError_ = error; }
    int OpenSockets();

    int Startup() override { return startupError_; }
    void Cleanup() override {}
    Socket OpenSocket() override;
    int EnumDevices(Socket s, uint8_t* list, size_t size) override;
    int Connect(Socket s, const uint8_t address[4], const char service[22]) override;
    long Send(Socket s, const uint8_t* data, size_t length) override;
    long Recv(Socket s, uint8_t* buffer, size_t max) override;
    void Shutdown(Socket s) override;
    void CloseSocket(Socket s) override;
    int LastError() override;

private:
    std::shared_ptr<SimPeer> PeerOf(Socket s);

    std::mutex mutex_;
    std::condition_variable connected_;
    std::vector<Device> devices_;
    std::map<Socket, std::shared_ptr<SimPeer>> sockets_;  // null until connected
    std::vector<std::shared_ptr<SimPeer>> peers_;
    Socket next_ = 100;
    int startupError_ = 0;
};

}  // namespace irda::testing
