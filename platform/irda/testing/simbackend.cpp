/*
 * Plays the infrared stack and the far end of its connections in memory. Connect makes a peer held
 * both by the socket table and by the list a test reads; bytes then cross in two deques, and one
 * condition variable per peer wakes whichever side waits. The backend's mutex guards the tables
 * and each peer's mutex guards its connection. PeerOf lets go of the first before a call takes the
 * second, so a blocked receive holds up no other socket.
 */
#include "platform/irda/testing/simbackend.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace irda::testing {

namespace {

// Kept per thread, like errno, so a failure on one thread does not overwrite the code another is
// about to read through LastError.
thread_local int t_lastError = 0;

long Fail(int error) {
    t_lastError = error;
    return -1;
}

}  // namespace

void SimPeer::Send(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    toLink_.insert(toLink_.end(), bytes.begin(), bytes.end());
    changed_.notify_all();
}

// On time-out this hands over what has come, so a result shorter than n means the rest did not
// arrive in time. Bytes past n stay queued for the next call.
std::string SimPeer::Take(size_t n, int boundMs) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(boundMs), [&] { return fromLink_.size() >= n; });
    size_t k = std::min(n, fromLink_.size());
    std::string got(fromLink_.begin(), fromLink_.begin() + static_cast<long>(k));
    fromLink_.erase(fromLink_.begin(), fromLink_.begin() + static_cast<long>(k));
    return got;
}

void SimPeer::Close() {
    std::lock_guard lock(mutex_);
    peerClosed_ = true;
    changed_.notify_all();
}

void SimPeer::Break(int error) {
    std::lock_guard lock(mutex_);
    breakError_ = error;
    changed_.notify_all();
}

// receiving_ stays true after a Send until the receiver wakes, so the empty queue is asked for as
// well.
void SimPeer::AwaitBlockedReceive(int boundMs) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(boundMs), [&] { return receiving_ && toLink_.empty(); });
}

void SimBackend::AddDevice(Device device) {
    std::lock_guard lock(mutex_);
    devices_.push_back(std::move(device));
}

std::shared_ptr<SimPeer> SimBackend::Peer(size_t n, int boundMs) {
    std::unique_lock lock(mutex_);
    connected_.wait_for(lock, std::chrono::milliseconds(boundMs), [&] { return peers_.size() > n; });
    return n < peers_.size() ? peers_[n] : nullptr;
}

int SimBackend::OpenSockets() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(sockets_.size());
}

Socket SimBackend::OpenSocket() {
    std::lock_guard lock(mutex_);
    Socket s = next_++;
    sockets_[s] = nullptr;
    return s;
}

int SimBackend::EnumDevices(Socket s, uint8_t* list, size_t size) {
    std::lock_guard lock(mutex_);
    if (!sockets_.count(s)) return static_cast<int>(Fail(kWsaEnotsock));
    std::memset(list, 0, size);
    // The first 4 bytes hold the count, so size must be at least 4 or the subtraction wraps.
    // Devices that do not fit are left out without an error.
    const size_t fit = (size - 4) / kDeviceListEntry;
    const auto n = static_cast<uint32_t>(std::min(devices_.size(), fit));
    std::memcpy(list, &n, 4);  // the list is little-endian, as is this host
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t* e = list + 4 + i * kDeviceListEntry;
        std::memcpy(e, devices_[i].address, 4);
        std::memcpy(e + 4, devices_[i].name.data(), std::min<size_t>(22, devices_[i].name.size()));
    }
    return 0;
}

int SimBackend::Connect(Socket s, const uint8_t address[4], const char service[22]) {
    std::lock_guard lock(mutex_);
    if (!sockets_.count(s)) return static_cast<int>(Fail(kWsaEnotsock));
    // A service name of the full 22 characters has no terminating zero, hence the bounded length.
    const std::string wanted(service, strnlen(service, 22));
    for (const auto& d : devices_) {
        if (std::memcmp(d.address, address, 4) != 0) continue;
        if (std::find(d.services.begin(), d.services.end(), wanted) == d.services.end()) break;
        auto peer = std::make_shared<SimPeer>();
        sockets_[s] = peer;
        peers_.push_back(peer);
        connected_.notify_all();
        return 0;
    }
    return static_cast<int>(Fail(kWsaEconnrefused));
}

// Null stands both for an unknown socket and for one not yet connected. The shared pointer keeps
// the peer alive if CloseSocket drops the table entry during a call.
std::shared_ptr<SimPeer> SimBackend::PeerOf(Socket s) {
    std::lock_guard lock(mutex_);
    auto it = sockets_.find(s);
    return it == sockets_.end() ? nullptr : it->second;
}

long SimBackend::Send(Socket s, const uint8_t* data, size_t length) {
    auto peer = PeerOf(s);
    if (!peer) return Fail(kWsaEnotconn);
    std::lock_guard lock(peer->mutex_);
    if (peer->breakError_) return Fail(peer->breakError_);
    if (peer->shut_) return Fail(kWsaEshutdown);
    peer->fromLink_.insert(peer->fromLink_.end(), data, data + length);
    peer->changed_.notify_all();
    return static_cast<long>(length);
}

long SimBackend::Recv(Socket s, uint8_t* buffer, size_t max) {
    auto peer = PeerOf(s);
    if (!peer) return Fail(kWsaEnotconn);
    std::unique_lock lock(peer->mutex_);
    peer->receiving_ = true;
    peer->changed_.notify_all();
    peer->changed_.wait(lock, [&] {
        return !peer->toLink_.empty() || peer->peerClosed_ || peer->shut_ || peer->breakError_;
    });
    // The order of these checks decides what the link sees: an error or a shutdown wins over
    // queued bytes, while a close by the peer shows only after they have been taken.
    peer->receiving_ = false;
    if (peer->breakError_) return Fail(peer->breakError_);
    if (peer->shut_) return Fail(kWsaEshutdown);
    if (peer->toLink_.empty()) return 0;  // closed by the peer
    size_t n = std::min(max, peer->toLink_.size());
    std::copy_n(peer->toLink_.begin(), n, buffer);
    peer->toLink_.erase(peer->toLink_.begin(), peer->toLink_.begin() + static_cast<long>(n));
    return static_cast<long>(n);
}

// This is what wakes a blocked Recv. CloseSocket only drops the table entry, so a receive under
// way needs the Shutdown first.
void SimBackend::Shutdown(Socket s) {
    if (auto peer = PeerOf(s)) {
        std::lock_guard lock(peer->mutex_);
        peer->shut_ = true;
        peer->changed_.notify_all();
    }
}

void SimBackend::CloseSocket(Socket s) {
    std::lock_guard lock(mutex_);
    sockets_.erase(s);
}

int SimBackend::LastError() { return t_lastError; }

}  // namespace irda::testing
