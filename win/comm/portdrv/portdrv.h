#pragma once
// The receiver command port driver: a PortObject whose table of operations a
// back end fills at open, and timed byte, buffer, string and line I/O on top
// that uses nothing but the table. Every wait polls with a monotonic deadline
// and calls the driver-wide idle hook between polls; a negative hook result
// ends the wait. A time-out of -1 means no limit (only the hook ends it).

#include <functional>
#include <memory>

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

using PortIdleHook = std::function<int(PortObject*)>;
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
    // Sleeps until input is queued (or output has room) or `ms` passed, so
    // that the polling loops do not spin; the default just sleeps.
    void (*WaitReady)(PortObject*, int ms, bool forOutput);
};

struct PortObject {
    std::unique_ptr<Win32PortRecord> record;  // none for the dummy port
    PortObject* next = nullptr;
    int number = -1;  // 0 is COM1
    int status = 0;
    int driver = kPortDriverDummy;
    int count = 0;  // bytes moved by the last buffer, string or line operation
    PortOps ops{};

    PortObject();
    ~PortObject();

    int ReadChar() { return ops.ReadChar(this); }
    int WriteChar(int byte) { return ops.WriteChar(this, byte); }
    // The object is gone afterwards (except the shared dummy port).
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
// the line. Always returns a port; status 0 means open and configured, any
// other status is the failure (the port must still be closed).
PortObject* PortOpenWin32(int number, long baud, char parity, int dataBits, int stopBits);
// Sizes of the queues of ports opened afterwards (1050 each at first).
void PortSetQueueSizes(int receiveSize, int transmitSize);
// The shared port handed out when memory runs out: status -5, every
// operation -24; its Close does nothing, so it can be handed out again.
PortObject* PortGetDummy();
// Closes every open port, newest first (also run at exit).
void PortCloseAll();

// Replaces the idle hook (an empty one restores the default).
void PortSetIdleHook(PortIdleHook hook);
// The default hook. The driver has no window layer of its own: a program
// with windows installs a hook that dispatches its pending events.
int PortPumpMessages(PortObject* port);

int PortDrainInput(PortObject* port);
int PortReadCharTimed(PortObject* port, int timeoutMs);
int PortReadLine(PortObject* port, char* buffer, unsigned size, int terminator, int timeoutMs);
int PortWriteBufferTimed(PortObject* port, const char* data, int length, int timeoutMs);
int PortWriteCharTimed(PortObject* port, int byte, int timeoutMs);
int PortWriteString(PortObject* port, const char* text, int terminator, int timeoutMs);
void PortDelayTicks(int ticks);
int PortDelayMs(PortObject* port, int ms);
