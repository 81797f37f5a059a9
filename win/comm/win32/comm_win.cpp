/*
 * Runs a serial port for the transfer code over the serial transport layer. Most calls answer with
 * an error word in which 0 means success and bits can be combined. Opening comes in two steps,
 * first the device and then its line settings, and a failure in the second closes the device
 * again. The link pointer decides whether the port counts as open: without it reads, writes and
 * Configure answer kCommNoCarrier, and the purges do nothing. The settings outlive a close, so
 * they can be changed at any time and used by the next open.
 */
#include "win/comm/win32/comm_win.h"

#include <algorithm>
#include <cerrno>

namespace {

using std::chrono::milliseconds;

// Only these exact rates pass; Configure refuses others before it reaches the device.
bool StandardBaud(uint32_t baud) {
    static const uint32_t kRates[] = {300, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200};
    return std::find(std::begin(kRates), std::end(kRates), baud) != std::end(kRates);
}

}  // namespace

void TCommunication::GetStatusAndErrors(short* status, unsigned short* errors) {
    *status = GetStatus();
    *errors = GetErrors();
}

unsigned short TComPort::Reopen() {
    if (open_)
        Close();
    unsigned short word = Open();
    if (word != 0)
        return word;
    // If the settings are refused the device is closed, so no port stays open on a line it could
    // not set up.
    word = Configure();
    if (word != 0)
        Close();
    return word;
}

// Opens the port even if it was closed before, unlike ChangePort, which then only remembers the
// number.
unsigned short TComPort::ChangeSettings(const TComPortSettings& settings) {
    settings_ = settings;
    return Reopen();
}

unsigned short TComPort::ChangePort(uint32_t port) {
    if (port == settings_.port)
        return 0;
    settings_.port = port;
    return open_ ? Reopen() : 0;
}

unsigned short TComPort::ChangeBaud(uint32_t baud) {
    // Stored before it is tried, so the value stays even when the device refuses it. On a closed
    // port it waits for the next open. The four setters below work the same way.
    settings_.baud = baud;
    return ConfigureIfOpen();
}

unsigned short TComPort::ChangeDataBits(uint8_t bits) {
    settings_.dataBits = bits;
    return ConfigureIfOpen();
}

unsigned short TComPort::ChangeParity(uint32_t parity) {
    settings_.parity = parity;
    return ConfigureIfOpen();
}

unsigned short TComPort::ChangeStopBits(uint8_t bits) {
    settings_.stopBits = bits;
    return ConfigureIfOpen();
}

unsigned short TComPort::ChangeHandshake(uint32_t handshake) {
    settings_.handshake = handshake;
    return ConfigureIfOpen();
}

unsigned short TCommunicationComPort::OpenAndConfigure() {
    unsigned short word = OpenDevice();
    if (word != 0)
        return word;
    word = Configure();
    if (word != 0)
        Close();
    return word;
}

TCommunicationComWindows::TCommunicationComWindows(const TComPortSettings& settings, unsigned receiveSize,
                                                   unsigned transmitSize)
    : TCommunicationComPort(settings, receiveSize, transmitSize) {}

// Inside a destructor this call resolves to this class's own Close, while the link still exists.
TCommunicationComWindows::~TCommunicationComWindows() { Close(); }

unsigned short TCommunicationComWindows::OpenDevice() {
    // A second open keeps the existing link and counts as success.
    if (link_)
        return 0;
    serial::OpenError error{};
    link_ = transport::SerialTransport::Open(serial::DevicePathOfIndex(static_cast<int>(settings_.port)), &error,
                                             &lastError_);
    // Saved at once, before another call can overwrite it. EMFILE and ENFILE mean that the process
    // or the system has run out of file handles, which gets its own error word.
    int savedErrno = errno;
    if (!link_)
        return savedErrno == EMFILE || savedErrno == ENFILE ? kCommTooManyFiles : kCommOpenFailed;
    return TComPort::Open();
}

void TCommunicationComWindows::Close() {
    if (!link_)
        return;
    // Both purges need the link, so they come before the reset. Repeated calls end at the check
    // above.
    PurgeInput();
    PurgeOutput();
    TComPort::Close();
    link_.reset();
}

