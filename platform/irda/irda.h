#pragma once
// The infrared link: devices in range found by discovery, a stream link to a
// named service of one of them, a receive thread and a send thread per link
// moving bytes between the link and two 4096-byte buffers. Every operation
// returns 0 or a negative code.
//
// The link runs on an IrdaBackend with socket-style calls. Debian's kernel
// has no IrDA sockets, so the only backend is a simulated one
// (irda::testing::SimBackend); without an installed backend the library does
// not start (kIrdaNetDown).

#include <cstdint>
#include <memory>

namespace irda {

// One device found by discovery.
struct IrdaDeviceEntry {
    uint8_t address[4] = {};
    char name[22] = {};
};
static_assert(sizeof(IrdaDeviceEntry) == 26);

// What a link is opened with; stored whole and read back.
struct IrdaDeviceRecord {
    uint8_t address[4] = {};
    char serviceName[22] = {};  // zero-padded
    uint8_t reserved1[8] = {};
    int32_t callerValue1 = 0;
    int32_t readTimeout = 0;  // ms a byte read waits
    int32_t callerValue2 = 0;
    uint8_t reserved2[8] = {};
};

struct IrdaSlot;
using IrdaHandle = IrdaSlot*;
inline const IrdaHandle kIrdaEmptySlot = reinterpret_cast<IrdaHandle>(static_cast<intptr_t>(-1));

enum IrdaCode : int32_t {
    kIrdaOk = 0,
    kIrdaNotInitialised = -1,
    kIrdaTimeout = -2,
    kIrdaUnknownHandle = -3,
    kIrdaMessageSize = -4,
    kIrdaBadLength = -5,
    kIrdaNoSlot = -6,
    kIrdaNotConnected = -7,  // also: discovery socket not created
    kIrdaConnectFailed = -8,
    kIrdaDiscoveryFailed = -9,
    kIrdaNetDown = -10,  // also: connection aborted, link closed by the peer
    kIrdaVersion = -11,
    kIrdaBadArgument = -12,
    kIrdaFailed = -13,
};

inline constexpr int32_t kIrdaBufferSize = 4096;
inline constexpr int kIrdaMaxDevices = 20;

class IrdaBackend;

int32_t IrdaLibInit();
int32_t IrdaLibTerm();
// Lists the devices in range from index `first` on, at most *count of them;
// *count becomes the number written.
int32_t IrdaEnumDevices(uint32_t first, uint32_t* count, IrdaDeviceEntry* entries);
int32_t IrdaPortOpen(IrdaHandle* handle, const IrdaDeviceRecord& record);
int32_t IrdaPortClose(IrdaHandle handle);
int32_t IrdaPortCloseAll();
IrdaHandle IrdaPortHandleAt(int index);
int32_t IrdaPortReadByte(IrdaHandle handle, uint8_t* byte);
// Queues what fits; the number of bytes that did not fit.
int32_t IrdaPortWrite(IrdaHandle handle, const uint8_t* data, int32_t length);
int32_t IrdaPortFlushRx(IrdaHandle handle);
int32_t IrdaPortGetDevice(IrdaHandle handle, IrdaDeviceRecord* record);

// Block forms for the byte transport over a link (platform/transport's
// IrdaTransport): what is received, without waiting (the count, or the
// link's code); waits of at most `milliseconds` for received data or for
// room to send (0 when there, kIrdaTimeout); bytes still queued each way.
int32_t IrdaPortReadSome(IrdaHandle handle, uint8_t* buffer, int32_t max);
int32_t IrdaPortAwaitData(IrdaHandle handle, int32_t milliseconds);
int32_t IrdaPortAwaitRoom(IrdaHandle handle, int32_t milliseconds);
int32_t IrdaPortRxCount(IrdaHandle handle);
int32_t IrdaPortTxPending(IrdaHandle handle);

// Installs the backend the next IrdaLibInit starts (null removes it).
void SetIrdaBackend(std::shared_ptr<IrdaBackend> backend);

}  // namespace irda
