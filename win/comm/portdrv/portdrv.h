#pragma once
// The receiver command port driver: a PortObject whose table of operations a
// back end fills at open, and timed byte, buffer, string and line I/O on top
// that uses nothing but the table. The serial back end is a thin adapter on
// the byte transport. Every wait takes its deadline from the os clock of the
// session's WaitContext and runs the session's idle work between polls; a
// negative idle result ends the wait. A time-out of -1 means no limit (only
// the idle work ends it).

#include <functional>
#include <memory>

#include "platform/transport/transport.h"

// Status codes: 0 or one of these, kept in the port's sticky status word.
inline constexpr int kPortOk = 0;
inline constexpr int kPortSystemError = -1;
inline constexpr int kPortInvalidNumber = -2;
inline constexpr int kPortInUse = -3;
inline constexpr int kPortNoMemory = -5;
inline constexpr int kPortUnsupportedType = -6;
inline constexpr int kPortInvalidArgument = -7;
inline constexpr int kPortNothingReceived = -8;
inline constexpr int kPortTxFull = -9;
inline constexpr int kPortNotFound = -14;
inline constexpr int kPortNotSupported = -24;
inline constexpr int kPortBadBaud = -25;
inline constexpr int kPortBadParity = -26;
inline constexpr int kPortBadDataBits = -27;
inline constexpr int kPortBadStopBits = -28;
inline constexpr int kPortLineFull = -31;
inline constexpr int kPortWriteLater = -36;

// Terminators of PortReadLine and PortWriteString.
inline constexpr int kPortCrLf = -2;
inline constexpr int kPortCrLfAlso = -1;  // reading: CR LF; writing: nothing

// ModemStatus and LineStatus bits.
inline constexpr int kPortCts = 0x10, kPortDsr = 0x20, kPortRi = 0x40, kPortCd = 0x80;
inline constexpr int kPortLineBreak = 0x10, kPortLineFraming = 0x08, kPortLineParity = 0x04,
                     kPortLineOverrun = 0x02;

inline constexpr int kPortDriverSerial = 15;  // driver kind of the serial back end
inline constexpr int kPortDriverDummy = -1;

struct PortObject;
struct Win32PortRecord;

using PortDumpLine = std::function<void(const char*)>;

// The table. An entry a back end leaves alone answers -24 (recorded).
struct PortOps {
    int (*ReadChar)(PortObject*);
    int (*WriteChar)(PortObject*, int byte);
    int (*Close)(PortObject*);
    int (*SetLine)(PortObject*, long baud, char parity, int dataBits, int stopBits);
    int (*SetXonXoff)(PortObject*, int on);
    int (*SetRtsCts)(PortObject*, int on);
    int (*SetDtrDsr)(PortObject*, int on);
    int (*SetDtr)(PortObject*, int on);
    int (*SetRts)(PortObject*, int on);
    int (*TxFree)(PortObject*);
    int (*TxCount)(PortObject*);
    int (*RxFree)(PortObject*);
    int (*RxCount)(PortObject*);
    int (*PurgeTx)(PortObject*);
    int (*WriteBuffer)(PortObject*, const char* data, unsigned length);
    int (*ReadBuffer)(PortObject*, char* buffer, unsigned length);
    int (*Dump)(PortObject*, const PortDumpLine& line);
    int (*SendBreak)(PortObject*, int ms);
    int (*ModemStatus)(PortObject*);
    int (*LineStatus)(PortObject*);
    int (*ClearLineStatus)(PortObject*);
    void (*ClearStatus)(PortObject*);
    // Waits until input is queued (or output has room), the deadline or one
    // slice, so that the polling loops do not spin; the default just lets the
    // time pass.
    void (*WaitReady)(PortObject*, const transport::Deadline& deadline, bool forOutput);
};

struct PortObject {
    std::unique_ptr<Win32PortRecord> record;  // none for the dummy port
    // The waits of the session that opened the port (its own when none).
    transport::WaitContext* waits = &ownWaits;
    transport::WaitContext ownWaits;
    int number = -1;  // 0 is COM1
    int status = 0;
    int driver = kPortDriverDummy;
    int count = 0;  // bytes moved by the last buffer, string or line operation
    PortOps ops{};

    PortObject();
    ~PortObject();

    int ReadChar() { return ops.ReadChar(this); }
    int WriteChar(int byte) { return ops.WriteChar(this, byte); }
    // Releases the device; every operation then answers -24. The holder
    // still owns the object.
    int Close() { return ops.Close(this); }
    int SetLine(long baud, char parity, int dataBits, int stopBits) {
        return ops.SetLine(this, baud, parity, dataBits, stopBits);
    }
    int SetXonXoff(int on) { return ops.SetXonXoff(this, on); }
    int SetRtsCts(int on) { return ops.SetRtsCts(this, on); }
    int SetDtrDsr(int on) { return ops.SetDtrDsr(this, on); }
    int SetDtr(int on) { return ops.SetDtr(this, on); }
    int SetRts(int on) { return ops.SetRts(this, on); }
    int TxFree() { return ops.TxFree(this); }
    int TxCount() { return ops.TxCount(this); }
    int RxFree() { return ops.RxFree(this); }
    int RxCount() { return ops.RxCount(this); }
    int PurgeTx() { return ops.PurgeTx(this); }
    int WriteBuffer(const char* data, unsigned length) { return ops.WriteBuffer(this, data, length); }
    int ReadBuffer(char* buffer, unsigned length) { return ops.ReadBuffer(this, buffer, length); }
    int Dump(const PortDumpLine& line) { return ops.Dump(this, line); }
    int SendBreak(int ms) { return ops.SendBreak(this, ms); }
    int ModemStatus() { return ops.ModemStatus(this); }
    int LineStatus() { return ops.LineStatus(this); }
    int ClearLineStatus() { return ops.ClearLineStatus(this); }
    void ClearStatus() { ops.ClearStatus(this); }
};

// Opens COM<number + 1> (the device the serial layer maps it to) and sets
// the line; the port's waits are those of `waits` (the port's own when
// null). Always returns a port; status 0 means open and configured, any
// other status is the failure.
std::unique_ptr<PortObject> PortOpenWin32(int number, long baud, char parity, int dataBits, int stopBits,
                                          transport::WaitContext* waits = nullptr);
// Sizes of the queues of ports opened afterwards (1050 each at first).
void PortSetQueueSizes(int receiveSize, int transmitSize);
// A shared port without a device for a holder that has none: status -5,
// every operation -24; its Close does nothing, so it can be closed again.
PortObject* PortGetDummy();

int PortDrainInput(PortObject* port);
int PortReadCharTimed(PortObject* port, int timeoutMs);
int PortReadLine(PortObject* port, char* buffer, unsigned size, int terminator, int timeoutMs);
int PortWriteBufferTimed(PortObject* port, const char* data, int length, int timeoutMs);
int PortWriteCharTimed(PortObject* port, int byte, int timeoutMs);
int PortWriteString(PortObject* port, const char* text, int terminator, int timeoutMs);
// Pauses that keep the session's idle work running.
void PortDelayTicks(transport::WaitContext& waits, int ticks);
int PortDelayMs(transport::WaitContext& waits, int ms);
