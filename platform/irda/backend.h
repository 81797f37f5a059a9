#pragma once
// The socket-style calls the infrared link makes. Results follow the socket
// API: a call that fails returns -1 (or kInvalidSocket) and LastError() gives
// the socket error number (the numbers below).

#include <cstddef>
#include <cstdint>

namespace irda {

using Socket = intptr_t;
inline constexpr Socket kInvalidSocket = -1;

// Socket error numbers a backend reports.
enum SocketError : int {
    kWsaEintr = 10004,
    kWsaEinval = 10022,
    kWsaEwouldblock = 10035,
    kWsaEinprogress = 10036,
    kWsaEnotsock = 10038,
    kWsaEmsgsize = 10040,
    kWsaEopnotsupp = 10045,
    kWsaEnetdown = 10050,
    kWsaEconnaborted = 10053,
    kWsaEconnreset = 10054,
    kWsaEnotconn = 10057,
    kWsaEshutdown = 10058,
    kWsaEconnrefused = 10061,
    kWsaSysNotReady = 10091,
    kWsaVerNotSupported = 10092,
    kWsaNotInitialised = 10093,
};

// The discovery list: a 32-bit count, then entries of 29 bytes (4-byte id,
// 22-byte name, two hint bytes, character set): 584 bytes for 20 devices.
inline constexpr size_t kDeviceListEntry = 29;
inline constexpr size_t kDeviceListSize = 4 + 20 * kDeviceListEntry;
static_assert(kDeviceListSize == 584);

class IrdaBackend {
public:
    virtual ~IrdaBackend() = default;
    // 0, or a socket error number.
    virtual int Startup() = 0;
    virtual void Cleanup() = 0;
    virtual Socket OpenSocket() = 0;
    // Fills the discovery list (at most `size` bytes); 0 or -1.
    virtual int EnumDevices(Socket s, uint8_t* list, size_t size) = 0;
    // Connects to a device's service (22-byte name, zero-padded); 0 or -1.
    virtual int Connect(Socket s, const uint8_t address[4], const char service[22]) = 0;
    // Blocking: the count (0 when the peer closed), or -1.
    virtual long Send(Socket s, const uint8_t* data, size_t length) = 0;
    virtual long Recv(Socket s, uint8_t* buffer, size_t max) = 0;
    // Ends both directions (a blocked Send or Recv returns), then frees it.
    virtual void Shutdown(Socket s) = 0;
    virtual void CloseSocket(Socket s) = 0;
    // The error of the calling thread's last failed call.
    virtual int LastError() = 0;
};

}  // namespace irda