unsigned short TCommunicationComWindows::Configure() {
    if (!link_)
        return kCommNoCarrier;
    // Parity may be 0 for none or 1 for even; handshake 0 for none, 1 for XON/XOFF or 2 for
    // RTS/CTS. The data bits are not checked here but left to the device.
    if (!StandardBaud(settings_.baud) || settings_.parity > 1 || (settings_.stopBits != 1 && settings_.stopBits != 2) ||
        settings_.handshake > 2) {
        lastError_ = "The transfer cannot use these line settings (speed " + std::to_string(settings_.baud) + ").";
        return kCommOpenFailed;
    }
    serial::LineSettings s;
    s.baud = settings_.baud;
    s.dataBits = settings_.dataBits;
    s.parity = settings_.parity ? serial::Parity::Even : serial::Parity::None;
    s.stopBits = settings_.stopBits;
    s.flow = settings_.handshake == 1   ? serial::FlowControl::XonXoff
             : settings_.handshake == 2 ? serial::FlowControl::RtsCts
                                        : serial::FlowControl::None;
    if (!link_->Device().Configure(s, &lastError_))
        return kCommOpenFailed;
    link_->Device().SetDtr(true);
    // Discards output still queued from before the change.
    PurgeOutput();
    return 0;
}

void TCommunicationComWindows::PurgeInput() {
    if (link_)
        link_->PurgeInput();
}

void TCommunicationComWindows::PurgeOutput() {
    if (link_)
        link_->PurgeOutput();
}

short TCommunicationComWindows::GetStatus() {
    if (!link_)
        return 0;
    short status = 0;
    if (InputCount() > 0) status |= kCommInputWaiting;
    if (OutputCount() > 0) status |= kCommOutputWaiting;
    if (Port()->Carrier()) status |= kCommCarrier;
    return status;
}

unsigned short TCommunicationComWindows::GetErrors() {
    if (!link_)
        return kCommNoCarrier;
    // Errors are taken from the port, while the carrier is looked up afresh on each call.
    serial::LineErrors e = Port()->TakeErrors();
    unsigned short word = 0;
    if (e.overrun) word |= kCommOverrun;
    if (e.parity) word |= kCommParity;
    if (e.framing) word |= kCommFraming;
    if (e.bufferOverrun) word |= kCommRxOverflow;
    if (!Port()->Carrier()) word |= kCommNoCarrier;
    return word;
}

unsigned short TCommunicationComWindows::Read(char* buffer, unsigned short maximum, unsigned short* count) {
    *count = 0;
    if (!link_)
        return kCommNoCarrier;
    // Asks for no more than is queued, so an empty line returns 0 with a count of 0 instead of
    // waiting. The limit also makes the result fit the 16-bit count.
    unsigned want = std::min<unsigned>(InputCount(), maximum);
    if (want == 0)
        return 0;
    long n = link_->ReadNow(buffer, want);
    if (n < 0)
        return static_cast<unsigned short>(GetErrors() | kCommNoCarrier);  // the line is gone
    *count = static_cast<unsigned short>(n);
    return 0;
}

unsigned short TCommunicationComWindows::Write(const char* data, unsigned short length, unsigned short* count) {
    *count = 0;
    if (!link_)
        return kCommNoCarrier;
    // The time the bytes need on the line plus one second of slack: 100 bytes at 2 ms each get
    // 1200 ms.
    milliseconds wait(static_cast<int64_t>(length) * ByteTimeMs() + 1000);
    size_t n = 0;
    if (transport::Write(*link_, Waits(), data, length, &n, Waits().After(wait)) == transport::Io::Failed)
        return static_cast<unsigned short>(GetErrors() | kCommNoCarrier);
    *count = static_cast<unsigned short>(n);
    // A write cut short is no total failure: count tells how much went out, and kCommTxFull marks
    // the rest as unsent.
    return n == length ? 0 : static_cast<unsigned short>(GetErrors() | kCommTxFull);
}

unsigned TCommunicationComWindows::InputCount() {
    int n = link_ ? link_->InputCount() : 0;
    // A negative count would become a huge number when made unsigned, so it is reported as 0.
    return n > 0 ? static_cast<unsigned>(n) : 0;
}

unsigned TCommunicationComWindows::OutputCount() {
    int n = link_ ? link_->OutputCount() : 0;
    return n > 0 ? static_cast<unsigned>(n) : 0;
}

bool TCommunicationComWindows::WaitForInput(milliseconds wait) {
    if (!link_)
        return false;
    // A line that is ready but has no bytes queued does not count as input.
    return transport::Await(*link_, Waits(), transport::Direction::In, Waits().After(wait)) == transport::Io::Ok &&
           link_->InputCount() > 0;
}
