// The serial back end of the port driver, over the serial layer.
#include "win/comm/portdrv/portw32.h"

#include <cstdio>

#include "win/comm/portdrv/portdrv.h"
#include "win/comm/portdrv/portinit.h"

namespace {

// Error bits accumulated from the line, as the receiver programs name them.
constexpr unsigned kCeRxOver = 0x1, kCeOverrun = 0x2, kCeRxParity = 0x4, kCeFrame = 0x8,
                   kCeBreak = 0x10, kCeTxFull = 0x100, kCeMode = 0x8000;

// Each open copies these into the port's record. They act as the assumed queue capacities from
// which TxFree and RxFree subtract what is queued.
int g_receiveSize = 1050;
int g_transmitSize = 1050;

// Stores a code and hands it back, so that a failure is recorded and returned in one statement.
// Success paths return 0 without touching the status, so an old code stays until the caller clears
// it.
int RecordStatus(PortObject* p, int code) {
    p->status = code;
    return code;
}

// These three shortcuts dereference without a check. Rec needs the record, Link and Dev also need
// an open device, so the operations that use them are installed only after OpenDevice succeeds.
Win32PortRecord& Rec(PortObject* p) { return *p->record; }
transport::SerialTransport& Link(PortObject* p) { return *p->record->device; }
serial::Port& Dev(PortObject* p) { return p->record->device->Device(); }

// Adds the device's new errors to the record's bits. Bits are only ORed in, so an error seen
// during a count or a write is still there when LineStatus is asked later; ClearLineStatus resets
// them.
void CollectErrors(PortObject* p) {
    serial::LineErrors e = Dev(p).TakeErrors();
    unsigned& acc = Rec(p).errors;
    if (e.bufferOverrun) acc |= kCeRxOver;
    if (e.overrun) acc |= kCeOverrun;
    if (e.parity) acc |= kCeRxParity;
    if (e.framing) acc |= kCeFrame;
    if (e.breaks) acc |= kCeBreak;
}

// A negative count from the link is reported as an empty queue, so callers can subtract it from a
// capacity.
int Queued(PortObject* p, bool output) {
    int n = output ? Link(p).OutputCount() : Link(p).InputCount();
    return n < 0 ? 0 : n;
}

// Letters outside the list give None, so SetLine checks with ValidParity before it stores a
// letter.
serial::Parity ParityOf(char letter) {
    switch (letter) {
    case 'E': case 'e': return serial::Parity::Even;
    case 'O': case 'o': return serial::Parity::Odd;
    case 'M': case 'm': return serial::Parity::Mark;
    case 'S': case 's': return serial::Parity::Space;
    default: return serial::Parity::None;
    }
}

bool ValidParity(char letter) {
    switch (letter) {
    case 'E': case 'e': case 'O': case 'o': case 'M': case 'm': case 'S': case 's': case 'N':
    case 'n':
        return true;
    default:
        return false;
    }
}

// Writes the prepared line to the device; the mapped error when refused.
int Apply(PortObject* p) {
    const Win32PortRecord& r = Rec(p);
    serial::LineSettings s;
    s.baud = static_cast<uint32_t>(r.baud);
    s.dataBits = r.dataBits;
    s.parity = ParityOf(r.parity);
    s.stopBits = r.stopBits;
    // Hardware flow control wins: with ctsFlow and outX both set the line gets RtsCts. dsrFlow
    // plays no part in the choice.
    s.flow = r.ctsFlow ? serial::FlowControl::RtsCts
             : (r.outX || r.inX) ? serial::FlowControl::XonXoff
                                 : serial::FlowControl::None;
    // The baud test comes first, so a zero or negative rate, which the unsigned cast would turn
    // into something else, never reaches Configure.
    if (r.baud <= 0 || !Dev(p).Configure(s))
        return RecordStatus(p, kPortSystemError);
    return 0;
}

// Checks and stores field by field, and touches the device only when all have passed. With 9600,
// 'X', 8, 1 the baud and data bits are stored, the old parity stays, and kPortBadParity comes back
// without a call to Apply.
int SetLine(PortObject* p, long baud, char parity, int dataBits, int stopBits) {
    if (baud > 115200)
        return RecordStatus(p, kPortBadBaud);
    Win32PortRecord& r = Rec(p);
    r.baud = baud;
    r.dataBits = dataBits;
    if (!ValidParity(parity))
        return RecordStatus(p, kPortBadParity);
    r.parity = parity;
    if (stopBits != 1 && stopBits != 2)
        return RecordStatus(p, kPortBadStopBits);
    r.stopBits = stopBits;
    if (dataBits < 5 || dataBits > 8)
        return RecordStatus(p, kPortBadDataBits);  // the line cannot carry it; say so plainly
    // The recorded status is returned, not Apply's own result. A code left from an earlier call
    // would therefore show up here, so clear the status first to learn how this call went.
    Apply(p);
    return p->status;
}

// Both directions are switched together. While ctsFlow is set, Apply still picks RtsCts, and these
// flags take effect only once it is off.
int SetXonXoff(PortObject* p, int on) {
    Rec(p).outX = Rec(p).inX = on != 0;
    return Apply(p);
}

int SetRtsCts(PortObject* p, int on) {
    Rec(p).ctsFlow = on != 0;
    // 2 hands RTS to the handshake. Switching off records 0 and lowers the line before the new
    // flow setting is applied.
    Rec(p).rtsControl = on ? 2 : 0;
    if (!on)
        Dev(p).SetRts(false);
    return Apply(p);
}

int SetDtrDsr(PortObject* p, int on) {
    // The line has no DSR handshake of its own: DTR is kept raised while on.
    Rec(p).dsrFlow = on != 0;
    // dsrFlow and this value are kept for the dump; the visible effect on the line is the DTR
    // level set next.
    Rec(p).dtrControl = on ? 2 : 0;
    Dev(p).SetDtr(on != 0);
    return Apply(p);
}

// Sets the level directly and records 1 or 0, never the handshake value 2. No Apply is needed, as
// the flow setting does not change.
int SetDtr(PortObject* p, int on) {
    Rec(p).dtrControl = on ? 1 : 0;
    Dev(p).SetDtr(on != 0);
    return 0;
}

int SetRts(PortObject* p, int on) {
    Rec(p).rtsControl = on ? 1 : 0;
    Dev(p).SetRts(on != 0);
    return 0;
}

// Counting also collects line errors, so a caller that merely polls the counts keeps the error
// bits up to date.
int TxCount(PortObject* p) {
    CollectErrors(p);
    return Queued(p, true);
}
int TxFree(PortObject* p) {
    // The cast keeps the subtraction signed: with a size of 64 and 70 bytes queued it gives -6,
    // returned as 0, where unsigned arithmetic would wrap to a huge number.
    int free = static_cast<int>(Rec(p).transmitSize) - TxCount(p);
    return free > 0 ? free : 0;
}
int RxCount(PortObject* p) {
    CollectErrors(p);
    return Queued(p, false);
}
int RxFree(PortObject* p) {
    int free = Rec(p).receiveSize - RxCount(p);
    return free > 0 ? free : 0;
}

int PurgeTx(PortObject* p) {
    Link(p).PurgeOutput();
    return 0;
}

// Offers the link no more than TxFree allows and does not wait. With 100 bytes and room for 30, at
// most 30 are taken, count tells how many, and kPortTxFull is recorded; the caller goes on from
// data + count. With no room the link is not called at all.
int WriteBuffer(PortObject* p, const char* data, unsigned length) {
    unsigned room = static_cast<unsigned>(TxFree(p));
    unsigned chunk = length < room ? length : room;
    long n = chunk ? Link(p).WriteNow(data, chunk) : 0;
    if (n < 0) {
        // Errors are gathered before returning, so that LineStatus can still report them after the
        // failed write.
        CollectErrors(p);
        p->count = 0;
        return RecordStatus(p, kPortSystemError);
    }
    p->count = static_cast<int>(n);
    if (static_cast<unsigned>(n) < length)
        return RecordStatus(p, kPortTxFull);
    return 0;
}

// Takes only what is queued now, so it does not wait for more. An empty queue returns
// kPortNothingReceived without recording it, since that is the normal answer to polling and must
// not look like a fault in the status.
int ReadBuffer(PortObject* p, char* buffer, unsigned length) {
    p->count = 0;
    unsigned queued = static_cast<unsigned>(RxCount(p));
    if (queued == 0 || length == 0)
        return kPortNothingReceived;
    unsigned want = queued < length ? queued : length;
    unsigned got = 0;
    // One read may deliver less than asked, so the loop goes on until the wanted bytes are in or a
    // read yields nothing. On a failure count stays 0.
    while (got < want) {
        long n = Link(p).ReadNow(buffer + got, want - got);
        if (n < 0)
            return RecordStatus(p, kPortSystemError);  // the line is gone
        if (n == 0)
            break;
        got += static_cast<unsigned>(n);
    }
    p->count = static_cast<int>(got);
    return got ? 0 : kPortNothingReceived;
}

int ReadChar(PortObject* p) {
    // Unsigned, so that byte 0xFF comes back as 255 and cannot be mistaken for a negative error
    // code.
    unsigned char c = 0;
    int r = ReadBuffer(p, reinterpret_cast<char*>(&c), 1);
    return r == 0 ? c : r;
}

int WriteChar(PortObject* p, int byte) {
    char c = static_cast<char>(byte & 0xFF);
    return WriteBuffer(p, &c, 1);
}

// The delay may run the session's idle hook. If the hook ends it early the break is just shorter:
// the delay's result is dropped, and the line is released either way.
int SendBreak(PortObject* p, int ms) {
    Dev(p).SetBreak(true);
    PortDelayMs(*p->waits, ms);
    Dev(p).SetBreak(false);
    return 0;
}

int ModemStatus(PortObject* p) {
    auto status = Dev(p).ModemStatus();
    if (!status)
        return RecordStatus(p, kPortNotSupported);  // the device has no modem lines
    // The mask keeps the result between 0 and 255, apart from the negative codes.
    return static_cast<int>(*status & 0xFF);
}

int LineStatus(PortObject* p) {
    CollectErrors(p);
    // 0x1E is overrun 0x2, parity 0x4, framing 0x8 and break 0x10. The receive overflow bit 0x1 is
    // left out and appears only in the dump. Reading does not clear the bits.
    return static_cast<int>(Rec(p).errors & 0x1E);
}

// Clears only what was collected so far; errors still waiting in the device appear with the next
// CollectErrors.
int ClearLineStatus(PortObject* p) {
    Rec(p).errors = 0;
    return 0;
}

// The numbers are those of the Parity member of a Windows DCB, which the dump imitates.
int ParityNumber(char letter) {
    switch (letter) {
    case 'O': case 'o': return 1;
    case 'E': case 'e': return 2;
    case 'M': case 'm': return 3;
    case 'S': case 's': return 4;
    default: return 0;
    }
}

int Dump(PortObject* p, const PortDumpLine& line) {
    const Win32PortRecord& r = Rec(p);
    char text[200];
    // The counts come first because they collect errors; r refers to the live record, so the flags
    // printed below include them.
    int rxCount = RxCount(p), rxFree = RxFree(p), txCount = TxCount(p), txFree = TxFree(p);
    int ls = LineStatus(p);
    int ms = Dev(p).ModemStatus().value_or(0);
    unsigned e = r.errors;
    // In DCB terms 0 means one stop bit and 2 means two.
    int stopBits = r.stopBits == 2 ? 2 : 0;
    // Both limits are shown as a quarter of the receive size, in whole numbers: 1050 / 4 gives
    // 262.
    int limit = r.receiveSize / 4;
    line("");
    std::snprintf(text, sizeof text,
                  "Port type:  MS Windows  DCB BaudRate: %-6ld  ByteSize: %1d  Parity: %1d", r.baud,
                  r.dataBits, ParityNumber(r.parity));
    // The same buffer is reused for the following lines, so a receiver that keeps the text must
    // copy it.
    line(text);
    std::snprintf(text, sizeof text, "StopBits: %1d fBinary: %1d  fRtsControl: %1d", stopBits, 1,
                  r.rtsControl);
    line(text);
    std::snprintf(text, sizeof text,
                  "Parity: %1d  OutCtsFlow: %1d  OutDsrFlow: %1d  DtrControl: %1d  OutX: %1d  InX: %1d",
                  0, r.ctsFlow, r.dsrFlow, r.dtrControl, r.outX, r.inX);
    line(text);
    std::snprintf(text, sizeof text,
                  "Null: %1d  DtrControl: %1d  RtsControl: %1d  XonChar: %02x  XoffChar: %02x", 0,
                  r.dtrControl, r.rtsControl, 0x11, 0x13);
    line(text);
    std::snprintf(text, sizeof text, "XonLim: %-5u XoffLim: %-5u EofChr: %02x  EvtChr: %02x",
                  static_cast<unsigned>(limit), static_cast<unsigned>(limit), 0, 0);
    line(text);
    std::snprintf(text, sizeof text,
                  "RX count/free: %5d/%-5d  TX count/free: %5d/%-5d  BREAK/FE/OE/PE: %d%d%d%d", rxCount,
                  rxFree, txCount, txFree, (ls & kPortLineBreak) != 0, (ls & kPortLineFraming) != 0,
                  (ls & kPortLineOverrun) != 0, (ls & kPortLineParity) != 0);
    line(text);
    std::snprintf(text, sizeof text, "CE_BREAK:%d  CE_FRAME:%d  CE_MODE:%d CE_OVERRUN:%d",
                  (e & kCeBreak) != 0, (e & kCeFrame) != 0, (e & kCeMode) != 0, (e & kCeOverrun) != 0);
    line(text);
    std::snprintf(text, sizeof text, "CE_RXOVER:%d CE_RXPARITY:%d CE_TXFULL:%d  CTS/DSR/RI/CD: %d%d%d%d",
                  (e & kCeRxOver) != 0, (e & kCeRxParity) != 0, (e & kCeTxFull) != 0,
                  (ms & kPortCts) != 0, (ms & kPortDsr) != 0, (ms & kPortRi) != 0, (ms & kPortCd) != 0);
    line(text);
    std::snprintf(text, sizeof text, "8250:%04x", r.baseAddress);
    line(text);
    return 0;
}

// The lines are lowered while the device still exists. The defaults go in after the record is
// gone, so later calls, a second Close included, do not reach operations that would dereference
// the empty record.
int Close(PortObject* p) {
    Dev(p).SetDtr(false);
    Dev(p).SetRts(false);
    p->record.reset();  // closes the device
    PortFillDefaults(p);
    return 0;
}

// Waits in the port's own context and reports nothing back, so the caller has to look at the
// queues again afterwards.
void WaitReady(PortObject* p, const transport::Deadline& deadline, bool forOutput) {
    transport::AwaitSlice(Link(p), *p->waits, forOutput ? transport::Direction::Out : transport::Direction::In,
                          deadline);
}

// Opens the device; 0, or the mapped error.
int OpenDevice(PortObject* p) {
    Win32PortRecord& r = Rec(p);
    r.receiveSize = g_receiveSize;
    r.transmitSize = static_cast<unsigned>(g_transmitSize);
    r.errors = 0;
    if (p->number < 0)
        return RecordStatus(p, kPortInvalidNumber);
    serial::OpenError error = serial::OpenError::None;
    // The number counts from zero: 6 is COM7.
    r.device = transport::SerialTransport::Open(serial::DevicePathOfIndex(p->number), &error);
    if (!r.device) {
        switch (error) {
        case serial::OpenError::NotFound: return RecordStatus(p, kPortNotFound);
        case serial::OpenError::InUse: return RecordStatus(p, kPortInUse);
        default: return RecordStatus(p, kPortSystemError);
        }
    }
    // Recorded as plain "on" to match the two lines raised next.
    r.dtrControl = r.rtsControl = 1;
    Dev(p).SetDtr(true);
    Dev(p).SetRts(true);
    return 0;
}

void InstallOps(PortObject* p) {
    PortOps& o = p->ops;
    o.ReadChar = ReadChar;
    o.WriteChar = WriteChar;
    o.Close = Close;
    o.SetLine = SetLine;
    o.SetXonXoff = SetXonXoff;
    o.SetRtsCts = SetRtsCts;
    o.SetDtrDsr = SetDtrDsr;
    o.SetDtr = SetDtr;
    o.SetRts = SetRts;
    o.TxFree = TxFree;
    o.TxCount = TxCount;
    o.RxFree = RxFree;
    o.RxCount = RxCount;
    o.PurgeTx = PurgeTx;
    o.WriteBuffer = WriteBuffer;
    o.ReadBuffer = ReadBuffer;
    o.Dump = Dump;
    o.SendBreak = SendBreak;
    o.ModemStatus = ModemStatus;
    o.LineStatus = LineStatus;
    o.ClearLineStatus = ClearLineStatus;
    o.WaitReady = WaitReady;
}

}  // namespace

// Affects later opens only; a port already open keeps the sizes it copied.
void PortSetQueueSizes(int receiveSize, int transmitSize) {
    g_receiveSize = receiveSize;
    g_transmitSize = transmitSize;
}

// Returns an object even on failure, so callers test its status rather than the pointer. When the
// device will not open, the defaults stay installed and Close may still be called. When only the
// line settings are refused, say 115201 baud, the status tells so but the port is open and
// working.
std::unique_ptr<PortObject> PortOpenWin32(int number, long baud, char parity, int dataBits, int stopBits,
                                          transport::WaitContext* waits) {
    auto p = std::make_unique<PortObject>();
    PortFillDefaults(p.get());
    // Only the pointer is kept, so the context must outlive the port's waits. Without one the
    // object keeps the context it was created with.
    if (waits)
        p->waits = waits;
    p->record = std::make_unique<Win32PortRecord>();
    p->number = number;
    p->driver = kPortDriverSerial;
    if (OpenDevice(p.get()) != 0) {
        p->record.reset();
        return p;
    }
    SetLine(p.get(), baud, parity, dataBits, stopBits);
    InstallOps(p.get());
    return p;
}
