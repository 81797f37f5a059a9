#pragma once
// The serial port layer of the communications library: at most two ports
// open at a time, each with a read thread and a write thread that move bytes
// between the device and two 4096-byte single-producer rings; callers read
// and write single bytes. Every operation returns 0 or a negative code.
// The device is a serial::Port of the platform (COM<n> as serial::DevicePathOf
// names it); the threads wait in poll() with an eventfd for wake-ups, and a
// close joins them. A write that finds the send ring empty goes to the
// device at once, and only what the device did not take is queued; a
// transfer may take the reads and read the device itself.

#include <cstdint>
#include <functional>

namespace serial {
class Port;
}

namespace nerabell::port {

struct ComPortSlot;
using ComPortHandle = ComPortSlot*;

// Parity and stop-bit codes of the layer.
enum : uint8_t { kComParityNone = 1, kComParityOdd = 2, kComParityEven = 3, kComParityMark = 4, kComParitySpace = 5 };
enum : uint8_t { kComStopOne = 1, kComStopOneHalf = 2, kComStopTwo = 3 };

// Settings of one port, stored whole in its slot.
struct ComPortConfig {
    int32_t portNumber = 0;  // 1-based COM number
    int32_t baud = 0;        // 0 means 9600
    uint8_t dataBits = 0;    // 5..8; 0 means 8
    uint8_t parity = 0;      // 0 or kComParity...
    uint8_t stopBits = 0;    // 0 or kComStop...
    uint8_t xonXoff = 0;
    uint8_t ctsHandshake = 0;  // output waits for CTS
    uint8_t dsrHandshake = 0;  // output waits for DSR, input ignored while DSR is off
    int32_t receiveBufferSize = 0;
    int32_t sendBufferSize = 0;
    int32_t reserved = 0;
    int32_t readTimeout = 0;   // ms a byte read waits
    int32_t writeTimeout = 0;  // kept
    int32_t lastError = 0;     // last configuration code, or errno of the last failed device read or write
};

// Codes of the layer.
enum ComPortCode : int32_t {
    kComOk = 0,
    kComNotInitialised = -1,
    kComTimeout = -2,
    kComUnknownHandle = -3,
    kComSendFull = -4,
    kComNoSlot = -6,
    kComCannotOpen = -7,
    kComBadBaud = -8,
    kComBadParity = -9,
    kComBadStopBits = -10,
    kComRefused = -11,
    kComThreadTrouble = -12,
    kComPortLost = -13,  // the device hung up or went away
};

inline constexpr int32_t kComRingSize = 4096;
inline constexpr int32_t kComVersion = 0x20001;

int32_t ComPortLibInit();
int32_t ComPortLibTerm();
int32_t ComPortVersion();
int32_t ComPortOpen(ComPortHandle* handle, const ComPortConfig& config);
int32_t ComPortClose(ComPortHandle handle);
int32_t ComPortCloseAll();
// The handle in slot 0 or 1; kEmptySlot for an empty slot; null from 2 on.
ComPortHandle ComPortHandleAt(int index);
inline const ComPortHandle kComEmptySlot = reinterpret_cast<ComPortHandle>(static_cast<intptr_t>(-1));
int32_t ComPortGetConfig(ComPortHandle handle, ComPortConfig* config);
int32_t ComPortSetConfig(ComPortHandle handle, const ComPortConfig& config);
int32_t ComPortReadByte(ComPortHandle handle, uint8_t* byte);
int32_t ComPortPeekByte(ComPortHandle handle, uint8_t* byte);
int32_t ComPortWriteByte(ComPortHandle handle, uint8_t byte);
// What a read would take now: the ring, and while the reads are taken the
// device's own queue too.
int32_t ComPortRxCount(ComPortHandle handle);
int32_t ComPortRxFree(int32_t* free, ComPortHandle handle);
int32_t ComPortTxFree(int32_t* free, ComPortHandle handle);
// Drops what a read would take: the ring, and while the reads are taken the
// device's queue too.
int32_t ComPortFlushRx(ComPortHandle handle);
int32_t ComPortFlushTx(ComPortHandle handle);
// Waits (bounded) until everything queued has left the device, then the
// settle time of the baud rate; kComTimeout when the line would not drain.
// Once `stop` says so (asked every few milliseconds) the rest is dropped,
// the ring's and the device's, and the answer is kComTimeout.
int32_t ComPortDrain(ComPortHandle handle, const std::function<bool()>& stop = {});
// Bytes written that have not yet left: the send ring and the device's own
// queue.
int32_t ComPortTxUnsent(ComPortHandle handle);
// Line time in milliseconds, at the device's speed, of what was written and
// has not yet left (the send ring and the device's own queue).
int32_t ComPortTxQueuedMs(ComPortHandle handle);
int32_t ComPortSendBreak(ComPortHandle handle, int32_t milliseconds, int32_t wait);
void ComPortSuspendReader(ComPortHandle handle);
void ComPortResumeReader(ComPortHandle handle);
void ComPortSuspendWriter(ComPortHandle handle);
void ComPortResumeWriter(ComPortHandle handle);

// Block forms for the wrapper's bulk paths: as many bytes as are there (or
// fit), no waiting; the count, or a negative code.
int32_t ComPortReadSome(ComPortHandle handle, uint8_t* buffer, int32_t max);
int32_t ComPortWriteSome(ComPortHandle handle, const uint8_t* data, int32_t length);
// What the device takes now of `length` bytes, written straight to it while
// nothing waits in the send ring and no handshake paces the line (no
// waiting, nothing queued); kComSendFull when the bytes have to be queued
// with ComPortWriteSome instead.
int32_t ComPortWriteDirect(ComPortHandle handle, const uint8_t* data, int32_t length);
// A caller that reads a long exchange itself takes the port's reads: the
// read thread stands aside until they are given back, and the caller's
// reads take what the ring still holds and then read the device, one
// hand-over less for every byte. Not with a DSR handshake (the read thread
// drops input while DSR is off): false then, and reads stay with the thread.
bool ComPortTakeReads(ComPortHandle handle);
void ComPortGiveBackReads(ComPortHandle handle);
// For the caller holding the reads: up to `max` bytes, waiting up to
// `milliseconds` for the first; the count (0 when nothing came), or a
// negative code (kComRefused when the reads are not taken, kComPortLost when
// the line hung up or the device went away).
int32_t ComPortReadDirect(ComPortHandle handle, uint8_t* buffer, int32_t max, int32_t milliseconds);
// Waits up to `milliseconds` for received data (0 when some is there). A
// caller that can use more asks for `wanted` bytes (at most what the ring
// holds) and is woken once that many are there, or once the device has
// nothing more for now, whichever comes first.
int32_t ComPortAwaitData(ComPortHandle handle, int32_t milliseconds, int32_t wanted = 1);
// Waits up to `milliseconds` for `wanted` bytes of room in the send ring
// (at most what the ring holds); kComOk when there is some room. With
// nothing queued a write goes straight to the device: then this waits until
// the device takes bytes.
int32_t ComPortAwaitRoom(ComPortHandle handle, int32_t milliseconds, int32_t wanted = 1);

// The device under an open port (null for any other handle), for what only
// tests and diagnostics need: its line control, its own settings.
serial::Port* ComPortDevice(ComPortHandle handle);

// Settle time after a drain at a stored baud value.
int32_t ComPortSettleMs(int32_t baud);

}  // namespace nerabell::port
