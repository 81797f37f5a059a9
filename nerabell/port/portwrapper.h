#pragma once
// The port wrapper through which the library's protocol code uses a serial
// port: settings as a PortSettings record, results 1 (success) or 0
// (failure), block writes that wait until the data has left, waits that keep
// the owner's messages flowing, and the checksum service.

#include <cstdint>
#include <functional>

#include "nerabell/port/comport.h"
#include "platform/transport/transport.h"

namespace nerabell::port {

using PortHandle = ComPortHandle;

// Parity and stop-bit codes of the settings record.
enum : uint8_t { kParityEven = 1, kParityOdd = 2, kParityNone = 3, kParityMark = 77, kParitySpace = 83 };
enum : int32_t { kStopOne = 1, kStopOneHalf = 15, kStopTwo = 2 };

// The settings of one port as protocol code gives them.
struct PortSettings {
    int32_t portIndex = 0;  // 0-based (0 is COM1)
    int32_t baud = 0;       // 0 means 9600
    int32_t dataBits = 0;   // low byte used; 0 means 8
    uint8_t reserved1[4] = {};
    uint8_t parity = 0;     // kParity...
    int32_t stopBits = 0;   // kStop...
    int32_t reservedWord = 0;
    int32_t writeTimeout = 0;  // ms; 3000 when 0 at open
    int32_t readTimeout = 0;   // ms; 3000 when 0 at open
    int32_t callerValue1 = 0;
    int32_t receiveBufferSize = 0;
    int32_t sendBufferSize = 0;
    int32_t callerValue2 = 0;
    int32_t lastError = 0;
    int32_t callerValue3 = 0;
    int32_t callerValue4 = 0;
    int32_t callerValue5 = 0;
    uint8_t reserved2[56] = {};
};

// Checksum types of PortChecksum.
enum : int32_t {
    kChecksumCrc16 = 0,       // CRC-16/XMODEM from 0
    kChecksumSum8 = 1,        // 8-bit sum
    kChecksumCrc32 = 2,       // CRC-32/JAMCRC from 0xFFFFFFFF
    kChecksumCrc16From = 3,   // CRC-16/XMODEM from the given value
    kChecksumCrc32From = 4,   // CRC-32 register from the given value
    kChecksumCrc16ShiftIn = 5,  // shift-in CRC-16 from the given value
};

int32_t PortLibInit();
int32_t PortLibTerm();
int32_t PortLibVersion();
int32_t PortIndexValid(int32_t portIndex);
// The handle, or null on any failure.
PortHandle PortOpen(PortSettings* settings);
int32_t PortGetConfig(PortHandle handle, PortSettings* settings);
// Both let what is queued leave first (bounded); a `stop` that says so ends
// that wait and drops the queue, as a cancel does.
int32_t PortSetConfig(PortHandle handle, const PortSettings& settings, const std::function<bool()>& stop = {});
int32_t PortSetHandshake(PortHandle handle, int32_t on);
// The layer's code (0 on success).
int32_t PortClose(PortHandle handle, const std::function<bool()>& stop = {});
int32_t PortFlushTx(PortHandle handle);
int32_t PortFlushRx(PortHandle handle);
int32_t PortTxFree(PortHandle handle);
int32_t PortRxFree(PortHandle handle);
int32_t PortTxPending(PortHandle handle);
int32_t PortRxPending(PortHandle handle);
int32_t PortRxCount(PortHandle handle);
int32_t PortPeekByte(PortHandle handle, uint8_t* byte);
int32_t PortReadByte(PortHandle handle, uint8_t* byte);
int32_t PortReadChar(PortHandle handle, uint8_t* byte);
int32_t PortPutByte(PortHandle handle, uint8_t byte);
int32_t PortWriteChar(PortHandle handle, uint8_t byte);
// Bytes read before the count was reached or a read timed out.
int32_t PortRead(PortHandle handle, uint8_t* buffer, int32_t count);
// Queues and drains; the count queued when the ring refused a byte.
int32_t PortWrite(PortHandle handle, const uint8_t* data, int32_t length);
// Queues a zero-terminated text without draining; its length, or 0.
int32_t PortWriteString(PortHandle handle, const char* text);
// One line ended by CR LF (neither stored; a CR not followed by LF is kept);
// its length, or 0 on a time-out or when `size` - 1 bytes came without an end.
int32_t PortReadLine(PortHandle handle, char* buffer, int32_t size);
// Waits while pumping the owner's messages; the elapsed milliseconds. A
// `stop` that says so ends the wait early (looked at every few milliseconds
// of the clock), so that a Cancel is not held up by a pause.
uint32_t PortWaitMs(PortHandle handle, uint32_t milliseconds, const std::function<bool()>& stop = {});
// The same on a session's waits: measured on their clock, their idle work
// run in place of the pump (a protocol object's pumps the owner's messages
// and looks at the cancel flag), and over as soon as that work or their
// cancel says stop.
uint32_t PortWaitMs(PortHandle handle, uint32_t milliseconds, transport::WaitContext& waits);
// The break and the wait for its end, which `stop` may cut short.
int32_t PortSendBreak(PortHandle handle, int32_t milliseconds, const std::function<bool()>& stop = {});
// data: 16-bit elements of which the low byte counts.
int32_t PortChecksum(int32_t type, uint32_t* value, const uint16_t* data, int32_t count);
// Dispatches the pending messages of the owner (the pump set below).
void PumpMessages();
// The owner's message pump (a window program dispatches its events); an
// empty function removes it. Returns the previous one.
std::function<void()> SetMessagePump(std::function<void()> pump);

}  // namespace nerabell::port
