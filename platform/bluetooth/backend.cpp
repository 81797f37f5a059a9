/*
 * Opens RFCOMM connections through BlueZ and holds the process-wide choice of backend. A null
 * pointer in that choice means BlueZ.
 */
#include "platform/bluetooth/backend.h"

#include <bluetooth/bluetooth.h>
#include <bluetooth/rfcomm.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/bluetooth/sdp.h"

namespace bluetooth {

// The channel is looked up for each connection rather than assumed, and no socket exists yet if
// the lookup fails.
int BluezBackend::ConnectSerialPort(const Address& device, std::string* error) {
    std::optional<uint8_t> channel = FindRfcommChannel(device, kSerialPortService, error);
    if (!channel)
        return -1;
    int s = ::socket(AF_BLUETOOTH, SOCK_STREAM | SOCK_CLOEXEC, BTPROTO_RFCOMM);
    if (s < 0) {
        *error = std::string("No Bluetooth socket can be made (") + std::strerror(errno) + ").";
        return -1;
    }
    sockaddr_rc to{};
    to.rc_family = AF_BLUETOOTH;
    // Copied without reversing, as bdaddr_t also starts with the least significant byte.
    std::memcpy(to.rc_bdaddr.b, device.record.data(), 6);
    to.rc_channel = *channel;
    if (::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        *error = "The connection to " + device.Text() + " failed (" + std::strerror(errno) + ").";
        ::close(s);  // a failed connect leaves no socket behind
        return -1;
    }
    return s;
}

namespace {
BluezBackend gBluez;
std::atomic<Backend*> gBackend{nullptr};
}  // namespace

Backend& CurrentBackend() {
    Backend* b = gBackend.load();
    return b ? *b : gBluez;
}

// Returns nullptr when BlueZ was in use; passing the returned value back later restores the
// earlier state.
Backend* SetBackend(Backend* backend) { return gBackend.exchange(backend); }

}  // namespace bluetooth
